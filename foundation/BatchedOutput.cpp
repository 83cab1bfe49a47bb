/*
 * Text collects in a memory stream and reaches the target only when the destructor runs, in one
 * write, unless the constructor had to fall back to the target itself.
 */
#include "foundation/BatchedOutput.h"

#include <cstdarg>
#include <cstdlib>

BatchedOutput::BatchedOutput(std::FILE *stream) : m_stream(stream)
{
    m_gather = open_memstream(&m_text, &m_size);
    if (!m_gather)
        m_gather = stream;
}

BatchedOutput::~BatchedOutput()
{
    // Equal pointers mean the fallback is in use: the caller's stream stays open.
    if (m_gather != m_stream) {
        // Closing the memory stream sets the text and its size.
        std::fclose(m_gather);
        if (m_size > 0)
            std::fwrite(m_text, 1, m_size, m_stream);
        std::free(m_text);
    }
    std::fflush(m_stream);
}

void BatchedOutput::put(const char *text)
{
    std::fputs(text, m_gather);
}

void BatchedOutput::print(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(m_gather, format, args);
    va_end(args);
}
