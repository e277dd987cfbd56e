// The Android bridge: class handles by Java class name, static object fields, instance and static
// method calls with text or object arguments, and handle release. Every failure is a BridgeError
// the caller can catch. `NullBridge` is the twin where no bridge exists (every operation fails);
// the engine owns the bridge it runs with (`Engine::bridge`; the static face `Bridge()` is in
// engine/core/services.h).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace engine {

/// A failed bridge operation, with what kind of failure it was.
class BridgeError : public std::runtime_error {
 public:
  enum class Kind {
    /// No bridge, or no Java VM this thread can reach.
    Unavailable,
    /// No such class, method (of that name and arity) or field.
    Missing,
    /// The Java code raised an exception; the text names it.
    Threw,
    /// The bridge was used from another thread than the one it belongs to.
    WrongThread,
    /// The object asked for is null (no current activity).
    Null,
    Other,
  };
  explicit BridgeError(const std::string& what, Kind kind = Kind::Other)
      : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

/// A handle on a Java class or object; 0 is none.
using JavaHandle = int64_t;
using JavaArg = std::variant<std::string, JavaHandle>;

/// The Java class through which the engine publishes the activity that hosts it; its static
/// object field "currentActivity" is that activity.
inline constexpr const char* kPlayerClass = "com.brindlewood.engine.PlayerActivity";
inline constexpr const char* kCurrentActivityField = "currentActivity";

/// Where a host's replies go. The engine that owns a bridge hands it the engine's host message
/// queue (`AndroidBridge::ConnectReplies`).
class HostReplySink {
 public:
  virtual ~HostReplySink() = default;
  /// Queues a message for delivery `delayFrames` frames later (at least the next frame) to the
  /// active object named `objectName`. Safe to call from any thread.
  virtual void Post(std::string objectName, std::string operation, std::string value,
                    int delayFrames) = 0;
};

/// A backend of the bridge. Handles are the backend's own; each one opened is released once.
class AndroidBridge {
 public:
  virtual ~AndroidBridge() = default;
  /// Called by the engine that takes this bridge with the queue the host's replies go to, and
  /// with null before the engine lets the bridge go. A backend that replies keeps it.
  virtual void ConnectReplies(HostReplySink* replies) { (void)replies; }
  /// Whether the program runs inside an Android host (a device, or a test host standing in for
  /// one). False where no bridge exists.
  virtual bool IsDevice() const { return true; }
  /// Opens a handle on a class by fully qualified Java name.
  virtual JavaHandle OpenClass(const std::string& javaName) = 0;
  /// Reads a static object field of a class as a new handle.
  virtual JavaHandle GetStaticObjectField(JavaHandle javaClass, const std::string& field) = 0;
  /// Calls an instance method with no result.
  virtual void Call(JavaHandle object, const std::string& method,
                    const std::vector<JavaArg>& args) = 0;
  /// Calls a static method with no result.
  virtual void CallStatic(JavaHandle javaClass, const std::string& method,
                          const std::vector<JavaArg>& args) = 0;
  /// Releases a handle; releasing 0 does nothing.
  virtual void Release(JavaHandle handle) = 0;
};

/// Where no Android bridge exists: every operation throws BridgeError.
class NullBridge final : public AndroidBridge {
 public:
  bool IsDevice() const override { return false; }
  JavaHandle OpenClass(const std::string& javaName) override;
  JavaHandle GetStaticObjectField(JavaHandle, const std::string& field) override;
  void Call(JavaHandle, const std::string& method, const std::vector<JavaArg>&) override;
  void CallStatic(JavaHandle, const std::string& method, const std::vector<JavaArg>&) override;
  void Release(JavaHandle) override {}
};

}  // namespace engine
