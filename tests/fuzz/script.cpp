// The script engine on any text: lexer, parser, code generator and interpreter compile and run
// it with a bound on the work, and report what is wrong with a script error or an engine limit.
#include "tests/fuzz/ScriptFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    fuzz::runScript(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
