// Widget-test helpers: a small colouring parser and an editor shown at a fixed size.
#pragma once

#include "ide/editor/CodeEdit.h"

#include <QImage>

// Colours "int" as a keyword, digits as literals, "FIXME" as FIXME, "//" to the end of the line
// as a comment, and asks for the whole row to be highlighted when the line starts with "!".
class MarkupParser : public CodeEditParser
{
public:
    void parse(const ushort *line, ushort *out, int &nesting) override;
};

// Colours "/*" to "*/" as a comment, across lines (the open comment is the state carried to the
// next line: 1), the rest as text.
class BlockCommentParser : public CodeEditParser
{
public:
    void parse(const ushort *line, ushort *out, int &nesting) override;
};

// A shown editor of the given size holding the text, with every default of a new editor.
struct ShownEditor {
    explicit ShownEditor(const QString &text, QSize size = QSize(400, 300));
    ~ShownEditor();
    QImage grab();
    CodeEdit *edit;
};

// The pixel of a row of the text: y in the middle of row r, x in widget pixels.
inline QColor pixelAt(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}
