/*
 * Installs the matcher's scanner for the life of a service scope and puts an empty one in its
 * place at the scope's end.
 */
#include "ide/navigation/NavigationPart.h"

#include "foundation/ServiceScope.h"
#include "ide/langs/MethodMatcher.h"
#include "ide/navigation/MethodMatcherScanner.h"

namespace ide::navigation {

void install(ServiceScope &scope)
{
    installMethodMatcherScanner();
    scope.atEnd([] { MethodMatcher::setScanner({}); });
}

} // namespace ide::navigation
