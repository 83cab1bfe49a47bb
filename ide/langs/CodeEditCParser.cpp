#include "ide/langs/CodeEditCParser.h"

QStringList keywordList;

namespace {

QStringList words(const char *spaceSeparated)
{
    return QString::fromLatin1(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

QStringList cKeywords()
{
    if (keywordList.isEmpty()) {
        // C and C++ keywords and alternative tokens, the common typedef names, and the words of
        // the embedded compilers' extensions.
        keywordList = words(
            "and and_eq asm auto bitand bitor bool break case catch char class compl const const_cast "
            "continue default delete do double dynamic_cast else enum explicit export extern false float "
            "for friend goto if inline int long mutable namespace new not not_eq operator or or_eq private "
            "protected public register reinterpret_cast return short signed sizeof static static_cast struct "
            "switch template this throw true try typedef typeid typename union unsigned using virtual void "
            "volatile while xor xor_eq size_t ptrdiff_t wchar_t _Bool _Complex _Imaginary sfrb sfrw __code "
            "__monitor __interrupt __toplevel");
    }
    return keywordList;
}

CodeEditCParser::CodeEditCParser() : CodeEditStandardParser(true)
{
    m_keywords = cKeywords();
}

CodeEditXCParser::CodeEditXCParser() : CodeEditStandardParser(true)
{
    m_keywords += words(
        "auto else return union break enum short unsigned case extern signed void char for sizeof volatile "
        "const if static while continue int struct default long switch do register typedef buffered inline "
        "out slave chan isnull par streaming chanend master port timer core null select transaction in on "
        "service when clock accept claim float restrict asm double module");
}
