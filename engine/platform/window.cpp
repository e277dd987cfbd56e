// The null window: a size and a clock, nothing else.
#include "engine/platform/window.h"

#include <chrono>
#include <thread>

namespace engine {

bool NullWindow::Open(const WindowConfig& config) {
  width_ = config.width;
  height_ = config.height;
  return true;
}

double NullWindow::Now() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void NullWindow::Sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace engine
