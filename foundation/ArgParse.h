// The base of every program's command-line parser and the program's error reporter.
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Counts the program's errors and writes each as "<program>: error: <message>" to its stream
// (standard error for the command-line programs, a string stream that the IDE shows).
class ErrorReporter
{
public:
    ErrorReporter(std::string programName, std::ostream &stream);
    // To standard error, written as std::cerr writes it (what stdout holds is flushed first,
    // nothing is held back). The stream is made at the first message, so that a program that
    // reports nothing never sets up the C++ standard streams and their locale.
    explicit ErrorReporter(std::string programName);

    // Each adds to its count (fatal counts nothing), writes the program name and the kind, and
    // returns the stream for the message; the caller ends the line.
    std::ostream &error();
    std::ostream &warning();
    std::ostream &fatal();

    std::string programName;
    int errorCount = 0;
    int warningCount = 0;

private:
    std::ostream &stream();

    std::ostream *m_stream = nullptr;
};

// The program's reporter, made by its entry point before any parser; null until then.
extern ErrorReporter *report;

// Parses an argument vector in numbered passes. Options are registered by name; an option acts
// only in its own pass, but is recognised (and its argument consumed) in every pass. Words
// starting with '@' name indirect files whose lines are parsed as further arguments.
class ArgParse
{
public:
    using Handler = void (ArgParse::*)(const char *name, const char *value);

    // Descending strcmp order, so that of two names where one is a prefix of the other the
    // longer is met first when looking for attached-value options.
    struct Cstring_greater {
        bool operator()(const char *a, const char *b) const { return std::strcmp(a, b) > 0; }
    };

    struct Option {
        int kind = 0; // 0 flag, 1 value in the next word, 2 value attached to the name
        bool hasHandler = false;
        Handler handler = nullptr;
        const char **valueTarget = nullptr;
        bool *flagTarget = nullptr;
        int pass = 0;
    };

    static constexpr int maxIndirectDepth = 100;
    // Indirect files opened by one top-level parse, all depths together: files that each name
    // the next more than once would otherwise be read an exponential number of times.
    static constexpr int maxIndirectFiles = 10000;

    // Reports through the global `report` (or, when that is null, through a reporter on the
    // standard error stream with an empty program name).
    ArgParse();
    virtual ~ArgParse();
    ArgParse(const ArgParse &) = delete;
    ArgParse &operator=(const ArgParse &) = delete;

    // Option names are not copied: they must outlive the parser. Registering a name again
    // replaces its option.
    void onOptionSetFlag(const char *name, bool *flag, int pass);
    void onOptionCall(const char *name, Handler handler, int pass);
    void onOptionGetArgAndCall(const char *name, bool attached, Handler handler, int pass);
    // Stores the value (and sets the flag, when given) instead of calling a handler.
    void onOptionGetArg(const char *name, bool attached, const char **value, bool *flag, int pass);

    template <class Derived>
    void onOptionCall(const char *name, void (Derived::*handler)(const char *, const char *), int pass)
    {
        onOptionCall(name, static_cast<Handler>(handler), pass);
    }
    template <class Derived>
    void onOptionGetArgAndCall(const char *name, bool attached,
                               void (Derived::*handler)(const char *, const char *), int pass)
    {
        onOptionGetArgAndCall(name, attached, static_cast<Handler>(handler), pass);
    }

    // Parses the words (without the program name). Plain arguments reach onArgument in pass 1.
    void parse(int count, char **vector, int pass);
    // Splits the line into words and parses them.
    void parse(const char *line, int pass);
    // Parses every line of the file (lines starting with '#' are comments) as its own vector.
    void parseArgsFromIndirectFile(const char *fileName, int pass);

    // Splits one line into words: runs of spaces separate them, a word starting with '"' runs
    // to the next '"' (no escapes), and the line ends at its first line feed. The words are
    // appended to `words` and stay valid for the parser's life. An unterminated quoted word is
    // reported and gives 0 words. `fileName` null means the command line.
    int argifyLine(const char *fileName, int lineNumber, const char *line, std::vector<char *> &words);

    // Counts an error and returns the reporter's stream after "<program>: error: ".
    virtual std::ostream &error();

    ErrorReporter *reporter() const { return m_reporter; }
    void setReporter(ErrorReporter *reporter) { m_reporter = reporter; }
    const std::map<const char *, Option, Cstring_greater> &options() const { return m_options; }

protected:
    virtual void onArgument(const char *argument) = 0;

private:
    void registerOption(const char *name, const Option &option);

    std::map<const char *, Option, Cstring_greater> m_options;
    int m_indirectDepth = 0;
    int m_indirectFiles = 0;
    // Set when the depth or file limit was reached: every file still being read stops, so that
    // a file naming itself more than once is not read an exponential number of times.
    bool m_indirectOverflow = false;
    ErrorReporter *m_reporter;
    // Words split from lines: values handed out from them must stay valid after parsing.
    std::deque<std::unique_ptr<char[]>> m_words;
};
