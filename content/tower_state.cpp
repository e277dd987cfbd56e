// The tower's part of the headless state report.
#include <nlohmann/json.hpp>

#include "content/content.h"

namespace content {
void TowerState(nlohmann::json&) {}
}  // namespace content
