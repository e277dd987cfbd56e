// Forwarding of the program's events to the analytics facade, with failures contained.
#include "adkit/analytics_events.h"

#include <exception>

#include "analytics/analytic_manager.h"
#include "engine/core/catch_and_log.h"
#include "engine/core/log.h"

namespace adkit {
namespace {

using Brindlewood::Analytics::AnalyticManager;

// Passes events to the shared analytics facade. The three Send overloads differ only in the
// LogEvent call they wrap in a lambda; Forward looks the facade up again for each event and runs
// that lambda inside CatchAndLog.
template <class F>
void Forward(const std::string& eventName, F&& send) {
  AnalyticManager* facade = AnalyticManager::pInstance();
  // An event sent before the facade exists is dropped, not queued for later.
  if (!facade) return;
  // Both lambdas refer to locals and arguments of this call, so they must not outlive it.
  engine::CatchAndLog([&] { send(*facade); }, [&] { return "AnalyticsEvents: " + eventName; });
}

}  // namespace

void AnalyticsEvents::Send(const std::string& eventName) {
  Forward(eventName, [&](AnalyticManager& f) { f.LogEvent(eventName); });
}

void AnalyticsEvents::Send(const std::string& eventName, const std::string& parameterName,
                           int32_t parameterValue) {
  Forward(eventName,
          [&](AnalyticManager& f) { f.LogEvent(eventName, parameterName, parameterValue); });
}

void AnalyticsEvents::Send(
    const std::string& eventName,
    const std::vector<Brindlewood::Analytics::AnalyticsValue>& parameterList) {
  Forward(eventName, [&](AnalyticManager& f) { f.LogEvent(eventName, parameterList); });
}

}  // namespace adkit
