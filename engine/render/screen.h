// The engine-wide screen: the size in pixels of what the game draws into. The desktop window sets
// it when it opens or resizes; headless runs keep the default (a portrait phone screen). Cameras
// derive their pixel rectangles from it.
#pragma once

namespace engine {

/// The size of the screen in pixels. Process-wide; read by cameras and the UI.
class Screen {
 public:
  /// The default size until a window or a test sets another: a 1080 x 1920 portrait phone.
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  static int width();
  static int height();
  /// Sets the size; values below 1 are taken as 1.
  static void SetSize(int width, int height);
  /// Back to the default size (tests use it to start clean).
  static void Reset() { SetSize(kDefaultWidth, kDefaultHeight); }
  /// Pixels per inch reported to the game (a phone's typical value).
  static float dpi() { return 440.f; }
};

}  // namespace engine
