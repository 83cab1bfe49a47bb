// Shared by the files that define the built-in words (not used outside the library).
#pragma once

#include "forth/ForthElements.h"
#include "forth/WordList.h"

// One primitive: a class derived from pcode whose execute does the word's whole work.
#define FORTH_PRIMITIVE(Class)                                                                     \
    class Class : public pcode                                                                     \
    {                                                                                              \
    public:                                                                                        \
        void execute(FSContext *context) override;                                                 \
    };                                                                                             \
    void Class::execute([[maybe_unused]] FSContext *context)

namespace forthwords {

constexpr unsigned immediate = PCFA::immediateFlag;

// The longest string a word builds (-17 "string buffer overflow" beyond).
constexpr int maxString = 1 << 24;

inline Stack &ds(FSContext *context)
{
    return context->dataStack;
}

inline void pushFlag(FSContext *context, bool flag)
{
    context->dataStack.push(X(flag ? -1 : 0));
}

template<class T>
void add(FSContext *context, const char *name, unsigned flags = 0)
{
    addDictionary(context, context->make<T>(), name, flags);
}

// Moves the area's mark by n cells, charging the cells it grows by against the context's limit.
X allotIn(FSContext *context, PMemory *area, int n);
// A new data area of the given class for a defining word (its first cells are charged too).
template<class T>
T *newArea(FSContext *context, const QString &name)
{
    context->chargeCells(256);
    return context->make<T>(name);
}

// Closes the definition named by definition, when there is one, and clears locals.
inline void closePrevious(FSContext *context)
{
    context->closeDefinition();
}

// The word of that name in the search order (and first in locals when asked); -13 when none.
PCFA *search(FSContext *context, const QString &name, bool localsFirst = false);

PCFA *registerForth(FSContext *context);
void setOnlyForth(FSContext *context);
void registerStackWords(FSContext *context);
void registerArithmeticWords(FSContext *context);
void registerMemoryWords(FSContext *context);
void registerOutputWords(FSContext *context, bool early);
void registerControlWords(FSContext *context, bool early);
void registerDefiningWords(FSContext *context);
void registerSearchWords(FSContext *context);
void registerParsingWords(FSContext *context, bool early);
void registerLocalsWords(FSContext *context);
void registerExceptionWords(FSContext *context);
void registerFileWords(FSContext *context);

} // namespace forthwords
