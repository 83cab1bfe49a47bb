// The section that an upload makes: a standard load-file section that owns its bytes.
#pragma once

#include "expr/loadfile/LoadFile.h"

#include <memory>

class UploadLoadFileSection : public StandardLoadFileSection
{
public:
    // A new buffer of length bytes, not initialised; the name is copied.
    UploadLoadFileSection(const char *name, uint32_t address, uint32_t length);
    ~UploadLoadFileSection() override;

    // The section's own bytes, for filling.
    unsigned char *buffer() { return m_buffer.get(); }

private:
    // The bytes the base section points at.
    std::unique_ptr<unsigned char[]> m_buffer;
};
