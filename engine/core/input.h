// Input state for one frame: the pointer (primary mouse button or first touch), touches and keys.
// A platform backend or a headless script feeds events; the engine samples them once per frame.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class Key {
  Unknown,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Space,
  Escape,
  Enter,
  Backspace,
  Tab,
  Left,
  Right,
  Up,
  Down,
  Count
};
/// Parses "A", "a", "7", "Space", "Escape", ... ; nullopt when unknown.
std::optional<Key> ParseKey(std::string_view name);
std::string_view KeyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vec2 position{0.f};
  TouchPhase phase = TouchPhase::Began;
};

/// One input event as a backend or a script reports it, in screen pixels (origin bottom left).
/// The pointer events drive the primary pointer and touch 0; the touch events add further
/// fingers (id `finger`, above 0) to the touch list only, as a multi-touch screen reports them.
struct InputEvent {
  enum class Kind {
    PointerDown,
    PointerMove,
    PointerUp,
    KeyDown,
    KeyUp,
    TouchDown,
    TouchMove,
    TouchUp
  } kind;
  Vec2 position{0.f};
  Key key = Key::Unknown;
  int finger = 0;
};

/// Where the engine gets its events each frame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Appends the events that arrived since the last call.
  virtual void Poll(std::vector<InputEvent>& out) = 0;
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
