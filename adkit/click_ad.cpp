// The press trigger: a press counter in front of one host request.
#include "adkit/click_ad.h"

#include <string>

#include "adkit/analytics_events.h"
#include "adkit/host_call.h"

namespace adkit {

void ClickAD::ShowAD() {
  const std::string method(ADClassName(_adtype));
  AnalyticsEvents::Send(AnalyticsEvents::kAdRequest, {method});
  CallHostMethod(method, {});
}

void ClickAD::OnPointerDown(const engine::PointerEventData&) {
  ++ClickTime;
  if (ClickTime > 弹出广告的点击次数) {
    ClickTime = 0;
    ShowAD();
  }
}

}  // namespace adkit
