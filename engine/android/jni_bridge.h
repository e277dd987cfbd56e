// The Android bridge over JNI: class handles by Java name, static object fields, instance and
// static calls with text or object arguments. Handles are JNI local references, released by
// `Release`; every reference a call makes for itself is released before it returns. A Java
// exception becomes a BridgeError with the exception's text. The native entry points of the
// player class (messages and covers, from any Java thread) reach the engine the bridge belongs
// to. On a phone it runs over the app's VM; on the desktop over one started in-process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/android_bridge.h"

struct JNIEnv_;
struct JavaVM_;

namespace engine {

class Engine;

class JniBridge final : public AndroidBridge {
 public:
  /// A bridge on `vm` for the calling thread (the engine's main thread), delivering what Java
  /// sends to `engine`. Registers the player class's native entry points; throws BridgeError when
  /// the player class is missing or the thread cannot reach the VM.
  JniBridge(JavaVM_* vm, Engine& engine);
  ~JniBridge() override;
  JniBridge(const JniBridge&) = delete;
  JniBridge& operator=(const JniBridge&) = delete;

  JavaHandle OpenClass(const std::string& javaName) override;
  JavaHandle GetStaticObjectField(JavaHandle javaClass, const std::string& field) override;
  void Call(JavaHandle object, const std::string& method,
            const std::vector<JavaArg>& args) override;
  void CallStatic(JavaHandle javaClass, const std::string& method,
                  const std::vector<JavaArg>& args) override;
  void Release(JavaHandle handle) override;

  /// Calls a static method without arguments that returns a String (a host's diagnostics).
  std::string CallStaticText(JavaHandle javaClass, const std::string& method);
  /// Local references the bridge holds now: the open handles plus anything a call leaked (which
  /// would be a fault). Tests watch it.
  long liveLocalReferences() const { return liveRefs_; }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  long liveRefs_ = 0;
};

/// The desktop's Java VM, started once in this process (a process can hold only one) with
/// `classPath` and kept until exit. It is found through JAVA_HOME, else
/// /usr/lib/jvm/default-java, else the JDK the build used. Returns null and sets `error` when no
/// VM can be started. A later call returns the same VM (its class path cannot change, nor can
/// `checkJni`). With `checkJni` the VM checks every JNI call the process makes (-Xcheck:jni)
/// and reports misuse as warning lines (see TakeJavaVmWarnings).
JavaVM_* StartDesktopJavaVm(const std::string& classPath, std::string& error,
                            bool checkJni = false);

/// The VM the library was loaded into (JNI_OnLoad) or the desktop VM this process started; null
/// before either. The app's engine thread makes its `JniBridge` on it.
JavaVM_* LoadedJavaVm();

/// The warning and fatal-error lines the desktop VM wrote since the last call (its JNI checks'
/// reports among them); what it writes also goes to standard error. Tests fail on any.
std::vector<std::string> TakeJavaVmWarnings();

}  // namespace engine
