// A scriptable Android host for tests and headless runs: which methods the activity (and other
// classes) implement, a record of every call they received, and replies it sends back as host
// messages to the engine that owns it (through the queue the engine connects).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/android_bridge.h"

namespace engine {

/// A scriptable host for tests and headless runs: which methods the activity (and other classes)
/// implement, a record of every call they received, and replies it sends back as host messages.
class TestHost : public AndroidBridge {
 public:
  struct Call_ {
    std::string className;  // empty for the activity
    std::string method;
    std::vector<std::string> args;  // text arguments; object arguments appear as "<object>"
  };
  /// A reply rule: when `method` is called with (object, operation, value) text arguments, send
  /// that message back `frames` frames later.
  struct ReplyRule {
    std::string method;
    int frames = 1;
  };

  /// The activity implements `method` (for any number of arguments, or exactly `arity`).
  void Implement(const std::string& method, int arity = -1);
  /// The activity's `method` exists but raises an error when called.
  void ImplementFailing(const std::string& method);
  /// A further Java class with the static methods it implements.
  void AddClass(const std::string& javaName, std::set<std::string> staticMethods);
  void ReplyAfter(const std::string& method, int frames) { replies_.push_back({method, frames}); }

  /// Every call the host received, in order.
  std::vector<Call_> calls;
  /// The covers the engine reported closed through the player class, as (id, outcome) (unless
  /// the player class was added with `AddClass`: then they are among `calls`).
  std::vector<std::vector<std::string>> coversClosed;
  /// Handles opened and not yet released.
  int openHandles() const { return static_cast<int>(open_.size()); }

  JavaHandle OpenClass(const std::string& javaName) override;
  JavaHandle GetStaticObjectField(JavaHandle javaClass, const std::string& field) override;
  void Call(JavaHandle object, const std::string& method,
            const std::vector<JavaArg>& args) override;
  void CallStatic(JavaHandle javaClass, const std::string& method,
                  const std::vector<JavaArg>& args) override;
  void Release(JavaHandle handle) override;
  void ConnectReplies(HostReplySink* replies) override { replyQueue_ = replies; }

 private:
  enum class Kind { PlayerClass, Activity, OtherClass };
  struct Handle {
    Kind kind;
    std::string className;
  };
  std::vector<std::string> Texts(const std::vector<JavaArg>& args) const;
  std::map<std::string, int> methods_;  // name -> arity (-1 any)
  std::set<std::string> failing_;
  std::map<std::string, std::set<std::string>> classes_;
  std::vector<ReplyRule> replies_;
  std::map<JavaHandle, Handle> open_;
  JavaHandle next_ = 1;
  HostReplySink* replyQueue_ =
      nullptr;  // the owning engine's host messages; null: replies go nowhere
};

}  // namespace engine
