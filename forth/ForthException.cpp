/*
 * Turns an error code and its detail into the one line of text that reports it, by way of a fixed
 * table that errorMessage reaches through forthErrorText.
 */
#include "forth/ForthException.h"

namespace {

struct ErrorText {
    int code;
    const char *text;
};

// -3 is underflow and -4 overflow in this system (the reverse of the usual THROW table).
constexpr ErrorText errorTexts[] = {
    {-3, "stack underflow"},
    {-4, "stack overflow"},
    {-5, "return stack overflow"},
    {-6, "return stack underflow"},
    {-7, "loop stack overflow"},
    {-9, "invalid address"},
    {-10, "divide by zero"},
    {-12, "argument type mismatch"},
    {-13, "undefined word"},
    {-14, "interpreting a compile-only word"},
    {-17, "string buffer overflow"},
    {-20, "write error"},
    {-21, "unsupported operation"},
    {-22, "control structure mismatch"},
    {-23, "misaligned address"},
    {-24, "invalid argument"},
    {-25, "return stack imbalance"},
    {-26, "loop parameters unavailable"},
    {-27, "invalid recursion"},
    {-28, "user interrupt"},
    {-30, "olsolescent feature"},
    {-31, ">BODY error"},
    {-36, "invalid file position"},
    {-37, "file I/O exception"},
    {-38, "non-existent file"},
    {-39, "unexpected EOF"},
    {-49, "search order overflow"},
    {-50, "search order underflow"},
    {-53, "exception stack overflow"},
    {-57, "receive/transmit exception"},
    {-256, "no current definition"},
    {-257, "LEAVE not in DO"},
    {-264, "no DO loop"},
    {-265, "host execution of this word not supported"},
    {-266, "invalid wordlist"},
    {-267, "unimplemented word"},
    {-268, "no store method defined"},
    {-269, "out of context"},
    {-270, "sealed definition"},
};

} // namespace

// A linear search, so the table's order doesn't matter; a code missing from it yields the null
// string that errorMessage tests for.
QString forthErrorText(int code)
{
    for (const ErrorText &e : errorTexts) {
        if (e.code == code)
            return QString::fromLatin1(e.text);
    }
    return QString();
}

QString errorMessage(const ForthException &e)
{
    // These codes carry a text of their own, so no table text goes in front: -1 with "i/o error 2"
    // shows exactly that.
    if (e.code == -1 || e.code == -2)
        return e.message.isEmpty() ? QStringLiteral("abort thrown") : e.message;
    // A null text means the table lacks the code: 5 gives "5 THROW undefined".
    QString text = forthErrorText(e.code);
    if (text.isNull())
        text = QStringLiteral("%1 THROW undefined").arg(e.code);
    // -13 with the message FOO becomes "undefined word: FOO"; an empty message leaves the colon
    // off too.
    if (!e.message.isEmpty())
        text += QStringLiteral(": ") + e.message;
    return text;
}
