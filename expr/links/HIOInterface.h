// The bare byte interface under data links and transports.
#pragma once

class HIOInterface
{
public:
    virtual ~HIOInterface() = default;
    // Both return the number of bytes moved (0 to count); a short count is the only failure
    // report.
    virtual int read(unsigned char *buffer, int count) = 0;
    virtual int write(const unsigned char *data, int count) = 0;
};
