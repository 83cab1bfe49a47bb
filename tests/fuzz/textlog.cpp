// The text log's line store: any bytes as 8-bit text appended in chunks of a size the first
// byte picks, trimmed to a limit, then columns mapped both ways, a clamped selection's text and
// a find. Lines, columns and anchors must stay within the store.
#include "tests/fuzz/FuzzSupport.h"
#include "ui/docking/output/textlog/TextLogBuffer.h"

// The first two bytes are settings: they pick the chunk size, the limit, the selection corners and
// the find switches; the rest is the text. Each stage works on the buffer as the stages before
// left it, so later checks see the trimmed lines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size < 2)
        return 0;
    const int chunk = 1 + data[0] % 17;
    const int limit = data[1] % 9; // 0: no limit
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    TextLogBuffer buffer;
    // Small chunks can split line ends and escape sequences between two appends; mid() cuts the
    // last chunk short.
    for (qsizetype at = 0; at < text.size(); at += chunk)
        buffer.append(QStringView(text).mid(at, chunk));
    bool widestRemoved = false;
    buffer.trimTo(limit, widestRemoved);
    fuzz::check(buffer.lineCount() >= 1, "the store is empty");
    fuzz::check(limit == 0 || buffer.lineCount() <= limit, "the limit was not kept");
    buffer.recomputeWidestLine();
    for (int line = 0; line < buffer.lineCount(); ++line) {
        const QString stored = buffer.text(line);
        const int columns = TextLogEscapes::screenColumns(stored);
        fuzz::check(columns == buffer.lineAt(line).columns, "a line's kept column count is stale", stored.toLatin1());
        fuzz::check(columns + 1 <= buffer.widestLine(), "a line is wider than the widest", stored.toLatin1());
        // Goes two columns past the end: such columns must map to a place at or beyond them too.
        for (int c = 0; c <= columns + 2; ++c) {
            const int x = TextLogEscapes::bufferX(stored, c);
            fuzz::check(x >= 0 && TextLogEscapes::screenX(stored, x) >= c, "columns do not map back", stored.toLatin1());
        }
        (void)TextLogEscapes::stripped(stored);
    }
    // a runs from -2 to 4 and b from -3 to 7, so corners can be negative, past the end or
    // reversed; two zero bytes give {-2, -9} and {-3, -10}.
    const int a = data[0] % 7 - 2, b = data[1] % 11 - 3;
    buffer.setSelection({a, b * 3}, {b, a * 5});
    for (int which : {0, 1}) {
        const TextLogPosition p = buffer.anchor(which);
        fuzz::check(p.line >= 0 && p.line < buffer.lineCount() && p.column >= 0 &&
                        p.column <= buffer.text(p.line).size(),
                    "an anchor lies outside the store");
    }
    fuzz::check(buffer.selectedText().size() <= buffer.text().size(), "the selection is longer than the text");
    TextLogPosition match;
    int length = 0;
    // Escaped, so that the text's first two characters are searched for literally and cannot form
    // a bad pattern.
    const QRegularExpression expression(QRegularExpression::escape(text.left(2)));
    if (buffer.find(expression, data[0] & 1, data[1] & 1, match, length))
        fuzz::check(match.line >= 0 && match.line < buffer.lineCount() &&
                        match.column + length <= buffer.text(match.line).size(),
                    "a match lies outside its line");
    return 0;
}
