// The interface of an analytics system: anything that takes named events, with no parameter, one
// named number or a list of values. Systems register with the facade under a name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analytics/analytics_value.h"

namespace Brindlewood::Analytics {

/// An analytics system. The facade only holds a pointer to it: whoever registers a system owns it
/// and must remove it from the facade before destroying it. A `LogEvent` may throw; the failure
/// reaches the code that logged the event.
class IAnalyticsInterface {
 public:
  virtual ~IAnalyticsInterface() = default;

  /// The system's name (the facade never reads it; it is for the system's own use).
  virtual std::string pName() const = 0;
  /// An event without parameters.
  virtual void LogEvent(const std::string& eventName) = 0;
  /// An event with one named 32-bit integer.
  virtual void LogEvent(const std::string& eventName, const std::string& parameterName,
                        int32_t parameterValue) = 0;
  /// An event with one named 64-bit floating value.
  virtual void LogEvent(const std::string& eventName, const std::string& parameterName,
                        double parameterValue) = 0;
  /// An event with one named 64-bit integer.
  virtual void LogEvent(const std::string& eventName, const std::string& parameterName,
                        int64_t parameterValue) = 0;
  /// An event with a list of values of any kind (possibly empty).
  virtual void LogEvent(const std::string& eventName,
                        const std::vector<AnalyticsValue>& parameterList) = 0;
};

}  // namespace Brindlewood::Analytics
