// A host method call as its handler sees it, and the dispatch of a host class's method table:
// rows of {builtin id, handler}, so that adding a method is one row and one function.
#pragma once

#include "script/ESContext.h"
#include "script/ESValue.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The arguments of one call. The engine passes at least as many arguments as the method's
// declared count (undefined for those the script left out); the result goes in args[0].
struct ESHostCall
{
    ESContext *context;
    int argc;
    ESValue *args;

    // Whether the script gave argument i (and not as undefined).
    bool has(int i) const { return argc > i && !args[i].isUndefined(); }
    std::uint32_t u32(int i) const { return context->toUint32(args[i]); }
    std::int32_t i32(int i) const { return context->toInt32(args[i]); }
    QString text(int i) const { return context->toString(args[i]); }
    bool boolean(int i) const { return context->toBoolean(args[i]); }
    ESValue &result() const { return args[0]; }
};

// A method row that is only a dispatch: the id and the host's member function that serves it.
template <class Host>
struct ESHostMethod
{
    int id;
    void (Host::*run)(const ESHostCall &call);
};

// The row of the id among rows that have an `id` member; null when no row has it.
template <class Row, std::size_t N>
const Row *findHostMethod(const Row (&rows)[N], int id)
{
    for (const Row &row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}
