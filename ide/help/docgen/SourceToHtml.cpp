/*
 * Turns source text into HTML line by line: the C parser marks where the style changes, and each
 * run of text between changes is escaped and put inside font tags. A page is begin(), then line()
 * for each source line in order, then end(). The parser and the current style live in the object
 * between calls, so a comment that spans lines keeps its colour and its tags stay open across the
 * line ends.
 */
#include "ide/help/docgen/SourceToHtml.h"

#include "ide/help/docgen/DocGenOutput.h"

namespace {

struct StyleTags
{
    const char *open;
    const char *close;
};

// The closing tags mirror the opening ones in reverse order, so the nesting stays valid. Styles
// without a case of their own are black.
StyleTags tagsOf(int style)
{
    switch (style) {
    case CodeEditParser::Literal:
        return {"<font color=\"#ff0000\">", "</font>"};
    case CodeEditParser::Comment:
        return {"<font color=\"#008000\"><i>", "</i></font>"};
    case CodeEditParser::Keyword:
        return {"<font color=\"#000080\"><b>", "</b></font>"};
    case CodeEditParser::PreprocessorControl:
        return {"<font color=\"#008080\">", "</font>"};
    default:
        return {"<font color=\"#000000\">", "</font>"};
    }
}

} // namespace

QByteArray SourceToHtml::begin()
{
    return QByteArrayLiteral("<html><pre>");
}

// Goes through UTF-16 units one by one, which keeps surrogate pairs adjacent for encode() to join
// into one reference.
QByteArray SourceToHtml::escape(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        default:
            escaped += c;
            break;
        }
    }
    return DocGenOutput::encode(escaped, 0x7F, false);
}

QByteArray SourceToHtml::line(const QString &text)
{
    // The parser's own bound: four units a character and ten more, so no line is too long.
    m_line.assign(text.utf16(), text.utf16() + text.size());
    m_line.push_back(0);
    // Filled with zeros because the loop below stops at the first zero unit.
    m_colours.assign(4 * size_t(text.size()) + 10, 0);
    int nesting = 0;
    m_parser.parse(m_line.data(), m_colours.data(), nesting);

    QByteArray out;
    QString run;
    const auto flushRun = [&] {
        out += escape(run);
        run.clear();
    };
    for (const ushort *p = m_colours.data(); *p; ++p) {
        if (*p == CodeEditParser::SwitchMark) {
            const ushort code = *++p;
            // Both units of the mark are consumed by now, so skipping it leaves nothing of it in
            // the text. Repeating the current style would only add empty tag pairs.
            if (code > 14 || int(code) == m_style)
                continue;
            // The collected text belongs to the old style and must go out before its closing tag.
            flushRun();
            if (m_style >= 0)
                out += tagsOf(m_style).close;
            m_style = code;
            out += tagsOf(m_style).open;
            continue;
        }
        run += QChar(char16_t(*p));
    }
    flushRun();
    out += '\n';
    return out;
}

QByteArray SourceToHtml::end()
{
    QByteArray out;
    if (m_style >= 0)
        out += tagsOf(m_style).close;
    // Back to no style, so that a following page does not start with a stray closing tag.
    m_style = -1;
    out += "</pre></html>";
    return out;
}
