#pragma once

// Text for a C stream gathered and written in one piece: stderr is unbuffered, so a usage text
// of many lines printed line by line costs one write call per line. Needs the C library only, so
// that a program's executable can print its usage without the C++ runtime.

#include <cstddef>
#include <cstdio>

class BatchedOutput
{
public:
    // Gathers into a memory stream; if none can be made, writes straight to the stream.
    explicit BatchedOutput(std::FILE *stream);
    // Writes what was gathered and flushes the stream.
    ~BatchedOutput();
    BatchedOutput(const BatchedOutput &) = delete;
    BatchedOutput &operator=(const BatchedOutput &) = delete;

    // As std::fputs and std::fprintf on the stream.
    void put(const char *text);
    void print(const char *format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::FILE *m_stream;
    std::FILE *m_gather;
    char *m_text = nullptr;
    std::size_t m_size = 0;
};
