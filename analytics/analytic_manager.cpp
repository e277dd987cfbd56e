// Routing, mirroring and the registry of the analytics facade.
#include "analytics/analytic_manager.h"

#include <utility>

namespace Brindlewood::Analytics {

// Sends each event to the analytics systems first and then, if console logging is on and a log
// callback is set, to that callback as text. The LogEvent overloads wrap their arguments in a
// lambda for Route, which picks the receivers from the registry and the name in use. Adding or
// removing an entry moves registryVersion_, which Route compares around each call to learn whether
// its iterator can still be advanced.
void AnalyticManager::Init() {
  if (!mAnalyticsManager) mAnalyticsManager = std::make_unique<AnalyticManager>();
}

void AnalyticManager::SetAnalyticsSystemInUse(const std::string& analyticsSystemName) {
  mAnalyticsSystemInUse = analyticsSystemName;
}

void AnalyticManager::SetLogCallbacks(LogCallback log, LogCallback logWarning,
                                      LogCallback logError) {
  mActionLog = std::move(log);
  mActionLogWarning = std::move(logWarning);
  mActionLogError = std::move(logError);
  noInterfaceReported_ = false;  // a new error callback has not been told yet
}

void AnalyticManager::EnableConsoleLog(bool enableConsoleLog) {
  mEnableConsoleLog = enableConsoleLog;
}

void AnalyticManager::AddAnalyticsSystem(const std::string& name,
                                         IAnalyticsInterface* analyticsInterface) {
  if (!analyticsInterface)
    throw AnalyticsRegistrationError("AnalyticManager: no system given for the name " + name);
  // emplace leaves an existing entry untouched and reports false, so a duplicate name throws
  // before the version moves.
  if (!mAnalyticsInterface.emplace(name, analyticsInterface).second)
    throw AnalyticsRegistrationError("AnalyticManager: an analytics system named " + name +
                                     " is already registered");
  ++registryVersion_;
  // Should the registry run empty again, that is news worth one more line.
  noInterfaceReported_ = false;
}

void AnalyticManager::RemoveAnalyticsSystem(const std::string& name,
                                            IAnalyticsInterface* analyticsInterface) {
  (void)analyticsInterface;
  // Removing an unknown name leaves the version alone, so a walk in progress keeps its iterator.
  if (mAnalyticsInterface.erase(name) > 0) ++registryVersion_;
}

std::vector<std::string> AnalyticManager::SystemNames() const {
  std::vector<std::string> names;
  for (const auto& entry : mAnalyticsInterface) names.push_back(entry.first);
  return names;
}

void AnalyticManager::CheckForAvailablenAnalyticsInterface() {
  if (!mAnalyticsInterface.empty() || !mActionLogError || noInterfaceReported_) return;
  // Set before the call, so that an error callback which itself logs an event does not trigger
  // this message again.
  noInterfaceReported_ = true;
  mActionLogError(kNoInterfaceMessage);
}

template <class Send>
void AnalyticManager::Route(Send&& send) {
  CheckForAvailablenAnalyticsInterface();
  if (!mAnalyticsSystemInUse.empty()) {
    auto found = mAnalyticsInterface.find(mAnalyticsSystemInUse);
    if (found != mAnalyticsInterface.end()) {
      send(*found->second);
    } else if (mActionLogError) {
      // Repeated for every event, unlike the empty-registry message; with a name chosen and
      // nothing registered, the first event can yield both.
      mActionLogError(kNotFoundMessage + mAnalyticsSystemInUse);
    }
    // A chosen name that is missing does not fall back to the other systems: the event reaches
    // none.
    return;
  }
  // A system may register or remove systems while it handles the event. The walk then goes on
  // after the last name it served, so it never follows a stale entry and serves each name once.
  std::string served;
  for (auto it = mAnalyticsInterface.begin(); it != mAnalyticsInterface.end();) {
    const uint64_t version = registryVersion_;
    // Copied because send may remove this entry, and its key with it.
    served = it->first;
    send(*it->second);
    // After a change the walk resumes by name order: with "a" and "c" registered, a "b" added
    // while "a" is served comes next, but a new name sorting before "a" misses this event.
    if (registryVersion_ == version)
      ++it;
    else
      it = mAnalyticsInterface.upper_bound(served);
  }
}

void AnalyticManager::Mirror(const std::string& line) const {
  if (mActionLog) mActionLog(line);
}

std::string AnalyticManager::EventLine(const std::string& eventName) {
  return "Event Logged : " + eventName;
}

// For the event "win" with "score" 5 the line is "Event Logged : win Parameter Name : score
// ParameterValue : 5".
std::string AnalyticManager::EventLine(const std::string& eventName,
                                       const std::string& parameterName,
                                       const std::string& valueText) {
  return "Event Logged : " + eventName + " Parameter Name : " + parameterName +
         " ParameterValue : " + valueText;
}

std::string AnalyticManager::ListLine(const std::string& eventName, const AnalyticsValue& element) {
  return "Event Logged : " + eventName + " Parameter Data :  " + element.ToString();
}

void AnalyticManager::LogEvent(const std::string& eventName) {
  Route([&](IAnalyticsInterface& s) { s.LogEvent(eventName); });
  // Mirror tests the callback as well; testing it here avoids building text that nobody receives.
  if (mEnableConsoleLog && mActionLog) Mirror(EventLine(eventName));
}

void AnalyticManager::LogEvent(const std::string& eventName, const std::string& parameterName,
                               int32_t parameterValue) {
  Route([&](IAnalyticsInterface& s) { s.LogEvent(eventName, parameterName, parameterValue); });
  if (mEnableConsoleLog && mActionLog)
    Mirror(EventLine(eventName, parameterName, std::to_string(parameterValue)));
}

void AnalyticManager::LogEvent(const std::string& eventName, const std::string& parameterName,
                               double parameterValue) {
  Route([&](IAnalyticsInterface& s) { s.LogEvent(eventName, parameterName, parameterValue); });
  if (mEnableConsoleLog && mActionLog)
    Mirror(EventLine(eventName, parameterName, DoubleToString(parameterValue)));
}

void AnalyticManager::LogEvent(const std::string& eventName, const std::string& parameterName,
                               int64_t parameterValue) {
  Route([&](IAnalyticsInterface& s) { s.LogEvent(eventName, parameterName, parameterValue); });
  if (mEnableConsoleLog && mActionLog)
    Mirror(EventLine(eventName, parameterName, std::to_string(parameterValue)));
}

void AnalyticManager::LogEvent(const std::string& eventName,
                               const std::vector<AnalyticsValue>& parameterValue) {
  Route([&](IAnalyticsInterface& s) { s.LogEvent(eventName, parameterValue); });
  // An empty list still goes to the systems but mirrors no line, not even the event name.
  if (mEnableConsoleLog && mActionLog)
    for (const AnalyticsValue& element : parameterValue) Mirror(ListLine(eventName, element));
}

}  // namespace Brindlewood::Analytics
