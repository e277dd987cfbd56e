// The analytics facade: a registry of named analytics systems. Each event goes to every registered
// system, or only to the system chosen as the one in use, and can be mirrored as text lines to a
// log callback. The facade knows no concrete analytics service.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/analytics_value.h"
#include "analytics/i_analytics_interface.h"

namespace Brindlewood::Analytics {

/// Thrown by `AddAnalyticsSystem` for a name that is already registered or a missing system.
class AnalyticsRegistrationError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// The facade. One shared instance exists once `Init` has run; it lives until the program ends.
/// Main thread only; it holds no locks.
class AnalyticManager {
 public:
  /// A log callback; it receives the message text.
  using LogCallback = std::function<void(const std::string&)>;

  /// Creates the shared instance if there is none; later calls change nothing.
  static void Init();
  /// The shared instance, or nullptr before `Init`.
  static AnalyticManager* pInstance() { return mAnalyticsManager.get(); }

  /// A facade of its own, apart from the shared one (tests and tools use it).
  AnalyticManager() = default;
  AnalyticManager(const AnalyticManager&) = delete;
  AnalyticManager& operator=(const AnalyticManager&) = delete;

  /// Always "1.0.0".
  std::string pVersion() const { return "1.0.0"; }

  /// Chooses the system in use by its name, stored as it is (not checked against the registry);
  /// an empty name sends events to every registered system again.
  void SetAnalyticsSystemInUse(const std::string& analyticsSystemName);
  /// Stores the three log callbacks; each may be empty. Mirrored events go to `log`, the
  /// facade's own error messages to `logError`; nothing goes to `logWarning`.
  void SetLogCallbacks(LogCallback log, LogCallback logWarning, LogCallback logError);
  /// Whether every event is also written as text lines to the log callback.
  void EnableConsoleLog(bool enableConsoleLog);

  /// Registers `analyticsInterface` under `name`. Throws `AnalyticsRegistrationError` when the
  /// name is already registered (the earlier entry stays) or the system is null. The facade keeps
  /// the pointer until the system is removed; it never destroys a system.
  void AddAnalyticsSystem(const std::string& name, IAnalyticsInterface* analyticsInterface);
  /// Removes the entry of `name`; the second argument is not consulted. An unknown name changes
  /// nothing.
  void RemoveAnalyticsSystem(const std::string& name, IAnalyticsInterface* analyticsInterface);

  /// Logs an event to the systems (see the class comment) and mirrors it when mirroring is on.
  /// An exception from a system ends the event there: later systems and the mirror are skipped,
  /// and the exception reaches the caller.
  void LogEvent(const std::string& eventName);
  void LogEvent(const std::string& eventName, const std::string& parameterName,
                int32_t parameterValue);
  void LogEvent(const std::string& eventName, const std::string& parameterName,
                double parameterValue);
  void LogEvent(const std::string& eventName, const std::string& parameterName,
                int64_t parameterValue);
  /// The list form: one mirrored line per element.
  void LogEvent(const std::string& eventName, const std::vector<AnalyticsValue>& parameterValue);

  /// The availability check every `LogEvent` runs first: with no system registered, tells the
  /// error callback so, once: again only after a system was registered since (and the registry
  /// ran empty once more), or after `SetLogCallbacks` gave a new callback. It never stops the
  /// event.
  void CheckForAvailablenAnalyticsInterface();

  /// The system in use ("" when every system gets the events) and the registered names.
  const std::string& analyticsSystemInUse() const { return mAnalyticsSystemInUse; }
  std::vector<std::string> SystemNames() const;
  bool consoleLogEnabled() const { return mEnableConsoleLog; }

  /// The mirrored line of an event with one named value (the text the log callback receives).
  static std::string EventLine(const std::string& eventName);
  static std::string EventLine(const std::string& eventName, const std::string& parameterName,
                               const std::string& valueText);
  static std::string ListLine(const std::string& eventName, const AnalyticsValue& element);

  /// The messages given to the error callback.
  static constexpr const char* kNoInterfaceMessage =
      "No analytics interface found. Will only log to console if mEnableConsoleLog is true";
  static constexpr const char* kNotFoundMessage = "Did not find analytics Interface ";

 private:
  // Hands the event to the systems it is routed to; `send` calls one system.
  template <class Send>
  void Route(Send&& send);
  void Mirror(const std::string& line) const;

  static inline std::unique_ptr<AnalyticManager> mAnalyticsManager;

  bool mEnableConsoleLog = false;
  std::map<std::string, IAnalyticsInterface*> mAnalyticsInterface;
  // Bumped by every change of the registry, so routing notices a system that changed it.
  uint64_t registryVersion_ = 0;
  // The error callback was told that no system is registered; cleared when a system registers.
  bool noInterfaceReported_ = false;
  LogCallback mActionLog;
  LogCallback mActionLogWarning;
  LogCallback mActionLogError;
  std::string mAnalyticsSystemInUse;
};

}  // namespace Brindlewood::Analytics
