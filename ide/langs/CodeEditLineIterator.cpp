#include "ide/langs/CodeEditLineIterator.h"

namespace {
CodeEditLineIterator::OpenDocumentLookup &openDocumentLookup()
{
    static CodeEditLineIterator::OpenDocumentLookup lookup;
    return lookup;
}
} // namespace

void CodeEditLineIterator::setOpenDocumentLookup(OpenDocumentLookup lookup)
{
    openDocumentLookup() = std::move(lookup);
}

CodeEditLineIterator::CodeEditLineIterator(const Path &file)
{
    if (const auto &lookup = openDocumentLookup())
        m_buffer = lookup(file);
    if (m_buffer)
        return;
    m_file.setFileName(file.osPathQString());
    if (m_file.open(QIODevice::ReadOnly | QIODevice::Text))
        m_stream = std::make_unique<QTextStream>(&m_file);
    else
        m_done = true;
}

CodeEditLineIterator::~CodeEditLineIterator() = default;

bool CodeEditLineIterator::getLine(QString &line)
{
    line.clear();
    if (m_done)
        return false;
    if (m_buffer) {
        if (m_next < m_buffer->lineCount()) {
            line = m_buffer->line(m_next++);
            return true;
        }
    } else if (m_stream->readLineInto(&line)) {
        return true;
    }
    m_done = true;
    m_stream.reset();
    m_file.close();
    return false;
}
