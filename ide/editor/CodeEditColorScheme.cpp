/*
 * Holds a constant table of editor colour schemes and converts it on request into the
 * CodeEditColorScheme objects used elsewhere. The table stores plain C strings and integers, and
 * builtIn() turns each row into Qt strings and colours, with an empty string becoming an invalid
 * QColor that means unset. Cells have no key: the position in a row is the syntax element number,
 * and elementName() relies on the same numbering. A change to the element order must therefore be
 * made in every row and in the name list together.
 */
#include "ide/editor/CodeEditColorScheme.h"

namespace {

// One cell of the built-in table: a colour ("" = unset), font flags and a background.
struct Cell {
    const char *color;
    int flags;
    const char *background;
};

// Short aliases keep the table rows compact; 0 in the flags position means neither bold nor
// italic.
constexpr int B = CodeEditTextStyle::Bold;
constexpr int I = CodeEditTextStyle::Italic;

struct SchemeRow {
    const char *name;
    const char *background;
    const char *selection;
    // Every row needs a full set of cells. Too many fail to compile, but omitted ones are
    // zero-filled, leaving null pointers that colorOf() would dereference.
    Cell styles[CodeEditParser::syntaxElementCount];
};

// Element order: Text, Literal, Comment, Keyword, Disassembly, XML Markup, Preprocessor Control,
// Operator, Register, Function, FIXME, DocGen Keyword, DocGen Argument, DocGen Code/Verbatim,
// XML Attribute.
const SchemeRow schemes[] = {
    {"DravoWorks Standard", "", "#ffeb9c",
     {{"", 0, ""}, {"#c00000", 0, ""}, {"#008000", I, ""}, {"#000080", B, ""}, {"#808080", 0, ""},
      {"#ff9900", B, ""}, {"#008080", 0, ""}, {"#000000", 0, ""}, {"#000080", 0, ""}, {"#000000", B, ""},
      {"#ffffff", 0, "#ff0000"}, {"#808080", 0, ""}, {"#000080", 0, ""}, {"#000000", 0, ""}, {"#008000", I, ""}}},
    {"DravoWorks High Contrast", "", "",
     {{"", 0, ""}, {"#ff0000", 0, ""}, {"#008000", I, ""}, {"#000080", B, ""}, {"#808080", 0, ""},
      {"#800080", 0, ""}, {"#008080", 0, ""}, {"#000000", 0, ""}, {"#000080", 0, ""}, {"#000000", B, ""},
      {"#ffffff", 0, "#ff0000"}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}, {"#008000", 0, ""}}},
    {"Microsoft Visual C++", "", "",
     {{"", 0, ""}, {"#ff0000", 0, ""}, {"#008000", 0, ""}, {"#0000ff", 0, ""}, {"#808080", 0, ""},
      {"#800080", 0, ""}, {"#008080", 0, ""}, {"", 0, ""}, {"#000080", 0, ""}, {"", B, ""},
      {"#ffffff", 0, "#ff0000"}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}}},
    {"Borland C++Builder", "", "",
     {{"#000000", 0, ""}, {"", 0, ""}, {"#000080", I, ""}, {"#000000", B, ""}, {"#000000", 0, ""},
      {"", 0, ""}, {"#008000", 0, ""}, {"", 0, ""}, {"", 0, ""}, {"#000000", B, ""},
      {"#ffffff", 0, "#ff0000"}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}}},
    {"Borland C++ 3.x", "#000080", "#c0c0c0",
     {{"#ffff00", 0, ""}, {"#00ffff", 0, ""}, {"#c0c0c0", 0, ""}, {"#ffffff", 0, ""}, {"#808080", 0, ""},
      {"#ffffff", 0, ""}, {"#00ff00", 0, ""}, {"#ffffff", 0, ""}, {"#ffffff", 0, ""}, {"#ffff00", B, ""},
      {"#ffffff", 0, "#ff0000"}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}}},
    {"Project Builder", "", "#bfd8fa",
     {{"", 0, ""}, {"#891315", 0, ""}, {"#236e25", 0, ""}, {"#700f50", 0, ""}, {"#808080", 0, ""},
      {"", 0, ""}, {"#683821", 0, ""}, {"", 0, ""}, {"#700f50", 0, ""}, {"#000000", B, ""},
      {"#ffffff", 0, "#ff0000"}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}}},
    {"SlickEdit", "", "#d0d0d0",
     {{"", 0, ""}, {"#008080", 0, ""}, {"#008000", I, ""}, {"#800080", B, ""}, {"#808080", 0, ""},
      {"", 0, ""}, {"#808000", 0, ""}, {"#000000", 0, ""}, {"#000080", 0, ""}, {"#000000", B, ""},
      {"#ffffff", 0, "#ff0000"}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}, {"", 0, ""}}},
};

// Needs a non-null, terminated string, since it reads the first character to detect the unset
// case.
QColor colorOf(const char *text)
{
    return *text ? QColor(QString::fromLatin1(text)) : QColor();
}

} // namespace

namespace CodeEditSchemes {

// Builds a fresh list on each call, in table order, so callers can alter their copy without
// affecting the table.
QList<CodeEditColorScheme> builtIn()
{
    QList<CodeEditColorScheme> out;
    for (const SchemeRow &row : schemes) {
        CodeEditColorScheme s;
        s.name = QString::fromLatin1(row.name);
        s.background = colorOf(row.background);
        s.selection = colorOf(row.selection);
        // The style takes flags first, whereas a cell starts with the colour. In the first row, i
        // = 2 reads {"#008000", I, ""} and yields italic, green text and an invalid background.
        for (int i = 0; i < CodeEditParser::syntaxElementCount; ++i)
            s.styles[i] = CodeEditTextStyle{row.styles[i].flags, colorOf(row.styles[i].color), colorOf(row.styles[i].background)};
        out.append(s);
    }
    return out;
}

QString elementName(int element)
{
    static const char *const names[] = {
        "Text", "Literal", "Comment", "Keyword", "Disassembly", "XML Markup", "Preprocessor Control",
        "Operator", "Register", "Function", "FIXME", "DocGen Keyword", "DocGen Argument",
        "DocGen Code/Verbatim", "XML Attribute",
    };
    // Valid indexes run from 0 to 14, so 14 gives "XML Attribute" while -1 and 15 give a null
    // QString. The cast keeps the comparison signed.
    if (element < 0 || element >= int(std::size(names)))
        return QString();
    return QString::fromLatin1(names[element]);
}

} // namespace CodeEditSchemes
