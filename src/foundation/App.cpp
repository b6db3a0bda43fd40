/*
 * One atomic flag holds the debug switch, so any thread can read or set it.
 */
#include "foundation/App.h"

#include <atomic>

namespace {

std::atomic<bool> g_debug{false};

} // namespace

namespace App {

bool Debug() { return g_debug.load(); }

void SetDebug(bool on) { g_debug.store(on); }

} // namespace App
