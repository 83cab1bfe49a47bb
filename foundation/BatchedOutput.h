#pragma once

// Text for a C stream gathered and written in one piece: stderr is unbuffered, so a usage text
// of many lines printed line by line costs one write call per line.

#include <cstdio>
#include <string>

class BatchedOutput
{
public:
    explicit BatchedOutput(std::FILE *stream) : m_stream(stream) {}
    // Writes what was gathered and flushes the stream.
    ~BatchedOutput();
    BatchedOutput(const BatchedOutput &) = delete;
    BatchedOutput &operator=(const BatchedOutput &) = delete;

    // As std::fputs and std::fprintf on the stream.
    void put(const char *text) { m_text += text; }
    void print(const char *format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::FILE *m_stream;
    std::string m_text;
};
