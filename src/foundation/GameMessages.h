#pragma once
// The queue of dispatches for the player: both threads push, the battle drains it first in,
// first out into the dispatches list.

#include <string>
#include <vector>

namespace GameMessages {

// Appends the dispatch and writes it to the debug log.
void PushGameMessage(const std::string& text);
// Takes every queued dispatch, oldest first.
std::vector<std::string> Drain();
void Clear();

} // namespace GameMessages
