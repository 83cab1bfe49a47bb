// Colour schemes: a background, a selection colour and one text style per syntax element.
#pragma once

#include "ide/editor/core/CodeEditParser.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>

struct CodeEditTextStyle
{
    enum FontFlag : int { Bold = 1, Italic = 2, Underline = 4 };
    // Bit 0 bold, bit 1 italic, bit 2 underline: the index of the editor's font variant.
    int fontFlags = 0;
    QColor color;      // invalid: black
    QColor background; // invalid: none
    friend bool operator==(const CodeEditTextStyle &, const CodeEditTextStyle &) = default;
};

struct CodeEditColorScheme
{
    QString name;
    QColor background; // invalid: the widget's base colour
    QColor selection;  // invalid: selected text is inverted
    std::array<CodeEditTextStyle, CodeEditParser::syntaxElementCount> styles{};
};

namespace CodeEditSchemes {

// The seven built-in schemes, "DravoWorks Standard" first.
QList<CodeEditColorScheme> builtIn();
// The names under which the options dialog lists the syntax elements, by element number.
QString elementName(int element);

} // namespace CodeEditSchemes
