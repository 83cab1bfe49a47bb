/*
 * Reports counted messages and matches argument words against registered options, one numbered
 * pass at a time. A word starting with '@' leads from parse to the indirect file reader, which
 * splits each line with argifyLine and calls parse again, so the two recurse into each other. The
 * depth, the file count and the overflow flag are shared by all levels of that recursion and bound
 * it. Option values are pointers into the caller's words or into `m_words`, not copies.
 */
#include "foundation/ArgParse.h"
#include "foundation/Seams.h"

#include <cerrno>
#include <cstdio>
#include <streambuf>

ErrorReporter *report = nullptr;

// The program's reporter of errors and warnings, made by each program's start-up (the IDE's
// step "command line").
DRAVO_SEAM("report", "command line", "errors of the command line and of the settings go untold",
           [] { return report != nullptr; });


namespace {

// Standard error as std::cerr writes it with the standard streams synchronised with stdio:
// stdout (cerr's tied stream) is flushed before each piece, and every piece goes straight to
// the unbuffered C stream.
class StandardErrorBuffer : public std::streambuf
{
protected:
    int_type overflow(int_type c) override
    {
        // The buffer has no put area, so single characters arrive here one by one. An eof argument
        // carries nothing to write, and not_eof reports success, since returning eof would mean
        // failure.
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        std::fflush(stdout);
        return std::fputc(traits_type::to_char_type(c), stderr) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char *s, std::streamsize n) override
    {
        std::fflush(stdout);
        // A count below `n` makes the ostream set its bad bit.
        return std::streamsize(std::fwrite(s, 1, size_t(n), stderr));
    }
    int sync() override { return std::fflush(stderr) == 0 ? 0 : -1; }
};

std::ostream &standardError()
{
    // Built at the first call, the buffer before the stream that uses it; destruction runs in
    // reverse, so the stream never outlives its buffer.
    static StandardErrorBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}

} // namespace

ErrorReporter::ErrorReporter(std::string name, std::ostream &out)
    : programName(std::move(name))
    , m_stream(&out)
{
}

ErrorReporter::ErrorReporter(std::string name)
    : programName(std::move(name))
{
}

std::ostream &ErrorReporter::stream()
{
    if (!m_stream)
        m_stream = &standardError();
    return *m_stream;
}

std::ostream &ErrorReporter::error()
{
    ++errorCount;
    return stream() << programName << ": error: ";
}

std::ostream &ErrorReporter::warning()
{
    ++warningCount;
    return stream() << programName << ": warning: ";
}

std::ostream &ErrorReporter::fatal()
{
    return stream() << programName << ": fatal: ";
}

namespace {

// One reporter serves every parser built while `report` is null, so their error counts add up
// together. With the empty name a message starts with ": error: ".
ErrorReporter &fallbackReporter()
{
    static ErrorReporter reporter{std::string()};
    return reporter;
}

} // namespace

// The choice is made once: a `report` set later does not reach a parser that already exists, which
// then needs setReporter.
ArgParse::ArgParse()
    : m_reporter(report ? report : &fallbackReporter())
{
}

ArgParse::~ArgParse() = default;

void ArgParse::registerOption(const char *name, const Option &option)
{
    // Replacing an option keeps the key pointer of the first registration, so that string must
    // stay alive even after the same name is registered from another one. Handlers also receive
    // that first pointer as their name.
    m_options.insert_or_assign(name, option);
}

void ArgParse::onOptionSetFlag(const char *name, bool *flag, int pass)
{
    Option o;
    o.kind = 0;
    o.flagTarget = flag;
    o.pass = pass;
    registerOption(name, o);
}

// The option takes no value, so the handler gets null as its second argument.
void ArgParse::onOptionCall(const char *name, Handler handler, int pass)
{
    Option o;
    o.kind = 0;
    o.hasHandler = true;
    o.handler = handler;
    o.pass = pass;
    registerOption(name, o);
}

void ArgParse::onOptionGetArgAndCall(const char *name, bool attached, Handler handler, int pass)
{
    Option o;
    // With attached "-o", the word "-ofoo" gives "foo" and "-o" alone gives an empty string, not
    // null. Unattached, the value is the whole next word, even if that starts with '-'.
    o.kind = attached ? 2 : 1;
    o.hasHandler = true;
    o.handler = handler;
    o.pass = pass;
    registerOption(name, o);
}

// `*value` receives a pointer, so the words given to parse must live as long as it is used. When
// the option is repeated, the last value stays.
void ArgParse::onOptionGetArg(const char *name, bool attached, const char **value, bool *flag, int pass)
{
    Option o;
    o.kind = attached ? 2 : 1;
    o.valueTarget = value;
    o.flagTarget = flag;
    o.pass = pass;
    registerOption(name, o);
}

std::ostream &ArgParse::error()
{
    return m_reporter->error();
}

