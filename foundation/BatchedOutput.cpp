#include "foundation/BatchedOutput.h"

#include <cstdarg>

BatchedOutput::~BatchedOutput()
{
    if (!m_text.empty())
        std::fwrite(m_text.data(), 1, m_text.size(), m_stream);
    std::fflush(m_stream);
}

void BatchedOutput::print(const char *format, ...)
{
    char small[256];
    va_list args;
    va_start(args, format);
    const int size = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (size < 0)
        return;
    if (size_t(size) < sizeof small) {
        m_text.append(small, size_t(size));
        return;
    }
    const size_t at = m_text.size();
    m_text.resize(at + size_t(size) + 1);
    va_start(args, format);
    std::vsnprintf(m_text.data() + at, size_t(size) + 1, format, args);
    va_end(args);
    m_text.resize(at + size_t(size));
}
