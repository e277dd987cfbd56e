// The events the game and the kit send to the analytics facade, and the one way they send them:
// nothing happens before the facade is set up, and a failing analytics system costs one error
// line instead of the frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analytics/analytics_value.h"

namespace adkit {

/// Sending events from frame hooks. Each call forwards to the shared facade when it exists (the
/// facade then does its own routing, mirroring and error messages); an exception from a system
/// is caught and written as "AnalyticsEvents: <event> failed: <what>".
struct AnalyticsEvents {
  /// The events of the program and their parameters.
  /// "level_start" with "level" (the level index): a run starts (the play press).
  static constexpr const char* kLevelStart = "level_start";
  /// "level_fail" with "percentage" (0 to 100): the ball hit a hazard.
  static constexpr const char* kLevelFail = "level_fail";
  /// "level_win" with "level" (the index of the level won): the ball reached the finish.
  static constexpr const char* kLevelWin = "level_win";
  /// "revive" with "level": a rewarded video revived the ball.
  static constexpr const char* kRevive = "revive";
  /// "ad_request" with the list [host method]: the kit called an advertisement method of the host.
  static constexpr const char* kAdRequest = "ad_request";

  static void Send(const std::string& eventName);
  static void Send(const std::string& eventName, const std::string& parameterName,
                   int32_t parameterValue);
  static void Send(const std::string& eventName,
                   const std::vector<Brindlewood::Analytics::AnalyticsValue>& parameterList);
};

}  // namespace adkit
