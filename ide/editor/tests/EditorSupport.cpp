/*
 * Turns zero-terminated lines into the same characters with style switches mixed in, and holds an
 * editor widget that is shown for the length of a test. Both parsers write a mark and a style
 * number when the style changes, then the characters. The block comment parser also reads and
 * updates m_state, so its lines must be parsed with the state the previous line left.
 */
#include "ide/editor/tests/EditorSupport.h"

#include <QApplication>

void MarkupParser::parse(const ushort *line, ushort *out, int &)
{
    const ushort *p = line;
    int style = -1;
    auto set = [&](int s) {
        if (s != style) {
            *out++ = SwitchMark;
            *out++ = ushort(s);
            style = s;
        }
    };
    if (*p == '!') {
        *out++ = SwitchMark;
        *out++ = 0x0410;
    }
    // A mismatch at the terminating zero ends the comparison, so a short rest of the line is not
    // read past its end.
    auto startsWith = [&](const char *w) {
        for (int i = 0; w[i]; ++i)
            if (p[i] != ushort(w[i]))
                return false;
        return true;
    };
    while (*p) {
        if (startsWith("//")) {
            set(Comment);
            while (*p)
                *out++ = *p++;
            break;
        }
        if (startsWith("FIXME")) {
            set(FIXME);
            for (int i = 0; i < 5; ++i)
                *out++ = *p++;
            continue;
        }
        // This is a prefix test at any position, not a word test: in "print" the last three
        // letters become a keyword.
        if (startsWith("int")) {
            set(Keyword);
            for (int i = 0; i < 3; ++i)
                *out++ = *p++;
            continue;
        }
        set(*p >= '0' && *p <= '9' ? Literal : Text);
        *out++ = *p++;
    }
    *out = 0;
}

void BlockCommentParser::parse(const ushort *line, ushort *out, int &)
{
    int style = -1;
    auto set = [&](int s) {
        if (s != style) {
            *out++ = SwitchMark;
            *out++ = ushort(s);
            style = s;
        }
    };
    const ushort *p = line;
    while (*p) {
        if (m_state == 0 && p[0] == '/' && p[1] == '*') {
            m_state = 1;
            set(Comment);
            *out++ = *p++;
            *out++ = *p++;
        } else if (m_state == 1 && p[0] == '*' && p[1] == '/') {
            set(Comment);
            *out++ = *p++;
            *out++ = *p++;
            m_state = 0;
        } else {
            set(m_state == 1 ? Comment : Text);
            *out++ = *p++;
        }
    }
    *out = 0;
}

ShownEditor::ShownEditor(const QString &text, QSize size)
    : edit(new CodeEdit)
{
    edit->resize(size);
    edit->setText(text);
    edit->show();
    QApplication::processEvents();
}

ShownEditor::~ShownEditor()
{
    delete edit;
}

QImage ShownEditor::grab()
{
    return edit->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
