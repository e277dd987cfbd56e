// Pointer routing. After input is sampled each frame, the UI system finds what the pointer pressed:
// the topmost interactable widget of the topmost canvas, or, when the pointer is over no UI, the
// scene object that a ray from the main camera hits. It tells the UI and the game who took the
// press.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_event.h"

namespace engine::ui {

class Canvas;
class Graphic;

/// What a ray from the camera through a screen point hit.
struct WorldHit {
  GameObject* object = nullptr;
  Vec3 point{0.f};
};
/// Casts a ray into the scene through a screen point; nullopt when it hits nothing.
using WorldPicker = std::function<std::optional<WorldHit>(Vec2 screenPoint)>;

/// The UI's frame work: pointer routing, and keeping canvases laid out for the screen size.
///
/// Press: the raycast-target graphics under the pointer are taken topmost first (higher canvas
/// sorting order, then later in the hierarchy: children over parents, later siblings over earlier
/// ones). Each hit graphic belongs to the nearest object at or above it that has a widget (button,
/// toggle, slider) or a component whose TakesPointer() is true. The first hit whose widget takes
/// presses gets the press; a non-interactable or disabled widget is passed over; a hit graphic with
/// no widget above it (a panel background) stops the search, and nothing gets the press.
/// Release: a click when the pointer is released over the same widget that took the press.
/// When the pointer is over no UI graphic at all, the press goes to the game: the world picker's
/// hit object (or its nearest ancestor) gets OnPointerDown, and OnPointerClick when the release
/// hits it again.
class UISystem : public System {
 public:
  /// The current engine's UI system, created on first use.
  static UISystem& Get();

  void RouteInput() override;
  /// Lays canvases out for the current screen before anything is laid out for drawing.
  void PrepareDraw() override;
  void SceneUnloaded() override;
  int order() const override { return -100; }

  /// Whether the pointer is over a raycast-target graphic of a canvas that takes the pointer.
  bool IsOverUI(Vec2 screenPoint);
  /// Whether this frame's press landed on the UI (so the game should ignore it).
  bool pressTakenByUI() const { return pressTakenByUI_; }
  /// Whether the press that is held (or was last released) began over the UI.
  bool pressStartedOnUI() const { return pressStartedOnUI_; }
  /// The object that took the held press, or nullptr.
  GameObject* pressedObject() const { return pressedUI_ ? pressedUI_.get() : pressedWorld_.get(); }

  /// The object that would take a press at this point (nullptr when none would).
  GameObject* TargetAt(Vec2 screenPoint);
  /// Every raycast-target graphic under the point, topmost first.
  const std::vector<Graphic*>& GraphicsAt(Vec2 screenPoint);

  /// Sets the ray cast used for presses outside the UI (engine/pick/world_pick.h has the camera
  /// ray); without one (the default) presses outside the UI reach no scene object.
  void SetWorldPicker(WorldPicker picker) { picker_ = std::move(picker); }

  /// Every active, enabled graphic, in no particular order.
  const std::vector<Graphic*>& graphics() const { return graphics_; }
  /// Every active, enabled canvas, in no particular order.
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  /// Active, enabled root canvases in draw order (lowest sorting order first).
  std::vector<Canvas*> CanvasesInDrawOrder() const;
  /// The active, enabled graphics of every canvas in draw order (what is drawn last is on top).
  void GraphicsInDrawOrder(std::vector<Graphic*>& out) const;

  void Register(Graphic* g);
  void Unregister(Graphic* g);
  void Register(Canvas* c);
  void Unregister(Canvas* c);

 private:
  struct Target {
    bool overUI = false;
    GameObject* handler = nullptr;
  };
  Target FindTarget(Vec2 p);
  void Press(Vec2 p);
  void Drag(Vec2 p);
  void Release(Vec2 p);

  std::vector<Graphic*> graphics_;
  std::vector<Canvas*> canvases_;
  std::vector<Graphic*> hits_;
  struct Keyed {
    Graphic* graphic;
    int order;
    size_t pathBegin, pathEnd;
  };
  std::vector<Keyed> keyed_;
  std::vector<int> pathBuffer_, path_;
  WorldPicker picker_;
  Ref<GameObject> pressedUI_, pressedWorld_;
  Vec2 pressPosition_{0.f};
  bool pressTakenByUI_ = false, pressStartedOnUI_ = false;
  uint64_t laidOutScreen_ = 0;
};

/// Whether the pointer is over the UI right now (false without an engine).
bool PointerOverUI();
/// Whether this frame's press was taken by the UI (the game ignores such a press).
bool PressTakenByUI();
/// Whether the held (or last) press began over the UI.
bool PressStartedOnUI();

/// Whether the first object up from `object` (itself included) that takes the pointer does so right
/// now; used by routing and by tests.
bool TakesPointerNow(GameObject* object);
/// Whether draw order puts `a` before `b` (pre-order: parents before children, then siblings in
/// order, roots in the engine's order).
bool DrawnBefore(const GameObject* a, const GameObject* b);

}  // namespace engine::ui
