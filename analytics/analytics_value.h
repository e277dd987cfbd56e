// One value of an event's parameter list: a flag, a whole number, a floating number or a text.
// Analytics systems receive the values as they are; the facade's console mirror prints them.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace Brindlewood::Analytics {

/// A parameter value of any of the kinds an event may carry. Implicit from the usual literals, so
/// a list reads `{3, 0.5, "coins"}`.
class AnalyticsValue {
 public:
  using Storage = std::variant<bool, int32_t, int64_t, double, std::string>;

  AnalyticsValue(bool v) : value_(v) {}
  AnalyticsValue(int32_t v) : value_(v) {}
  AnalyticsValue(int64_t v) : value_(v) {}
  AnalyticsValue(double v) : value_(v) {}
  AnalyticsValue(float v) : value_(static_cast<double>(v)) {}
  AnalyticsValue(std::string v) : value_(std::move(v)) {}
  AnalyticsValue(const char* v) : value_(std::string(v ? v : "")) {}

  const Storage& value() const { return value_; }

  /// The ordinary text form: "true"/"false", plain decimal integers, the shortest text that reads
  /// back as the same double ("0.5", "1e+20", "nan", "inf"), texts as they are.
  std::string ToString() const;

  bool operator==(const AnalyticsValue&) const = default;

 private:
  Storage value_;
};

/// The shortest text that reads back as `value`; shared by the mirror lines and by systems.
std::string DoubleToString(double value);

}  // namespace Brindlewood::Analytics
