// A C-family source as an HTML page that keeps its layout and the editor's colours.
#pragma once

#include "ide/langs/CodeEditCParser.h"

#include <QByteArray>
#include <QString>

#include <vector>

class SourceToHtml
{
public:
    // "<html><pre>": what comes before the first line.
    static QByteArray begin();
    // One line (without its line end) and "\n". The style of a line's end carries into the
    // next line, as does the parser's state (an open comment or string).
    QByteArray line(const QString &text);
    // The closing of the current style, then "</pre></html>".
    QByteArray end();

    // Characters above 0x7F are written as numeric character references, so the page is ASCII
    // and reads the same in any encoding.
    static QByteArray escape(const QString &text);

private:
    CodeEditCParser m_parser;
    int m_style = -1; // none yet
    std::vector<ushort> m_line;
    std::vector<ushort> m_colours;
};
