/*
 * Defines the shared constant values and the accessor that reads either string kind.
 */
#include "script/ESValue.h"

#include "script/ESString.h"

#include <limits>

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Infinity = std::numeric_limits<double>::infinity();

// constinit guarantees compile-time construction, so other files' static initialisers can already
// read these.
constinit const ESValue g_undefined{};
constinit const ESValue g_null = ESValue::null();
constinit const ESValue g_true = ESValue::fromBool(true);
constinit const ESValue g_false = ESValue::fromBool(false);

const QString &ESValue::stringText() const
{
    return kind == String ? string->text : *text;
}
