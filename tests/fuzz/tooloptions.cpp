// The tool options file: any bytes add options or problems, never more problems than the
// reader can name, and every option it hands out is a whole property class.
#include "buildsystem/ToolOptionsFile.h"
#include "properties/PropertyClass.h"
#include "tests/fuzz/FuzzSupport.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QString path = fuzz::writeScratch("build_options.xml", data, size);
    PropertyClassList compiler, linker;
    std::vector<std::unique_ptr<PropertyClass>> entered;
    QStringList problems;
    ToolOptionsFile::read(path, compiler, linker, [&](PropertyClass *c) { entered.emplace_back(c); }, &problems);
    for (const PropertyClass *c : std::as_const(compiler))
        (void)c->saveName();
    for (const PropertyClass *c : std::as_const(linker))
        (void)c->saveName();
    for (const QString &problem : std::as_const(problems))
        fuzz::check(problem.startsWith(path + QLatin1Char(':')), "a problem does not name the file", problem.toUtf8());
    // The lists only refer to what enter took over.
    fuzz::check(std::size_t(compiler.size() + linker.size()) <= entered.size(), "an option was listed but not entered");
    return 0;
}
