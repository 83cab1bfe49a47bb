// The expression language through the simple evaluator: any text parses, evaluates or fails
// with a ParserException, in time linear in its length. (The trees' dump() is a test aid that
// repeats the shared target of increments, exponential for nested ones, so it is not called.)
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
    parser.getBoolean(QString::fromUtf8(text), ok);
    try {
        std::unique_ptr<Expression> tree(parser.parse(text.constData()));
        if (tree)
            tree->evaluate();
    } catch (const ParserException &) {
    }
    return 0;
}
