// Foundation tests evaluate XML directive expressions with the expression library's
// evaluator, as the programs do once they have started.
#include "expr/SimpleExpressionParser.h"

namespace {

[[maybe_unused]] const bool installed = [] {
    SimpleExpressionParser::install();
    return true;
}();

} // namespace
