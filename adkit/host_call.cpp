// The host call over the engine's Android bridge.
#include "adkit/host_call.h"

#include "engine/core/services.h"
#include "engine/platform/android_bridge.h"

namespace adkit {

bool CallHostMethod(const std::string& method, const std::vector<std::string>& args) {
  engine::AndroidBridge& bridge = engine::Bridge();
  engine::JavaHandle cls = 0, activity = 0;
  bool failed = false;
  try {
    cls = bridge.OpenClass(engine::kPlayerClass);
    activity = bridge.GetStaticObjectField(cls, engine::kCurrentActivityField);
    bridge.Call(activity, method, std::vector<engine::JavaArg>(args.begin(), args.end()));
  } catch (...) {
    failed = true;
  }
  // Releasing is best effort: a handle that was never opened is not released, and a failing
  // release must not hide the call's own outcome.
  try {
    if (activity) bridge.Release(activity);
    if (cls) bridge.Release(cls);
  } catch (...) {
  }
  return !failed;
}

}  // namespace adkit
