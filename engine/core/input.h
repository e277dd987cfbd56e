// Input state for one frame: the pointer (primary mouse button or first touch), touches and keys.
// A platform backend or a headless script feeds events; the engine samples them once per frame.
#pragma once

#include <array>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/input_event.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vec2 position{0.f};
  TouchPhase phase = TouchPhase::Began;
};

namespace detail {
struct InputFeed;
}

/// The sampled input of the current frame.
class Input {
 public:
  /// Primary pointer: went down this frame, is held, went up this frame, position.
  static bool GetMouseButtonDown(int button = 0);
  static bool GetMouseButton(int button = 0);
  static bool GetMouseButtonUp(int button = 0);
  static Vec2 mousePosition();
  static int touchCount();
  static Touch GetTouch(int index);
  static bool GetKeyDown(Key key);
  static bool GetKey(Key key);
  static bool GetKeyUp(Key key);

  bool pointerDown = false, pointerHeld = false, pointerUp = false;
  Vec2 pointerPosition{0.f};
  std::vector<Touch> touches;
  std::array<bool, static_cast<size_t>(Key::Count)> keyHeld{}, keyDown{}, keyUp{};

 private:
  // Fed by the engine's frame through detail::InputFeed.
  friend struct detail::InputFeed;
  void BeginFrame();
  void Apply(const InputEvent& e);

  Touch* FindTouch(int fingerId);
  bool pointerMovedThisFrame_ = false;
};

}  // namespace engine
