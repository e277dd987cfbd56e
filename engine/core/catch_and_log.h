// The one guard for calls that must not take the frame down (hooks, listeners, tasks, messages):
// an exception escaping the call becomes one error line "<context> failed[: <what>]".
#pragma once

#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {

/// Runs `f`; an exception escaping it is written as the error line "<context()> failed: <what>"
/// (or "<context()> failed" for one that is not a std::exception) and swallowed. `context` is
/// called only on failure, so building the text costs nothing on the normal path. Returns whether
/// `f` returned normally.
template <class F, class C>
bool CatchAndLog(F&& f, C&& context) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    Log::Error(std::string(context()) + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(context()) + " failed");
  }
  return false;
}

/// "<Class>.<hook> on <object>", the context of a hook call.
std::string HookContext(const Component* c, const char* hook);

/// Runs `f` (a call of `hook` on `c`) under CatchAndLog: "<Class>.<hook> on <object> failed[:
/// what]".
template <class F>
void GuardHook(const Component* c, const char* hook, F&& f) {
  CatchAndLog(f, [&] { return HookContext(c, hook); });
}

}  // namespace engine
