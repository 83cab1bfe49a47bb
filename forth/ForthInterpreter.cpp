/*
 * Reads Forth source text and runs or compiles it word by word. parseWord cuts the next word out
 * of the current source's line at context->in; interpreter looks it up, tries it as a number if
 * that fails, and then executes or compiles it depending on context->state. An empty word means
 * the line is used up and makes the loop refill the source. interpret_file puts a file in place of
 * the current source, runs the same loop on it and puts the old position back, so includes nest.
 */
#include "forth/ForthInterpreter.h"

#include "forth/ForthElements.h"
#include "forth/WordList.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// Blanks for the word parser: control characters, space and DEL. Latin-1 letters from 128 on
// belong to words (a name may begin with one, and CHAR reads it).
inline bool isBlank(char c)
{
    // Plain char may be signed; without the cast a letter from 128 on would be negative and pass
    // as a blank.
    const unsigned char u = static_cast<unsigned char>(c);
    return u <= 32 || u == 127;
}

// Only a to z change: Latin-1 letters from 128 on keep their case, so names that differ in the
// case of such a letter stay different.
QString upperCased(QByteArray word)
{
    for (char &c : word) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return QString::fromLatin1(word);
}

// strtod in the C locale, whatever the process's locale is (the decimal point is always ".").
double strtodC(const char *text, char **end)
{
    // Created on the first call and kept for all later ones.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text, end, c);
}

// An E is required, so "1.5" is no candidate. Other characters rule the word out, which keeps
// "$1E" for the integer path (30) and keeps out strtod's own extras such as "INF" or hexadecimal
// floats.
bool isFloatCandidate(const QByteArray &word)
{
    bool exponent = false;
    for (char c : word) {
        if (c == 'e' || c == 'E')
            exponent = true;
        else if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'))
            return false;
    }
    return exponent;
}

// Letters count up to 35 whatever the radix; the caller must compare the result with its radix.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// ---- sources ----

bool FileSource::refill(FSContext *context)
{
    // The old line goes first, so after a failed refill a parse finds an empty line instead of the
    // last one again.
    buffer.clear();
    context->in = 0;
    if (!handle)
        return false;
    int c = std::getc(handle);
    if (c == EOF)
        return false;
    // An empty line returns true with an empty buffer, and a last line without a line end still
    // counts; the call after it returns false.
    while (c != EOF && c != '\n' && c != '\r') {
        // Tested before the append, so a line of exactly maxLine characters is accepted.
        if (buffer.size() >= maxLine)
            throw ForthException(-17, QStringLiteral("input line longer than %1 characters").arg(maxLine));
        buffer.append(char(c));
        c = std::getc(handle);
    }
    ++line;
    pos = 0;
    context->in = 0;
    return true;
}

void FileSource::close()
{
    // The null handle marks the file as closed for validFile and interpret_file, and makes a
    // second close harmless.
    if (handle) {
        std::fclose(handle);
        handle = nullptr;
    }
}

StringSource::StringSource(const char *text) : StringSource(QByteArray(text)) {}

StringSource::StringSource(const QByteArray &text)
{
    buffer = text;
}

// ---- parsing ----

namespace {

// The parse position in the current line, kept inside it.
qsizetype parsePosition(const FSContext *context, const Source *source)
{
    return qsizetype(std::clamp<std::int64_t>(context->in, 0, source->buffer.size()));
}

// Steps over the delimiter that ended a parse (when one did) and records where parsing stands.
void endParse(FSContext *context, Source *source, qsizetype i)
{
    // In "DUP SWAP" the first word ends at 3 and in becomes 4, right at the S. At the end of the
    // line there is no delimiter to step over, so in stays at the size.
    if (i < source->buffer.size())
        ++i;
    context->in = i;
    source->pos = int(i);
}

} // namespace

// Leading delimiters are skipped, so an empty result means nothing is left on the line, or that
// there is no source. With ' ' as delimiter, any blank separates words.
QString parseWord(FSContext *context, char delimiter, bool recordPosition, bool keepCase)
{
    Source *source = context->source;
    if (!source)
        return QString();
    const QByteArray &b = source->buffer;
    const qsizetype n = b.size();
    qsizetype i = parsePosition(context, source);
    qsizetype start;
    if (delimiter == ' ') {
        while (i < n && isBlank(b[i]))
            ++i;
        if (recordPosition)
            context->wordWhere = FSCoordinate{source->pos, source->line, source->fileName};
        start = i;
        while (i < n && !isBlank(b[i]))
            ++i;
    } else {
        while (i < n && b[i] == delimiter)
            ++i;
        source->pos = int(i);
        if (recordPosition)
            context->wordWhere = FSCoordinate{int(i), source->line, source->fileName};
        start = i;
        while (i < n && b[i] != delimiter)
            ++i;
    }
    QByteArray word = b.mid(start, i - start);
    endParse(context, source, i);
    return keepCase ? QString::fromLatin1(word) : upperCased(word);
}

