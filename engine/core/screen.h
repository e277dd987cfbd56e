// The size of the screen in pixels, shared by the whole engine. The desktop backend sets it from
// its window; headless runs keep the default portrait phone size. UI layout and the game read it.
#pragma once

#include <cstdint>

namespace engine {

/// The engine-wide screen size in pixels (origin bottom left).
class Screen {
 public:
  /// Default size: a portrait phone screen.
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;

  static int width() { return width_; }
  static int height() { return height_; }
  /// Sets the size; values below 1 become 1. Layout follows at the next UI update or query.
  static void SetSize(int width, int height);
  /// Changes whenever the size changes (for caches that depend on it).
  static uint64_t version() { return version_; }

 private:
  static inline int width_ = kDefaultWidth;
  static inline int height_ = kDefaultHeight;
  static inline uint64_t version_ = 1;
};

}  // namespace engine
