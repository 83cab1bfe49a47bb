#include "foundation/ServiceScope.h"

ServiceScope::~ServiceScope()
{
    clear();
}

void ServiceScope::clear()
{
    // An undo may itself register nothing; take the list first so that a nested clear is safe.
    std::vector<std::function<void()>> undo;
    undo.swap(m_undo);
    for (auto it = undo.rbegin(); it != undo.rend(); ++it)
        if (*it)
            (*it)();
}
