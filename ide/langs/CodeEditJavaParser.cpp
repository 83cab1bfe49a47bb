/*
 * Supplies the keyword lists of two languages, appended to m_keywords once the base constructor
 * has run; no scanning is done here.
 */
#include "ide/langs/CodeEditJavaParser.h"

namespace {

QStringList words(const char *spaceSeparated)
{
    // Adjacent literals join before the split, so each piece but the last must end in a space:
    // without it "extends " and "final" would become one word, "extendsfinal". Empty parts are
    // dropped, so a doubled space adds no empty keyword.
    return QString::fromLatin1(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

CodeEditJavaParser::CodeEditJavaParser() : CodeEditStandardParser(true)
{
    m_keywords += words(
        "abstract boolean break byte case catch char class const continue default do double else extends "
        "final finally float for goto if implements import instanceof int interface long native new package "
        "private protected public return short static super switch synchronized this throw throws transient "
        "try void volatile while true false null");
}

CodeEditJavaScriptParser::CodeEditJavaScriptParser() : CodeEditStandardParser(true)
{
    m_keywords += words(
        "break case catch continue default delete do else finally for function if in instanceof new return "
        "switch this throw try typeof var void while with abstract boolean byte char class const debugger "
        "double enum export extends final float goto implements import int interface long native package "
        "private protected public short static super synchronized throws transient volatile");
}
