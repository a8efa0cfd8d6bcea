#pragma once

#include <filesystem>
#include <string_view>

#include "Message.h"

// Asking another program's main window to do something (to quit, in practice) by its title.
// The window listens on a local socket named after its title in the user's runtime folder
// (QuitChannelListener); a sender connects by title and writes the message number. Only
// the user's own programs can reach the socket, and both ends check the peer's user.
namespace QuitChannel {

std::filesystem::path SocketPath(std::wstring_view title);

// Sends the message to the window of that title. False when no window of that title
// listens or the message could not be handed over; it never waits for the window to act.
bool PostToWindow(std::wstring_view title, UINT message);

// True when the process at the other end of a connected local socket runs as this user.
bool PeerIsThisUser(int socketFd);

}  // namespace QuitChannel
