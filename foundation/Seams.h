// The seams of the layers: each service pointer, hook or provider that a lower library opens for
// a higher one declares itself where it is defined, with its name, the part of the IDE that must
// fill it and what the user gets while it is empty. The start-up's wiring report reads every
// declaration linked into the program (no list is kept by hand): a seam still empty after the
// start-up names the part whose install or connection is missing.
//
//   DRAVO_SEAM(buildLogServices, "main window services", "a failed build shows Built OK",
//              [] { return buildLogServices != nullptr; });
//
// A declaration sits in the file that defines the seam, so that it is linked whenever the seam
// is. A seam the product leaves empty on purpose says why (DRAVO_SEAM_OPTIONAL).
#pragma once

#include <QMetaObject>

#include <typeinfo>
#include <vector>

namespace seams {

struct Declaration
{
    const char *name;
    const char *part;    // the part (a row of the start-up's tables) that fills it
    const char *meaning; // what the user gets while it is empty
    bool (*filled)();
    const char *leftEmpty = nullptr; // why the product may leave it empty, or null
};

// Registers a declaration for the program's whole run (made at static initialisation).
class Declare
{
public:
    explicit Declare(const Declaration &declaration);
};

// Every declaration linked into the program, sorted by name.
std::vector<Declaration> all();

// The connections between parts that a road depends on, by the name of the seam that declares
// them (the sender's signal): the start-up's table makes them and hands each one here; a
// declaration's check asks whether one of them still joins live ends.
void connected(const char *name, const QMetaObject::Connection &connection);
bool isConnected(const char *name);
// Cuts and forgets the connections of the name (a row withdrawn).
void disconnect(const char *name);

// An object that a lower library hands out in place of an installed one is of the interface's
// own class; an installed one is of a class derived from it.
template <class Interface>
bool derived(const Interface *object)
{
    return object && typeid(*object) != typeid(Interface);
}

} // namespace seams

#define DRAVO_SEAM_CONCAT2(a, b) a##b
#define DRAVO_SEAM_CONCAT(a, b) DRAVO_SEAM_CONCAT2(a, b)
#define DRAVO_SEAM(name, part, meaning, ...)                                                               \
    static const ::seams::Declare DRAVO_SEAM_CONCAT(dravoSeam_, __LINE__)(                                \
        ::seams::Declaration{name, part, meaning, __VA_ARGS__})
#define DRAVO_SEAM_OPTIONAL(name, part, why, ...)                                                         \
    static const ::seams::Declare DRAVO_SEAM_CONCAT(dravoSeam_, __LINE__)(                                \
        ::seams::Declaration{name, part, "", __VA_ARGS__, why})
