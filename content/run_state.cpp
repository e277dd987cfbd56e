// The run's part of the headless state report.
#include <nlohmann/json.hpp>

#include "content/content.h"

namespace content {
void RunState(nlohmann::json&) {}
}  // namespace content