// Unlike parseWord, this doesn't skip leading delimiters: when the next character is the
// delimiter, the result is empty and in moves past it. The case of the text is kept.
QString parseTo(FSContext *context, char delimiter)
{
    Source *source = context->source;
    if (!source)
        return QString();
    const QByteArray &b = source->buffer;
    const qsizetype n = b.size();
    qsizetype i = parsePosition(context, source);
    const qsizetype start = i;
    if (delimiter == ' ') {
        while (i < n && !isBlank(b[i]))
            ++i;
    } else {
        while (i < n && b[i] != delimiter)
            ++i;
    }
    const QByteArray text = b.mid(start, i - start);
    endParse(context, source, i);
    return QString::fromLatin1(text);
}

// Tries a float first, then an integer with optional sign and radix prefix. result is written only
// when the return is true.
bool convertNumber(const QString &word, X &result)
{
    QByteArray b = word.toLatin1();
    if (b.isEmpty())
        return false;
    if (isFloatCandidate(b)) {
        QByteArray extended = b;
        // strtod doesn't take an E without digits as part of the number; "12E" is therefore read
        // as "12E0", giving 12.0.
        if (extended.endsWith('e') || extended.endsWith('E'))
            extended.append('0');
        char *end = nullptr;
        const double v = strtodC(extended.constData(), &end);
        if (end == extended.constData() + extended.size()) {
            result = X(v);
            return true;
        }
    }
    qsizetype i = 0;
    const qsizetype n = b.size();
    bool negative = false;
    if (b[i] == '-' || b[i] == '+') {
        negative = b[i] == '-';
        ++i;
    }
    int radix = 10;
    // The prefix follows the sign: "-$1F" is -31, while "$-1F" has no digit after its prefix and
    // is refused.
    if (i < n && (b[i] == '$' || b[i] == '%' || b[i] == '#')) {
        radix = b[i] == '$' ? 16 : b[i] == '%' ? 2 : 10;
        ++i;
    }
    if (i >= n)
        return false;
    std::uint64_t value = 0;
    int digits = 0;
    int dots = 0;
    for (; i < n; ++i) {
        // Dots are passed over here only to be counted; one is enough for the refusal below, so
        // "1.5" and "12." are not integers.
        if (b[i] == '.') {
            ++dots;
            continue;
        }
        const int d = digitValue(b[i]);
        if (d < 0 || d >= radix)
            break;
        // Unsigned arithmetic wraps modulo 2^64 instead of overflowing: "$FFFFFFFFFFFFFFFF" ends
        // as -1.
        value = value * std::uint64_t(radix) + std::uint64_t(d);
        ++digits;
    }
    if (digits == 0 || dots != 0)
        return false;
    if (negative)
        value = 0 - value;
    result = X((long long)std::int64_t(value));
    return true;
}

// ---- the outer interpreter ----

QString interpreter(FSContext *context)
{
    // Stays empty when the source simply runs out; after an error it holds the text that was
    // reported.
    QString result;
    context->in = 0;
    context->ip = nullptr;
    // What an error gives back: the loop frames and control-structure records opened by the
    // code of this call (an included file keeps those of the code that included it).
    const std::size_t loopsAtStart = context->loops.size();
    const int controlAtStart = context->controlStack.depth();
    try {
        for (;;) {
            const QString word = parseWord(context, ' ', true, false);
            if (word.isEmpty()) {
                if (context->source && context->source->refill(context))
                    continue;
                return result;
            }
            context->ip = nullptr;
            // Locals are searched first, so a local hides a word of the same name.
            PCFA *entry = context->locals ? context->locals->find(word) : nullptr;
            if (!entry)
                entry = WordList::findWord(context, word);
            if (entry) {
                // Immediate words run even while compiling, which lets them act on the definition
                // being built.
                if (context->state != 0 && !entry->isImmediate())
                    context->compile(context->make<PCall>(entry));
                else
                    context->call(entry);
                continue;
            }
            // Numbers come after the lookup, so a defined word named 10 would win over the number.
            X number;
            if (!convertNumber(word, number))
                throw ForthException(-13, word);
            if (context->state == 0)
                context->dataStack.push(number);
            else
                context->compile(context->make<PLiteralChild>(number));
        }
    } catch (const ForthException &e) {
        // An error ends this call but not the caller's: it comes back as text, so code that
        // included a file goes on after it. The data stack isn't reset here.
        result = errorMessage(e);
        if (context->messages)
            context->messages->message(result);
        context->state = 0;
        context->definition = nullptr;
        context->locals = nullptr;
        // Only a stack that has grown is cut back; resizing one that shrank would add blank
        // frames.
        if (context->loops.size() > loopsAtStart)
            context->loops.resize(loopsAtStart);
        if (context->controlStack.depth() > controlAtStart)
            context->controlStack.count = controlAtStart;
    }
    return result;
}

