// The engine-wide screen size.
#include "engine/core/screen.h"

#include <algorithm>

namespace engine {

// Raises the version only when the clamped size really differs, so repeating a size leaves
// dependent caches valid.
void Screen::SetSize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  ++version_;
}

}  // namespace engine
