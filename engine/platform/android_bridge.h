// The Android bridge: class handles by Java class name, static object fields, instance and static
// method calls with text or object arguments, and handle release. Every failure is a BridgeError
// the caller can catch. Backends: the desktop one (every operation fails) and a scriptable test
// host.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace engine {

/// A failed bridge operation.
class BridgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A handle on a Java class or object; 0 is none.
using JavaHandle = int64_t;
using JavaArg = std::variant<std::string, JavaHandle>;

/// The Java class through which the engine publishes the activity that hosts it; its static
/// object field "currentActivity" is that activity.
inline constexpr const char* kPlayerClass = "com.brindlewood.engine.PlayerActivity";
inline constexpr const char* kCurrentActivityField = "currentActivity";

class AndroidBridge {
 public:
  virtual ~AndroidBridge() = default;
  virtual JavaHandle OpenClass(const std::string& javaName) = 0;
  virtual JavaHandle GetStaticObjectField(JavaHandle javaClass, const std::string& field) = 0;
  /// Calls an instance method with no result.
  virtual void Call(JavaHandle object, const std::string& method,
                    const std::vector<JavaArg>& args) = 0;
  /// Calls a static method with no result.
  virtual void CallStatic(JavaHandle javaClass, const std::string& method,
                          const std::vector<JavaArg>& args) = 0;
  virtual void Release(JavaHandle handle) = 0;
};

/// The bridge in use. Starts as the desktop backend.
AndroidBridge& Bridge();
/// Replaces the bridge (the test host, or a real one on a device). Null restores the desktop one.
void SetBridge(std::unique_ptr<AndroidBridge> bridge);

/// Where no Android bridge exists: every operation throws BridgeError.
class DesktopBridge : public AndroidBridge {
 public:
  JavaHandle OpenClass(const std::string& javaName) override;
  JavaHandle GetStaticObjectField(JavaHandle, const std::string& field) override;
  void Call(JavaHandle, const std::string& method, const std::vector<JavaArg>&) override;
  void CallStatic(JavaHandle, const std::string& method, const std::vector<JavaArg>&) override;
  void Release(JavaHandle) override {}
};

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
  /// Handles opened and not yet released.
  int openHandles() const { return static_cast<int>(open_.size()); }

  JavaHandle OpenClass(const std::string& javaName) override;
  JavaHandle GetStaticObjectField(JavaHandle javaClass, const std::string& field) override;
  void Call(JavaHandle object, const std::string& method,
            const std::vector<JavaArg>& args) override;
  void CallStatic(JavaHandle javaClass, const std::string& method,
                  const std::vector<JavaArg>& args) override;
  void Release(JavaHandle handle) override;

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
};

/// Haptics stand-in: counts the impacts it was asked for.
class Haptics {
 public:
  static void LightImpact();
  static void MediumImpact();
  static int lightCount();
  static int mediumCount();
  static void ResetCounts();
};

/// Leaderboard stand-in: a local user that is never signed in on the desktop; sign-in completes
/// at once with failure; the built-in view does nothing but count.
class Leaderboard {
 public:
  static bool IsSignedIn();
  static std::string LocalUserName();
  static void SignIn(const std::function<void(bool)>& completion);
  static void ShowView();
  static void ReportScore(long long score);
  static int viewCount();
  static long long lastReportedScore();
  /// Tests: make sign-in succeed.
  static void SetSignInSucceeds(bool succeeds);
  static void ResetState();
};

}  // namespace engine
