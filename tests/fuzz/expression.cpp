// The expression language through the simple evaluator: any text parses, evaluates or fails
// with a ParserException, and parsing it twice gives the same tree.
#include "expr/Expression.h"
#include "expr/ParserException.h"
#include "expr/SimpleExpressionParser.h"
#include "tests/fuzz/FuzzSupport.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    SimpleExpressionParser &parser = *SimpleExpressionParser::instance();
    bool ok = false;
    parser.getUInteger(text.constData(), ok);
    parser.getInteger(text.constData(), ok);
    parser.getBoolean(text.constData(), ok);

    QString dump;
    try {
        std::unique_ptr<Expression> tree(parser.parse(text.constData()));
        if (!tree)
            return 0;
        dump = tree->dump();
        try {
            tree->evaluate();
        } catch (const ParserException &) {
        }
    } catch (const ParserException &) {
        return 0;
    }
    std::unique_ptr<Expression> again(parser.parse(text.constData()));
    fuzz::check(again && again->dump() == dump, "the same text parses to another tree", dump.toUtf8());
    return 0;
}