// The line itself stays in its Source's buffer, so the pointer and in are enough to resume in the
// middle of it.
void save_position(FSContext *context, Position *position)
{
    position->sourceId = context->sourceId;
    position->source = context->source;
    position->in = int(context->in);
}

void restore_position(FSContext *context, Position *position)
{
    context->sourceId = position->sourceId;
    context->source = position->source;
    context->in = position->in;
}

// Skips text up to the matching word. Bit 1 of the mask (value 2) stops at [ELSE], bit 0 at
// [THEN], and 3 at whichever comes first. Each nested [IF] raises depth, so the [ELSE] and [THEN]
// belonging to it don't stop the skip.
void discard_to(FSContext *context, unsigned mask)
{
    int depth = 0;
    for (;;) {
        QString word = parseWord(context, ' ', false, false);
        // The rest of a comment line is skipped, so a [THEN] inside it isn't counted.
        if (word == QLatin1String("\\")) {
            if (context->source)
                context->in = context->source->buffer.size();
            word.clear();
        }
        if (word.isEmpty()) {
            if (!context->source || !context->source->refill(context))
                throw ForthException(-1, QStringLiteral("[IF] has no matching [THEN]"));
            continue;
        }
        if (word == QLatin1String("[IF]")) {
            ++depth;
        } else if (word == QLatin1String("[ELSE]")) {
            if (depth == 0 && (mask & 2))
                return;
        } else if (word == QLatin1String("[THEN]")) {
            if (depth == 0 && (mask & 1))
                return;
            --depth;
        }
    }
}

// On failure ior gets errno and fileId is left untouched. On success ior is 0 and the id is the
// list's size before the append: with three files listed, the new one is 3.
void file_open(FSContext *context, const QString &path, const char *mode, long long *fileId, long long *ior)
{
    errno = 0;
    FILE *stream = std::fopen(path.toLatin1().constData(), mode);
    if (!stream) {
        *ior = errno;
        return;
    }
    FileSource *file = context->make<FileSource>(stream);
    file->fileName = path;
    *fileId = context->files.size();
    context->files.append(file);
    *ior = 0;
}

void interpret_file(FSContext *context, long long fileId)
{
    if (fileId < 0 || fileId >= context->files.size() || !context->files[qsizetype(fileId)]->handle)
        return;
    FileSource *file = context->files[qsizetype(fileId)];
    Position saved;
    save_position(context, &saved);
    // Runs on both ways out: the file is closed, which ends the use of its id, and the including
    // source becomes current again.
    auto cleanup = [&] {
        file->close();
        restore_position(context, &saved);
    };
    try {
        // An include that includes itself nests without end: it counts as a nested call.
        NestingGuard nesting(context);
        context->sourceId = fileId;
        context->source = file;
        // Errors from this first refill, such as -17 for a long line, leave through the catch
        // below; those from later lines are caught inside interpreter.
        file->refill(context);
        interpreter(context);
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
}

void interpret_file(FSContext *context, const char *path)
{
    long long id = -1;
    long long ior = 0;
    file_open(context, QString::fromLatin1(path), "r", &id, &ior);
    // A failed open is reported and not thrown, so the caller gets no sign of it.
    if (ior != 0) {
        if (context->messages)
            context->messages->message(QStringLiteral("i/o error: %1").arg(ior));
        return;
    }
    interpret_file(context, id);
}

QString forthPopString(FSContext *context)
{
    // The cell is popped before str() checks it, so a cell that is no string is gone when -24 is
    // thrown.
    return context->dataStack.pop().str();
}
