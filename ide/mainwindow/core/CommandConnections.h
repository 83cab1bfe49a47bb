// The table of the commands that the main window routes through a focus proxy: each named
// command reaches the slot of that name on whichever widget the user works in. The main window
// connects its own commands and every other part its own, by member function; only this routing
// goes by slot name, and the start-up's test checks that every name here is a slot some part of
// the IDE declares.
#pragma once

#include <span>

namespace connections {

// A command whose activated() reaches the slot through a focus proxy.
struct ProxyRow
{
    const char *command;
    const char *slot;
};

std::span<const ProxyRow> proxyRows();

} // namespace connections
