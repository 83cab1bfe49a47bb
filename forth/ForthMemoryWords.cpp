// Memory and string-cell words, number and text output words.
#include "forth/ForthWordsPrivate.h"

#include "forth/ForthFastWords.h"
#include "forth/ForthInterpreter.h"

#include <QRegularExpression>

#include <algorithm>

using namespace forthwords;

namespace forthwords {

// Every growth of an area in this file goes through here, so that the cost is charged before the
// area grows. The sum is formed in 64 bits, so adding n to the index cannot overflow an int. A
// negative n makes grown smaller than the current index.
X allotIn(FSContext *context, PMemory *area, int n)
{
    const std::int64_t grown = std::int64_t(area->hereIndex()) + n;
    // The charge is the shortfall plus 256 cells of headroom. With a size of 1000, an index of 990
    // and n = 20, grown is 1010 and 266 cells are charged. Charging first means that an exception
    // from chargeCells leaves the area as it was.
    if (grown >= area->size())
        context->chargeCells(grown + 256 - area->size());
    return area->allot(n);
}

} // namespace forthwords

namespace {

void output(FSContext *context, const QString &text)
{
    if (context->messages)
        context->messages->output(text);
}

// ---- memory words ----

FORTH_PRIMITIVE(PPlusStore)
{
    // The address is on top and the addend below it: with 5 in the cell, adding 3 leaves 8. The
    // sum uses the cell operator, so it follows the kinds of the two cells.
    Stack &s = ds(context);
    X a = s.pop();
    X x = s.pop();
    a.data_segment();
    a.store(a.fetch() + x);
}

FORTH_PRIMITIVE(PTwoFetch)
{
    Stack &s = ds(context);
    X a = s.pop();
    // The cell after the address is pushed first, so the cell at the address itself ends on top.
    // 2! uses the same layout, which makes the two words inverses.
    X next = a + X(1);
    s.push(next.fetch());
    s.push((next - X(1)).fetch());
}

FORTH_PRIMITIVE(PTwoStore)
{
    Stack &s = ds(context);
    X a = s.pop();
    X x2 = s.pop();
    // The top cell goes to the address and the one below it to the next: storing 1 2 puts 2 at the
    // address and 1 after it, and 2@ gives 1 2 back.
    a.store(x2);
    X next = a + X(1);
    X x1 = s.pop();
    next.store(x1);
}

FORTH_PRIMITIVE(PComma)
{
    // The words that use dataSpace (the comma, HERE and ALLOT) call this before they touch the
    // pointer; keep that order in any new one.
    create_data_area(context);
    X address = allotIn(context, context->dataSpace, 1);
    address.store(ds(context).pop());
}

FORTH_PRIMITIVE(PHere)
{
    create_data_area(context);
    ds(context).push(context->dataSpace->here());
}

FORTH_PRIMITIVE(PAllot)
{
    create_data_area(context);
    const std::int64_t n = ds(context).pop().lit();
    allotIn(context, context->dataSpace, int(std::int32_t(n)));
}

FORTH_PRIMITIVE(PUnused)
{
    throw ForthException(-267);
}

FORTH_PRIMITIVE(PMove)
{
    throw ForthException(-267);
}

// One character counts as one address unit, in step with CHAR+, which adds 1, so the count is its
// own result.
FORTH_PRIMITIVE(PChars)
{
    Stack &s = ds(context);
    s.push(s.pop());
}

FORTH_PRIMITIVE(PCharPlus)
{
    Stack &s = ds(context);
    s.push(s.pop() + X(1));
}

FORTH_PRIMITIVE(PCommaComma)
{
    Stack &s = ds(context);
    X x2 = s.pop();
    X x1 = s.pop();
    // Both cells are turned into text by dot, so neither has to be a string. The lower cell
    // supplies the left part, and the length is checked before the joined string is built.
    const QString a = dot(x1);
    const QString b = dot(x2);
    if (a.size() + b.size() > maxString)
        throw ForthException(-17, QStringLiteral("a string of more than %1 characters").arg(maxString));
    context->chargeCharacters(a.size() + b.size());
    s.push(X(a + b));
}

// ---- output words ----

FORTH_PRIMITIVE(PDotR)
{
    Stack &s = ds(context);
    X width = s.pop();
    X x = s.pop();
    // The width right-aligns the text when it is an integer.
    QString text = dot(x);
    // Text of 2 characters with width 6 gets 4 blanks in front. A width that is too small, not an
    // integer or above 500 prints the text unpadded; it is neither cut nor refused.
    if (width.is_lit() && width.value > text.size() && width.value <= 500)
        text = QString(int(width.value) - int(text.size()), QLatin1Char(' ')) + text;
    output(context, text);
}

FORTH_PRIMITIVE(PDotS)
{
    QString text = QStringLiteral("\n");
    Stack &s = ds(context);
    // pick(0) is the top cell, so counting down prints the deepest cell first and leaves the top
    // next to the marker. The stack is only read; when it is empty, just the marker appears.
    for (int i = s.depth() - 1; i >= 0; --i)
        text += dot(s.pick(i)) + QLatin1Char(' ');
    output(context, text + QStringLiteral("<-Top "));
}

FORTH_PRIMITIVE(PDotQuote)
{
    // The check precedes the parsing, so a refused use leaves the text unread.
    if (context->state == 0)
        throw ForthException(-14);
    const QString text = parseTo(context, '"');
    // The text is compiled as a literal followed by PDot, so printing it at run time also prints
    // the blank that PDot adds. The word .( sends its text directly and adds none.
    context->compile(context->make<PLiteralChild>(X(text)));
    context->compile(context->make<PDot>());
}

FORTH_PRIMITIVE(PDotParen)
{
    output(context, parseTo(context, ')'));
}

// CR prints nothing itself: it leaves a line break as a string cell for a later output word.
// SPACES works the same way, while SPACE and EMIT print at once.
FORTH_PRIMITIVE(PCR)
{
    ds(context).push(X(QStringLiteral("\n")));
}

FORTH_PRIMITIVE(PEmit)
{
    const std::int64_t n = ds(context).pop().lit();
    // Only the low 8 bits count: 65 and 321 both print A.
    output(context, QString(QChar(ushort(n & 0xff))));
}

FORTH_PRIMITIVE(PSpace)
{
    output(context, QStringLiteral(" "));
}

FORTH_PRIMITIVE(PSpaces)
{
    // The clamp turns a negative count into an empty string and limits a large one: -3 gives no
    // blanks, 1000 gives 500.
    const int n = int(std::clamp<std::int64_t>(ds(context).pop().lit(), 0, 500));
    context->chargeCharacters(n);
    ds(context).push(X(QString(n, QLatin1Char(' '))));
}

// The encoding is a percent sign and hexadecimal digits, not HTML entities: "a b" becomes "a%20b".
// The letter test is Unicode's, so accented letters stay as they are.
FORTH_PRIMITIVE(PHTMLEscape)
{
    const QString text = ds(context).pop().str();
    QString result;
    for (QChar c : text) {
        if (c.isLetterOrNumber())
            result += c;
        else
            result += QString::asprintf("%%%02x", unsigned(c.unicode()));
    }
    // One character can grow to three or more, so the limit is tested on the result and not on the
    // input.
    if (result.size() > maxString)
        throw ForthException(-17, QStringLiteral("a string of more than %1 characters").arg(maxString));
    context->chargeCharacters(result.size());
    ds(context).push(X(result));
}

FORTH_PRIMITIVE(PStringArg)
{
    const QString value = dot(ds(context).pop());
    const QString format = ds(context).pop().str();
    // QString::arg with no marker would warn; such a format stays as it is.
    static const QRegularExpression marker(QStringLiteral("%[0-9]"));
    // The value has already been popped here, so without a marker it is dropped and only the
    // format comes back.
    if (!format.contains(marker)) {
        ds(context).push(X(format));
        return;
    }
    if (format.size() + value.size() > maxString)
        throw ForthException(-17, QStringLiteral("a string of more than %1 characters").arg(maxString));
    // arg replaces the lowest-numbered marker wherever it occurs: "%1-%2" with "a" gives "a-%2",
    // so a second STRING-ARG can fill the next one.
    const QString result = format.arg(value);
    context->chargeCharacters(result.size());
    ds(context).push(X(result));
}

// Reads leading decimal digits only and returns the number with the unread rest on top: "12ab"
// gives 12 and "ab". A sign is not a digit, so "-5" gives 0 and "-5".
FORTH_PRIMITIVE(PToNumber)
{
    const QString text = ds(context).pop().str();
    // The value is built unsigned, so too many digits wrap modulo 2^64 instead of overflowing a
    // signed integer.
    std::uint64_t value = 0;
    qsizetype i = 0;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        value = value * 10 + std::uint64_t(text[i].unicode() - '0');
        ++i;
    }
    ds(context).push(X((long long)std::int64_t(value)));
    ds(context).push(X(text.mid(i)));
}

