// The null Android bridge.
#include "engine/platform/android_bridge.h"

namespace engine {
namespace {
// Fails each operation that would need Java with a BridgeError of kind Unavailable, whose text
// joins this shared prefix with the class, field or method asked for. Handles are ignored, so a
// handle of 0 gives the same error as any other.
const char* kNoBridge = "there is no Android bridge on this platform";
}  // namespace

JavaHandle NullBridge::OpenClass(const std::string& javaName) {
  throw BridgeError(std::string(kNoBridge) + " (class " + javaName + ")",
                    BridgeError::Kind::Unavailable);
}
JavaHandle NullBridge::GetStaticObjectField(JavaHandle, const std::string& field) {
  throw BridgeError(std::string(kNoBridge) + " (field " + field + ")",
                    BridgeError::Kind::Unavailable);
}
// The arguments are left out of the text, which names the method alone.
void NullBridge::Call(JavaHandle, const std::string& method, const std::vector<JavaArg>&) {
  throw BridgeError(std::string(kNoBridge) + " (method " + method + ")",
                    BridgeError::Kind::Unavailable);
}
void NullBridge::CallStatic(JavaHandle, const std::string& method, const std::vector<JavaArg>&) {
  throw BridgeError(std::string(kNoBridge) + " (method " + method + ")",
                    BridgeError::Kind::Unavailable);
}

}  // namespace engine
