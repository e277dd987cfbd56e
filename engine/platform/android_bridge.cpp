// The null Android bridge and the bridge of the current engine.
#include "engine/platform/android_bridge.h"

#include "engine/core/engine.h"

namespace engine {
namespace {
const char* kNoBridge = "there is no Android bridge on this platform";
}  // namespace

AndroidBridge& Bridge() {
  if (Engine::HasCurrent()) return Engine::Current().bridge();
  // Stateless, so one shared instance serves every caller outside an engine.
  static NullBridge none;
  return none;
}

void SetBridge(std::unique_ptr<AndroidBridge> bridge) {
  if (Engine::HasCurrent()) Engine::Current().SetBridge(std::move(bridge));
}

JavaHandle NullBridge::OpenClass(const std::string& javaName) {
  throw BridgeError(std::string(kNoBridge) + " (class " + javaName + ")");
}
JavaHandle NullBridge::GetStaticObjectField(JavaHandle, const std::string& field) {
  throw BridgeError(std::string(kNoBridge) + " (field " + field + ")");
}
void NullBridge::Call(JavaHandle, const std::string& method, const std::vector<JavaArg>&) {
  throw BridgeError(std::string(kNoBridge) + " (method " + method + ")");
}
void NullBridge::CallStatic(JavaHandle, const std::string& method, const std::vector<JavaArg>&) {
  throw BridgeError(std::string(kNoBridge) + " (method " + method + ")");
}

}  // namespace engine
