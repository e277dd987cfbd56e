// Input as a platform reports it: keys, pointer, touch and key events in screen pixels, and the
// source the engine polls for them once per frame (a window, a script, a test).
#pragma once

#include <glm/vec2.hpp>
#include <optional>
#include <string_view>
#include <vector>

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
  glm::vec2 position{0.f};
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

}  // namespace engine
