#include "target/UploadLoadFileSection.h"

UploadLoadFileSection::UploadLoadFileSection(const char *name, uint32_t address, uint32_t length)
    : StandardLoadFileSection(name, address, length, nullptr)
    , m_buffer(length ? new unsigned char[length] : nullptr)
{
    m_data = m_buffer.get();
}

UploadLoadFileSection::~UploadLoadFileSection() = default;
