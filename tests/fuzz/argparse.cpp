// The command-line parser with indirect files: the first line of the input is the command
// line, the rest is the indirect file "f", which "@f" names (in either).
#include "foundation/ArgParse.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>

#include <cstring>
#include <sstream>

namespace {

struct Parser : ArgParse {
    Parser()
    {
        onOptionSetFlag("-v", &verbose, 1);
        onOptionGetArg("-o", false, &output, &haveOutput, 1);
        onOptionGetArg("-D", true, &define, nullptr, 1);
        onOptionGetArg("-Dx", true, &defineX, nullptr, 2);
        onOptionGetArgAndCall<Parser>("-I", false, &Parser::include, 2);
        onOptionCall<Parser>("--help", &Parser::help, 1);
    }
    void onArgument(const char *argument) override { last = argument; }
    void include(const char *, const char *value) { last = value; }
    void help(const char *, const char *) {}

    bool verbose = false;
    bool haveOutput = false;
    const char *output = nullptr;
    const char *define = nullptr;
    const char *defineX = nullptr;
    const char *last = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray file = '@' + QFile::encodeName(fuzz::scratchPath("f"));
    input.replace("@f", file);
    const qsizetype newline = input.indexOf('\n');
    const QByteArray line = newline < 0 ? input : input.left(newline);
    fuzz::writeScratch("f", newline < 0 ? QByteArray() : input.mid(newline + 1));

    std::ostringstream messages;
    ErrorReporter reporter("fuzz", messages);
    for (int pass = 1; pass <= 2; ++pass) {
        Parser parser;
        parser.setReporter(&reporter);
        parser.parse(line.constData(), pass);
        // Values handed out stay readable for the parser's life.
        for (const char *value : {parser.output, parser.define, parser.defineX, parser.last})
            if (value)
                (void)std::strlen(value);
    }
    return 0;
}
