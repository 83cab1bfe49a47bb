// forthrun FILE...: interprets the files in order in one Forth context with the built-in words.
// What the programs print goes to standard output (Latin-1); error texts and other diagnostics
// go to standard error, one a line. Exit code 1 when an error was reported, 2 for a usage error.
#include "forth/ForthCode.h"
#include "forth/ForthInterpreter.h"
#include "forth/ForthWords.h"
#include "programs/launcher/ProgramBody.h"
#include "tests/tools/forthrun/Usage.h"

#include <cstdio>

namespace {

class StdioSink : public RazazOrodozMessageInterface
{
public:
    void output(const QString &text) override
    {
        const QByteArray bytes = text.toLatin1();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    }
    void message(const QString &text) override
    {
        ++errors;
        diagnostic(text);
    }
    void message(const FSCoordinate &, const QString &text) override { diagnostic(text); }

    int errors = 0;

private:
    static void diagnostic(const QString &text)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
};

} // namespace

int dravoProgramBody(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    StdioSink sink;
    FSContext context;
    init_core(&context);
    context.messages = &sink;
    for (int i = 1; i < argc; ++i)
        interpret_file(&context, argv[i]);
    std::fflush(stdout);
    return sink.errors ? 1 : 0;
}
