// The process-wide screen size.
#include "engine/render/screen.h"

#include <algorithm>

namespace engine {
namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
void Screen::SetSize(int width, int height) {
  // A size below 1 is raised to 1, so SetSize(0, -5) stores 1 x 1 and dividing by either side
  // stays defined.
  g_width = std::max(1, width);
  g_height = std::max(1, height);
}

}  // namespace engine
