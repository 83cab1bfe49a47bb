// Solution files: any bytes load or fail with a load error; a solution that loads saves, the
// saved file loads again, and that tree saves to the same bytes. The input may import a second
// file, "import.wzp", given after a NUL byte.
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ProjectFuzzSupport.h"

#include "project/ProjectSystem.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // Dynamic folders list directories: keep to files of the input's own.
    if (fuzz::namesSpecialFiles(input) || input.contains("path="))
        return 0;
    const qsizetype nul = input.indexOf('\0');
    const QString path = fuzz::writeScratch("input.wzp", nul < 0 ? input : input.left(nul));
    fuzz::writeScratch("import.wzp", nul < 0 ? QByteArray() : input.mid(nul + 1));

    if (!fuzz::loadSolution(path))
        return 0;
    const QString saved = fuzz::scratchPath("saved.wzp");
    if (!fuzz::saveSolution(saved))
        return 0; // a tree that cannot be written (the save says so; the old file stays)
    fuzz::check(fuzz::loadSolution(saved), "a saved solution does not load", fuzz::readFile(saved));
    const QString again = fuzz::scratchPath("again.wzp");
    fuzz::check(fuzz::saveSolution(again), "a reloaded solution does not save", fuzz::readFile(saved));
    const QByteArray first = fuzz::readFile(saved), second = fuzz::readFile(again);
    fuzz::check(first == second, "a saved solution loads to another tree", first + "\n----\n" + second);
    fuzz::projects().closeSolution();
    return 0;
}