FORTH_PRIMITIVE(PConvert)
{
    throw ForthException(-30);
}

} // namespace

void PDot::execute(FSContext *context)
{
    X x = context->dataStack.pop();
    output(context, dot(x) + QLatin1Char(' '));
}

namespace forthwords {

void registerMemoryWords(FSContext *context)
{
    add<PFetch>(context, "@");
    add<PStore>(context, "!");
    add<PTwoFetch>(context, "2@");
    add<PTwoStore>(context, "2!");
    add<PPlusStore>(context, "+!");
    add<PComma>(context, ",");
    add<PHere>(context, "HERE");
    add<PAllot>(context, "ALLOT");
    add<PUnused>(context, "UNUSED");
    add<PMove>(context, "MOVE");
    add<PChars>(context, "CHARS");
    add<PCharPlus>(context, "CHAR+");
    add<PCount>(context, "COUNT");
    add<PCommaComma>(context, ",,");
}

// .S is registered early, with the search-order words; the others with the remaining words.
void registerOutputWords(FSContext *context, bool early)
{
    // A complete set takes two calls, one with early true and one with it false; the second does
    // not add .S again.
    if (early) {
        add<PDotS>(context, ".S");
        return;
    }
    add<PDot>(context, ".");
    add<PDotR>(context, ".R");
    // This word and .( are immediate because they must take their text from the source while a
    // definition is being compiled.
    add<PDotQuote>(context, ".\"", immediate);
    add<PDotParen>(context, ".(", immediate);
    add<PCR>(context, "CR");
    add<PEmit>(context, "EMIT");
    add<PSpace>(context, "SPACE");
    add<PSpaces>(context, "SPACES");
    add<PHTMLEscape>(context, "HTML-ESCAPE");
    add<PStringArg>(context, "STRING-ARG");
    add<PToNumber>(context, ">NUMBER");
    add<PConvert>(context, "CONVERT");
}

} // namespace forthwords
