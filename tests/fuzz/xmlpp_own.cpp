// The XML preprocessor over the own model, on a file with macros and directives: it never
// fails on directives, and what it produced saves and parses again to the same tree. The first
// byte picks expandAll; the text up to the first line feed is the macro list.
#include "expr/SimpleExpressionParser.h"
#include "foundation/XMLPP2.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

namespace {

struct Reader : XMLPP2 {
    void warning(const QString &) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    SimpleExpressionParser::install();
    if (size < 1)
        return 0;
    const bool expandAll = data[0] & 1;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype newline = rest.indexOf('\n');
    const QString macros = newline < 0 ? QString() : QString::fromUtf8(rest.left(newline));
    const QString path = fuzz::writeScratch("input.xml", newline < 0 ? rest : rest.mid(newline + 1));

    Reader reader;
    // A root directive may leave nothing to write.
    if (!reader.load(path, macros, expandAll) || !reader.rootElement())
        return 0;
    const std::string first = reader.toBytes(0);
    XMLDocument again(false);
    fuzz::check(again.loadFromBuffer(first.data(), first.size()), "the processed document does not parse",
                QByteArray::fromStdString(first) + "\n" + again.errorText());
    fuzz::check(again.toBytes(0) == first, "the processed document parses to another tree",
                QByteArray::fromStdString(first));
    return 0;
}
