// The engine-wide screen size.
#include "engine/ui/screen.h"

#include <algorithm>

namespace engine {
namespace {
// Keeps one screen size for the whole process, with a counter that moves only when the size does.
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
uint64_t g_version = 1;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
uint64_t Screen::version() { return g_version; }

void Screen::SetSize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // Compared after clamping: asking for 0 by 0 at 1 by 1 changes nothing.
  if (width == g_width && height == g_height) return;
  g_width = width;
  g_height = height;
  ++g_version;
}

}  // namespace engine
