// Component base: enabled flag, default hooks, tasks, delayed calls and names.
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "engine/core/catch_and_log.h"
#include "engine/core/detail/engine_internals.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/singleton.h"

namespace engine {

// Keeps the enabled flag itself and hands the rest on: enable changes, tasks and delayed calls go
// to the current engine, with `this` naming the component they belong to. The owner's name and
// transform are read straight through the owner pointer, so they need an attached component. The
// default frame hooks serve as markers that the class has no hook of its own, and type names are
// demangled for log lines.
Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // The flag is already set here, so isActiveAndEnabled gives the new answer while the engine
  // reacts. Before attachment there is no owner, and only the flag is kept.
  if (owner_) detail::EngineInternals(Engine::Current()).ComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::Update() {
  // Runs when a class does not override the hook. An override must not call it, or the component
  // marks its own slot as unused.
  hookSlots_[static_cast<size_t>(detail::FrameHook::Update)].unused = true;
}
void Component::LateUpdate() {
  hookSlots_[static_cast<size_t>(detail::FrameHook::LateUpdate)].unused = true;
}

const ReceiverTable& Component::receivers() const {
  static const ReceiverTable none;
  return none;
}

const ReceiverTable& Component::hostReplies() const {
  static const ReceiverTable none;
  return none;
}

std::string SimpleTypeName(const std::type_info& type) {
  int status = 0;
  char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string full = (status == 0 && d) ? d : type.name();
  std::free(d);
  size_t angle = full.find('<');
  // The search starts at the first angle bracket, so colons in template arguments are ignored:
  // engine::Box<game::Item> gives Box<game::Item>.
  size_t colon = full.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string HookContext(const Component* c, const char* hook) {
  return std::string(c->TypeName()) + "." + hook + " on " + c->name();
}

std::string_view Component::TypeName() const {
  // Demangled once per class; the simple name is what follows the last "::".
  static std::unordered_map<const char*, std::string> names;
  // The map compares these pointers by address, not by text; a second address for one class would
  // only add another entry.
  const char* mangled = mangledName_ ? mangledName_ : typeid(*this).name();
  auto it = names.find(mangled);
  if (it == names.end()) {
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string full = (status == 0 && d) ? d : mangled;
    std::free(d);
    size_t angle = full.find('<');
    size_t colon = full.rfind("::", angle == std::string::npos ? std::string::npos : angle);
    std::string simple = colon == std::string::npos ? full : full.substr(colon + 2);
    it = names.emplace(mangled, simple).first;
  }
  // The returned view stays valid: entries are never erased, and an unordered_map does not move
  // its elements when it grows.
  return it->second;
}

namespace {
detail::Scheduler& CurrentScheduler() {
  return detail::EngineInternals(Engine::Current()).scheduler();
}
}  // namespace

TaskId Component::StartTask(Task task) { return CurrentScheduler().Start(this, std::move(task)); }
void Component::StopTask(TaskId id) { CurrentScheduler().Stop(this, id); }
void Component::StopAllTasks() { CurrentScheduler().StopAll(this); }

void Component::Invoke(std::string_view name, float seconds) {
  // Copied into a string, since the caller's view may be gone before the delay ends.
  CurrentScheduler().Invoke(this, std::string(name), seconds);
}
void Component::CancelInvoke() { CurrentScheduler().CancelInvoke(this, nullptr); }
void Component::CancelInvoke(std::string_view name) {
  std::string n(name);
  CurrentScheduler().CancelInvoke(this, &n);
}
bool Component::IsInvoking(std::string_view name) const {
  return CurrentScheduler().IsInvoking(this, name);
}

}  // namespace engine
