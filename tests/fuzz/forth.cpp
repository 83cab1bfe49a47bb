// The Forth outer interpreter on any text, line by line as the console feeds it, with the
// built-in words and a bound on the work: whatever the text asks for (deep recursion, full or
// empty stacks, open structures, unbounded allotment, strings, includes) ends in one of the
// system's errors, and the context stays usable.
#include "forth/ForthCode.h"
#include "forth/ForthInterpreter.h"
#include "forth/ForthWords.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

namespace {

class Sink : public RazazOrodozMessageInterface
{
public:
    void output(const QString &) override {}
    void message(const QString &) override {}
    void message(const FSCoordinate &, const QString &) override {}
};

// The file words take any path: an input that names a path for them is left out, and the
// others work inside the scratch directory.
bool reachesOutside(const QByteArray &input)
{
    const QByteArray upper = input.toUpper();
    return input.contains('/') && (upper.contains("FILE") || upper.contains("INCLUDE"));
}

QString run(FSContext &context, const QByteArray &line)
{
    StringSource source(line);
    context.source = &source;
    const QString result = interpreter(&context);
    context.source = nullptr;
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (reachesOutside(input))
        return 0;
    // Relative names of the file words land in the scratch directory; libFuzzer's own relative
    // paths are read with the directory put back.
    const QString saved = QDir::currentPath();
    fuzz::check(QDir::setCurrent(QFileInfo(fuzz::scratchPath("x")).path()), "cannot enter the scratch directory");
    struct Back {
        QString path;
        ~Back() { QDir::setCurrent(path); }
    } back{saved};
    Sink sink;
    FSContext context;
    init_core(&context);
    context.messages = &sink;
    context.stepLimit = 100000;
    context.cellLimit = 1 << 18;
    context.stringLimit = 1 << 20;
    for (const QByteArray &line : input.split('\n'))
        run(context, line);
    fuzz::check(context.callDepth == 0, "the nesting count did not return to 0");
    fuzz::check(context.dataStack.depth() >= 0 && context.dataStack.depth() <= Stack::capacity, "data stack depth");
    fuzz::check(context.loops.size() <= std::size_t(FSContext::maxLoops), "loop frames");
    // Still usable (the input may have redefined any word, so only a blank line is sure).
    context.state = 0;
    context.dataStack.set_depth(0);
    fuzz::check(run(context, "   ").isEmpty(), "a blank line failed");
    fuzz::check(context.callDepth == 0 && context.dataStack.depth() == 0, "a blank line changed the context");
    return 0;
}
