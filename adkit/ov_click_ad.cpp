// A press receiver's class-wide host request.
#include "adkit/ov_click_ad.h"

#include "adkit/analytics_events.h"
#include "adkit/host_call.h"
#include "engine/core/log.h"

namespace adkit {

void OV_ClickAD::ShowAD(const std::string& ADName) {
  AnalyticsEvents::Send(AnalyticsEvents::kAdRequest, {ADName});
  if (!CallHostMethod(ADName, {})) engine::Log::Info("接口：" + ADName + "没有实现。");
}

}  // namespace adkit