// Each word is tried as an exact option name, then as a name with its value attached, then as an
// indirect file or plain argument.
void ArgParse::parse(int count, char **vector, int pass)
{
    for (int i = 0; i < count; ++i) {
        const char *word = vector[i];
        const char *value = nullptr;
        auto it = m_options.find(word);
        if (it != m_options.end()) {
            const Option &o = it->second;
            if (o.kind == 1) {
                // The pass is not compared yet, so a missing value is reported in every pass that
                // is run. It ends this vector only; inside an indirect file the next line is still
                // parsed.
                if (i + 1 >= count) {
                    error() << "expected argument for option " << word << '\n';
                    return;
                }
                value = vector[++i];
            } else if (o.kind == 2) {
                value = word + std::strlen(it->first);
            }
        } else {
            for (it = m_options.begin(); it != m_options.end(); ++it) {
                const size_t length = std::strlen(it->first);
                // If "-W" and "-Wl" both take attached values, "-Wlx" meets "-Wl" first and yields
                // "x". The length test keeps an empty name from matching every word.
                if (it->second.kind == 2 && length > 0 && std::strncmp(word, it->first, length) == 0) {
                    value = word + length;
                    break;
                }
            }
            // Indirect files are read again in each pass, because their options may belong to any
            // of them. Unknown options are likewise reported in each pass, while plain arguments
            // are delivered once.
            if (it == m_options.end()) {
                if (word[0] == '@')
                    parseArgsFromIndirectFile(word + 1, pass);
                else if (word[0] == '-')
                    error() << "unrecognised option " << word << '\n';
                else if (pass == 1)
                    onArgument(word);
                // `it` is the end iterator here and must not reach the code below, which
                // dereferences it.
                continue;
            }
        }

        const Option &o = it->second;
        if (o.pass != pass)
            continue;
        if (o.hasHandler) {
            (this->*o.handler)(it->first, value);
        } else {
            if (o.flagTarget)
                *o.flagTarget = true;
            if (o.valueTarget)
                *o.valueTarget = value;
        }
    }
}

void ArgParse::parse(const char *line, int pass)
{
    // Holds only pointers; the characters belong to `m_words`, so values taken from them outlast
    // this call.
    std::vector<char *> words;
    const int count = argifyLine(nullptr, 0, line, words);
    if (count > 0)
        parse(count, words.data(), pass);
}

void ArgParse::parseArgsFromIndirectFile(const char *fileName, int pass)
{
    // Returns without a message, so reaching a limit is reported once although many files may
    // still be unwinding.
    if (m_indirectOverflow)
        return;
    // A file that names itself is opened 100 times, and the next attempt is refused. As every
    // level keeps its stream open, this also limits the open files.
    if (m_indirectDepth >= maxIndirectDepth) {
        error() << "too many indirect files" << '\n';
        m_indirectOverflow = true;
        return;
    }
    // Depth 0 means that no indirect file is being read, so each '@' word met outside such a file
    // starts its own count.
    if (m_indirectDepth == 0)
        m_indirectFiles = 0;
    if (++m_indirectFiles > maxIndirectFiles) {
        error() << "too many indirect files read" << '\n';
        m_indirectOverflow = true;
        return;
    }
    std::FILE *file = std::fopen(fileName, "r");
    if (!file) {
        // Writing the message may change errno, so it is saved first.
        const int code = errno;
        error() << "can't open indirect file " << fileName << ": " << std::strerror(code) << '\n';
        return;
    }
    // Raised only after the file has opened, so the early returns above need no matching
    // decrement.
    ++m_indirectDepth;
    // A line longer than the buffer is read in pieces, each handled and counted as a line.
    char buffer[1024];
    int lineNumber = 0;
    while (!m_indirectOverflow && std::fgets(buffer, sizeof buffer, file)) {
        ++lineNumber;
        if (buffer[0] == '#')
            continue;
        // Every line gets its own list, so an option that ends a line cannot take its value from
        // the next one.
        std::vector<char *> words;
        const int count = argifyLine(fileName, lineNumber, buffer, words);
        if (count > 0)
            parse(count, words.data(), pass);
    }
    // A directory opens but cannot be read: it is as unreadable as a file that cannot be opened.
    if (std::ferror(file)) {
        const int code = errno;
        error() << "can't open indirect file " << fileName << ": " << std::strerror(code) << '\n';
    }
    std::fclose(file);
    // Both limits are hit only below the outermost file, so its end is where the flag is cleared,
    // once all nested reads have stopped. A later parse then starts afresh.
    if (--m_indirectDepth == 0)
        m_indirectOverflow = false;
}

int ArgParse::argifyLine(const char *fileName, int lineNumber, const char *line, std::vector<char *> &words)
{
    const size_t first = words.size();
    // Adds one entry to each list, which the rollback below relies on. The characters sit in their
    // own heap block, so moving the owner into the deque leaves the pointer valid.
    auto store = [&](const char *start, size_t length) {
        auto buffer = std::make_unique<char[]>(length + 1);
        std::memcpy(buffer.get(), start, length);
        buffer[length] = '\0';
        words.push_back(buffer.get());
        m_words.push_back(std::move(buffer));
    };

    const char *p = line;
    for (;;) {
        while (*p == ' ')
            ++p;
        if (*p == '\0' || *p == '\n')
            break;
        // A quote counts only at the start of a word: `a"b c"` gives `a"b` and `c"`, while `""`
        // gives an empty word. After a closing quote the next word may follow at once, so `"a"b`
        // gives `a` and `b`.
        if (*p == '"') {
            const char *start = ++p;
            while (*p && *p != '"' && *p != '\n')
                ++p;
            if (*p != '"') {
                if (fileName)
                    error() << "unterminated string in indirect file " << fileName << "(" << lineNumber << ")" << '\n';
                else
                    error() << "unterminated string in command line" << '\n';
                // For `a b "c` the two words already stored are dropped from both lists, so none
                // of the line is parsed. Words the caller had in the list before stay.
                const size_t made = words.size() - first;
                words.resize(first);
                m_words.erase(m_words.end() - std::ptrdiff_t(made), m_words.end());
                return 0;
            }
            store(start, size_t(p - start));
            ++p;
        } else {
            const char *start = p;
            while (*p && *p != ' ' && *p != '\n')
                ++p;
            store(start, size_t(p - start));
        }
    }
    return int(words.size() - first);
}
