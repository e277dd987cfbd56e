// Sampling of pointer, touch and key events into per-frame state.
#include "engine/core/input.h"

#include "engine/core/engine.h"

namespace engine {
namespace {
// Folds a stream of input events into state that game code polls through static getters, which
// read the current engine's Input. BeginFrame has to run before a frame's events are applied, or
// it would wipe the down and up edges they set. Apply then updates edges, held flags and the touch
// list. The pointer doubles as touch 0, so pointer events change both the pointer fields and that
// touch.
Input& Current() { return Engine::Current().input(); }
}  // namespace

// Held flags are left alone, so a key kept down stays held across frames without new events.
void Input::BeginFrame() {
  pointerDown = pointerUp = false;
  pointerMovedThisFrame_ = false;
  keyDown.fill(false);
  keyUp.fill(false);
  // Ended touches go away; the others become stationary until they move.
  std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (auto& t : touches) t.phase = TouchPhase::Stationary;
}

void Input::Apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
      pointerDown = pointerHeld = true;
      pointerPosition = e.position;
      // The pointer is touch 0, at the head of the list; further fingers stay behind it.
      std::erase_if(touches, [](const Touch& t) { return t.fingerId == 0; });
      touches.insert(touches.begin(), Touch{0, e.position, TouchPhase::Began});
      break;
    case InputEvent::Kind::PointerMove:
      pointerPosition = e.position;
      if (Touch* t = FindTouch(0)) {
        t->position = e.position;
        // A touch that began this frame keeps Began even when it moves, so its start is not lost
        // to polling code.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      }
      break;
    case InputEvent::Kind::PointerUp:
      // A press and release within one frame leave pointerDown and pointerUp both set with
      // pointerHeld false, so a quick tap still shows.
      pointerUp = true;
      pointerHeld = false;
      pointerPosition = e.position;
      if (Touch* t = FindTouch(0)) {
        t->position = e.position;
        t->phase = TouchPhase::Ended;
      }
      break;
    case InputEvent::Kind::TouchDown:
      if (e.finger <= 0) break;  // finger 0 is the pointer's
      // A finger already listed, even one that ended this frame, restarts in its place, so no
      // finger id appears twice.
      if (Touch* t = FindTouch(e.finger))
        *t = Touch{e.finger, e.position, TouchPhase::Began};
      else
        touches.push_back(Touch{e.finger, e.position, TouchPhase::Began});
      break;
    case InputEvent::Kind::TouchMove:
      if (Touch* t = e.finger > 0 ? FindTouch(e.finger) : nullptr) {
        t->position = e.position;
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      }
      break;
    case InputEvent::Kind::TouchUp:
      if (Touch* t = e.finger > 0 ? FindTouch(e.finger) : nullptr) {
        t->position = e.position;
        t->phase = TouchPhase::Ended;
      }
      break;
    case InputEvent::Kind::KeyDown: {
      auto k = static_cast<size_t>(e.key);
      // A repeated down event for a held key raises no new edge.
      if (!keyHeld[k]) keyDown[k] = true;
      keyHeld[k] = true;
      break;
    }
    case InputEvent::Kind::KeyUp: {
      auto k = static_cast<size_t>(e.key);
      keyUp[k] = true;
      keyHeld[k] = false;
      break;
    }
  }
}

Touch* Input::FindTouch(int fingerId) {
  for (Touch& t : touches)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

bool Input::GetMouseButtonDown(int button) { return button == 0 && Current().pointerDown; }
bool Input::GetMouseButton(int button) { return button == 0 && Current().pointerHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && Current().pointerUp; }
Vec2 Input::mousePosition() { return Current().pointerPosition; }
int Input::touchCount() { return static_cast<int>(Current().touches.size()); }
Touch Input::GetTouch(int index) {
  auto& t = Current().touches;
  // An index out of range gives a default Touch, whose finger 0 and phase Began resemble a real
  // press; touchCount() tells them apart.
  if (index < 0 || index >= static_cast<int>(t.size())) return {};
  return t[static_cast<size_t>(index)];
}
bool Input::GetKeyDown(Key key) { return Current().keyDown[static_cast<size_t>(key)]; }
bool Input::GetKey(Key key) { return Current().keyHeld[static_cast<size_t>(key)]; }
bool Input::GetKeyUp(Key key) { return Current().keyUp[static_cast<size_t>(key)]; }

}  // namespace engine
