// The host call itself: a method called by name on the Android host's current activity with text
// arguments, every handle released, any failure caught. Callers decide what a failure logs.
#pragma once

#include <string>
#include <vector>

namespace adkit {

/// Opens the player class and its current activity, calls `method` with `args` and releases what
/// was opened (activity first). Returns false when any step failed, including running without an
/// Android host; never throws.
bool CallHostMethod(const std::string& method, const std::vector<std::string>& args);

}  // namespace adkit
