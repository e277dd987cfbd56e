// Calls of component hooks that must not take the frame down: an exception escaping the hook
// becomes one error line naming the class, the hook and the object.
#pragma once

#include <exception>

#include "engine/core/component.h"

namespace engine {

/// Writes "<Class>.<hook> on <object> failed[: what]" as an error line.
void ReportHookFailure(const Component* c, const char* hook, const char* what);

/// Runs `f` (a call of `hook` on `c`); an exception escaping it is reported and swallowed.
template <class F>
void GuardHook(const Component* c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ReportHookFailure(c, hook, e.what());
  } catch (...) {
    ReportHookFailure(c, hook, nullptr);
  }
}

}  // namespace engine
