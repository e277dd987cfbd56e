// State that belongs to one component object and is never copied with it: instantiating a template
// (or any copy) gives the copy a fresh, default-made value, and assigning leaves the target's own.
#pragma once

namespace engine {

/// Wraps a struct of runtime state (a play position, a registry index, resolved caches) so that
/// copies of the holder start from `T{}` instead of sharing or duplicating it. Members are reached
/// as the struct's own (`rt_.state`).
template <class T>
struct NotCopied : T {
  NotCopied() = default;
  NotCopied(const NotCopied&) : T() {}
  NotCopied& operator=(const NotCopied&) { return *this; }
};

}  // namespace engine
