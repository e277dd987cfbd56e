// Text forms of parameter values.
#include "analytics/analytics_value.h"

#include <charconv>
#include <cmath>

namespace Brindlewood::Analytics {

// Turns parameter values into text: a visitor picks the form by the kind held, and doubles go
// through DoubleToString, which settles nan and the infinities before formatting finite numbers.
std::string DoubleToString(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The shortest form needs at most 24 characters, as in -2.2250738585072014e-308; to_chars writes
  // no terminator, so result.ptr marks the end.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string AnalyticsValue::ToString() const {
  struct Visitor {
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(int32_t v) const { return std::to_string(v); }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return DoubleToString(v); }
    std::string operator()(const std::string& v) const { return v; }
  };
  return std::visit(Visitor{}, value_);
}

}  // namespace Brindlewood::Analytics
