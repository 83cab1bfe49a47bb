// The table of the main window's command connections: which named command reaches which slot
// of the main window, of a focus proxy, or of a window or service beside it. The main window
// makes the connections from these rows; the tests read the same rows.
#pragma once

#include <span>

namespace connections {

// A command of the table connected to a slot of the main window.
struct WindowRow
{
    const char *command;
    const char *signal; // "activated()" or, for a toggle command, "toggled(bool)"
    const char *slot;
};

// A command whose activated() reaches the slot through a focus proxy.
struct ProxyRow
{
    const char *command;
    const char *slot;
};

// The windows and services beside the main window that receive commands.
enum class Peer {
    clipboardRingWindow,
    bookmarksWindow,
    helpContentsWindow,
    breakpointWindow,
    projectWindow,
    scriptSystem,
};

struct PeerRow
{
    const char *command;
    Peer peer;
    const char *slot;
};

std::span<const WindowRow> windowRows();
std::span<const ProxyRow> proxyRows();
std::span<const PeerRow> peerRows();

} // namespace connections
