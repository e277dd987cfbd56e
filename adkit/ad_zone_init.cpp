// The ad-zone initializer over the engine's Android bridge.
#include "adkit/ad_zone_init.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/platform/android_bridge.h"

namespace adkit {
namespace {

// Releases the handles opened so far when Initialize ends, also when a step failed and the
// error goes on to the caller.
class OpenHandles {
 public:
  explicit OpenHandles(engine::AndroidBridge& bridge) : bridge_(bridge) {}
  ~OpenHandles() {
    for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) {
      try {
        bridge_.Release(*it);
      } catch (...) {
      }
    }
  }
  OpenHandles(const OpenHandles&) = delete;
  OpenHandles& operator=(const OpenHandles&) = delete;
  engine::JavaHandle Keep(engine::JavaHandle h) {
    if (h) handles_.push_back(h);
    return h;
  }

 private:
  engine::AndroidBridge& bridge_;
  std::vector<engine::JavaHandle> handles_;
};

}  // namespace

void AdZoneInit::Initialize() {
  engine::AndroidBridge& bridge = engine::Bridge();
  if (!bridge.IsDevice()) return;
  OpenHandles open(bridge);
  engine::Log::Info("[AdZoneInitializer] Getting activity...");
  engine::JavaHandle player = open.Keep(bridge.OpenClass(engine::kPlayerClass));
  engine::JavaHandle activity =
      open.Keep(bridge.GetStaticObjectField(player, engine::kCurrentActivityField));
  engine::Log::Info("[AdZoneInitializer] Gettint AdZoneInit class");
  engine::JavaHandle adZone = open.Keep(bridge.OpenClass(adZoneInitClass));
  engine::Log::Info("[AdZoneInitializer] Calling Initialize of AdZoneInit");
  bridge.CallStatic(adZone, "Initialize", {activity});
  engine::Log::Info("[AdZoneInitializer] Done");
}

}  // namespace adkit
