/*
 * Fills the keyword lists the standard lexer matches for C, C++ and XC. cKeywords() builds the
 * global keywordList once and returns copies, so a C parser can change its own m_keywords without
 * touching the shared list. The XC parser takes no part in that and carries its own words.
 */
#include "ide/langs/CodeEditCParser.h"

QStringList keywordList;

namespace {

QStringList words(const char *spaceSeparated)
{
    // Skipping empty parts lets a literal end in a space. Where adjacent literals are joined that
    // space is needed: without it "__code" and "__monitor" would become one word.
    return QString::fromLatin1(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

QStringList cKeywords()
{
    // Emptiness is the sole sign of "not yet filled", so words put into the global before the
    // first call would keep this list out.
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
            "__monitor __interrupt __toplevel "
            // C99 and C11, GNU C's spellings, and C++11 on.
            "restrict _Alignas _Alignof _Atomic _Generic _Noreturn _Static_assert _Thread_local "
            "__attribute__ __attribute __asm__ __asm __inline__ __inline __volatile__ __volatile __restrict "
            "__restrict__ __extension__ __typeof__ __typeof __signed__ __signed __const__ __const __alignof__ "
            "__alignof __builtin_va_arg __builtin_offsetof __label__ __real__ __imag__ __thread "
            "alignas alignof char16_t char32_t char8_t constexpr consteval constinit decltype noexcept nullptr "
            "static_assert thread_local concept requires co_await co_return co_yield");
    }
    return keywordList;
}

CodeEditCParser::CodeEditCParser() : CodeEditStandardParser(true)
{
    // Assignment replaces what the base constructor left in the list, whereas the XC parser
    // appends to it.
    m_keywords = cKeywords();
    m_cTokens = true;
}

CodeEditXCParser::CodeEditXCParser() : CodeEditStandardParser(true)
{
    m_cTokens = true;
    m_keywords += words(
        "auto else return union break enum short unsigned case extern signed void char for sizeof volatile "
        "const if static while continue int struct default long switch do register typedef buffered inline "
        "out slave chan isnull par streaming chanend master port timer core null select transaction in on "
        "service when clock accept claim float restrict asm double module");
}
