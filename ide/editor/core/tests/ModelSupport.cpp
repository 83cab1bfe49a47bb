/*
 * Copies a line to the output, putting SwitchMark and a style number before each run of a new
 * style, and ends it with a zero. An open block comment is kept in m_state between calls, so lines
 * must be parsed in order.
 */
#include "ide/editor/core/tests/ModelSupport.h"

void BlockCommentParser::parse(const ushort *line, ushort *out, int &nesting)
{
    ++parses;
    int style = -1;
    auto setStyle = [&](int s) {
        if (s != style) {
            *out++ = SwitchMark;
            *out++ = ushort(s);
            style = s;
        }
    };
    const ushort *p = line;
    while (*p) {
        if (m_state == 1) {
            setStyle(Comment);
            if (p[0] == '*' && p[1] == '/') {
                *out++ = *p++;
                *out++ = *p++;
                m_state = 0;
                continue;
            }
            *out++ = *p++;
            continue;
        }
        if (p[0] == '/' && p[1] == '*') {
            setStyle(Comment);
            *out++ = *p++;
            *out++ = *p++;
            m_state = 1;
            continue;
        }
        // Only lower-case neighbours rule the keyword out: "print" stays text, "int8" gets the
        // keyword style for its first three characters.
        if (p[0] == 'i' && p[1] == 'n' && p[2] == 't' && !(p[3] >= 'a' && p[3] <= 'z')
            && (p == line || !(p[-1] >= 'a' && p[-1] <= 'z'))) {
            setStyle(Keyword);
            for (int i = 0; i < 3; ++i)
                *out++ = *p++;
            continue;
        }
        setStyle(Text);
        if (*p == '{')
            ++nesting;
        else if (*p == '}')
            --nesting;
        *out++ = *p++;
    }
    *out = 0;
}
