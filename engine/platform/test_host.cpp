// The scriptable test host.
#include "engine/platform/test_host.h"

namespace engine {

// Plays the Java side from tables that a test fills in first: activity methods with their arity,
// failing methods, classes and reply rules. A caller opens the player class, reads the activity
// from its static field and calls methods on that handle. Accepted calls are recorded as text, and
// matching reply rules then post messages to the connected queue. Handles count up from 1 and are
// not reused after release.
void TestHost::Implement(const std::string& method, int arity) { methods_[method] = arity; }
void TestHost::ImplementFailing(const std::string& method) {
  // The method must also be listed here, with any arity, because `Call` reports an unlisted method
  // as Missing before it looks at the failing set.
  methods_[method] = -1;
  failing_.insert(method);
}
void TestHost::AddClass(const std::string& javaName, std::set<std::string> staticMethods) {
  classes_[javaName] = std::move(staticMethods);
}

JavaHandle TestHost::OpenClass(const std::string& javaName) {
  Kind kind;
  // Tested before the added classes, so the player class keeps its own kind, and its activity
  // field stays readable, even when a test adds it with `AddClass`.
  if (javaName == kPlayerClass)
    kind = Kind::PlayerClass;
  else if (classes_.count(javaName))
    kind = Kind::OtherClass;
  else
    throw BridgeError("class not found: " + javaName, BridgeError::Kind::Missing);
  JavaHandle h = next_++;
  open_[h] = {kind, javaName};
  return h;
}

JavaHandle TestHost::GetStaticObjectField(JavaHandle javaClass, const std::string& field) {
  auto it = open_.find(javaClass);
  if (it == open_.end()) throw BridgeError("invalid class handle");
  if (it->second.kind != Kind::PlayerClass || field != kCurrentActivityField)
    throw BridgeError("no static field " + field + " in " + it->second.className,
                      BridgeError::Kind::Missing);
  JavaHandle h = next_++;
  open_[h] = {Kind::Activity, ""};
  return h;
}

std::vector<std::string> TestHost::Texts(const std::vector<JavaArg>& args) const {
  std::vector<std::string> out;
  for (auto& a : args) {
    if (auto* s = std::get_if<std::string>(&a))
      out.push_back(*s);
    else
      out.push_back("<object>");
  }
  return out;
}

void TestHost::Call(JavaHandle object, const std::string& method,
                    const std::vector<JavaArg>& args) {
  auto it = open_.find(object);
  if (it == open_.end() || it->second.kind != Kind::Activity)
    throw BridgeError("invalid object handle");
  auto m = methods_.find(method);
  // A negative arity accepts any argument count; with arity 2, a call with three arguments is
  // reported as Missing and is not recorded.
  if (m == methods_.end() || (m->second >= 0 && m->second != static_cast<int>(args.size())))
    throw BridgeError("no method " + method + " with " + std::to_string(args.size()) +
                          " arguments",
                      BridgeError::Kind::Missing);
  // Recorded before the failure check, so a call that raises an error still shows up in `calls`.
  calls.push_back({"", method, Texts(args)});
  if (failing_.count(method))
    throw BridgeError("method " + method + " raised an error", BridgeError::Kind::Threw);
  auto texts = Texts(args);
  for (auto& rule : replies_) {
    // A reply needs object, operation and value, so a shorter call gets none. Arguments past the
    // third are not sent back, and several rules for one method each post a message.
    if (rule.method != method || texts.size() < 3) continue;
    if (replyQueue_) replyQueue_->Post(texts[0], texts[1], texts[2], rule.frames);
  }
}

void TestHost::CallStatic(JavaHandle javaClass, const std::string& method,
                          const std::vector<JavaArg>& args) {
  auto it = open_.find(javaClass);
  if (it == open_.end()) throw BridgeError("invalid class handle");
  // The player class's entry through which the engine reports closed covers, unless a test
  // made the player class a class of its own (`AddClass`) to record it among the calls.
  if (it->second.kind == Kind::PlayerClass && method == "coverClosed" &&
      !classes_.count(kPlayerClass)) {
    coversClosed.push_back(Texts(args));
    return;
  }
  auto c = classes_.find(it->second.className);
  if (c == classes_.end() || !c->second.count(method))
    throw BridgeError("no static method " + method + " in " + it->second.className,
                      BridgeError::Kind::Missing);
  calls.push_back({it->second.className, method, Texts(args)});
}

// Erasing a handle that is not open, 0 included, changes nothing.
void TestHost::Release(JavaHandle handle) { open_.erase(handle); }

}  // namespace engine
