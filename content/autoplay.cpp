// The autoplay bot of the headless driver.
#include "content/content.h"
#include "engine/core/input.h"

namespace content {
std::unique_ptr<engine::InputSource> MakeAutoplay(const std::string&) { return nullptr; }
}  // namespace content
