/*
 * Serves a file's lines from one of two sources chosen in the constructor: an open editor's
 * buffer, or the whole disk file decoded into m_text. getLine then walks that source with its own
 * index, m_next or m_position, and m_done marks the end for both.
 */
#include "ide/langs/CodeEditLineIterator.h"

#include "foundation/Seams.h"
#include "ide/editor/core/CodeEditFile.h"

namespace {
CodeEditLineIterator::OpenDocumentLookup &openDocumentLookup()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static CodeEditLineIterator::OpenDocumentLookup lookup;
    return lookup;
}
} // namespace

void CodeEditLineIterator::setOpenDocumentLookup(OpenDocumentLookup lookup)
{
    openDocumentLookup() = std::move(lookup);
}

bool CodeEditLineIterator::hasOpenDocumentLookup()
{
    return bool(openDocumentLookup());
}

CodeEditLineIterator::CodeEditLineIterator(const Path &file)
{
    if (const auto &lookup = openDocumentLookup())
        m_buffer = lookup(file);
    if (m_buffer)
        return;
    QFile source(file.osPathQString());
    if (!source.open(QIODevice::ReadOnly) || source.size() > maximumFileSize) {
        m_done = true;
        return;
    }
    const QByteArray bytes = source.readAll();
    // A read that fails midway yields no lines at all, not a truncated file.
    if (source.error() != QFileDevice::NoError) {
        m_done = true;
        return;
    }
    m_text = CodeEditFile::decodeText(bytes);
}

CodeEditLineIterator::~CodeEditLineIterator() = default;

bool CodeEditLineIterator::getLine(QString &line)
{
    line.clear();
    if (m_done)
        return false;
    if (m_buffer) {
        // The count is asked on every call, so a buffer that changes length is not read past its
        // end.
        if (m_next < m_buffer->lineCount()) {
            line = m_buffer->line(m_next++);
            return true;
        }
    } else if (m_position < m_text.size()) {
        const QChar *s = m_text.constData();
        const qsizetype n = m_text.size();
        qsizetype end = m_position;
        while (end < n && s[end] != QLatin1Char('\n') && s[end] != QLatin1Char('\r'))
            ++end;
        line = m_text.mid(m_position, end - m_position);
        // For "a\r\nb", end moves from 1 to 2 and the next line starts at 3. Without this step the
        // LF would count as an extra empty line.
        if (end < n && s[end] == QLatin1Char('\r') && end + 1 < n && s[end + 1] == QLatin1Char('\n'))
            ++end;
        m_position = end + 1;
        return true;
    }
    m_done = true;
    m_text.clear();
    return false;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("CodeEditLineIterator::setOpenDocumentLookup", "editor services",
           "tools read the saved file, never the unsaved editor text",
           [] { return CodeEditLineIterator::hasOpenDocumentLookup(); });
