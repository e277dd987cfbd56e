// Layout rectangles of UI objects. A RectTransform on an object under a canvas places the object by
// anchors in its parent's rectangle, a pivot, an anchored position and a size delta. It keeps the
// object's Transform in step, so a UI object's world position is its pivot in screen pixels.
#pragma once

#include <cstdint>
#include <glm/mat2x2.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine::ui {

class Canvas;

/// An axis-aligned rectangle: corner (x, y) at the lower left, then width and height.
struct Rect {
  float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// Inclusive on every edge.
  bool Contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  bool operator==(const Rect&) const = default;
};

/// The layout rectangle of a UI object.
///
/// The rectangle is computed from the parent's rectangle: its size is (anchorMax - anchorMin) x the
/// parent's size + sizeDelta; its pivot sits at anchoredPosition from the point of the anchor box
/// that the pivot names. A root canvas's rectangle is the screen divided by the canvas scale, so
/// rectangle units below a canvas are reference-resolution units and the screen rectangle is in
/// pixels. Setters update this rectangle and every rectangle below it at once, writing the objects'
/// local positions; moving the Transform from outside (an animation, SetPosition) moves the
/// anchored position by the same amount.
///
/// Turns about the screen's normal (the z part of the local rotation) and local scales carry down
/// the hierarchy: a rectangle is its own units mapped to the screen by `screenMatrix()` about
/// `screenPivot()`. Drawing and pointer hits follow that mapping, so a turned or scaled object is
/// drawn and hit where it shows; the layout itself (anchors in the parent's rectangle) works in
/// the parent's own, unturned units.
class RectTransform : public Component {
 public:
  enum class Edge { Left, Right, Top, Bottom };
  enum class Axis { Horizontal, Vertical };

  RectTransform();
  RectTransform(const RectTransform& other);

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  /// The pivot's offset from its anchor reference point, in the parent's units.
  Vec2 anchoredPosition() const;
  /// The size beyond what the anchors give (the full size when both anchors coincide).
  Vec2 sizeDelta() const { return sizeDelta_; }

  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  void SetSizeDelta(Vec2 v);
  /// Anchors the rectangle to one edge of its parent, `inset` away from it, `size` wide (or high)
  /// along the edge's axis. The other axis is left as it is.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  /// Makes the rectangle `size` long along `axis` with the current anchors (changes sizeDelta
  /// only).
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  /// The rectangle in its own units, relative to the pivot (as the layout computed it).
  Rect rect() const;
  /// The screen-aligned bounds of the rectangle in screen pixels (the rectangle itself when
  /// nothing above it is turned).
  Rect screenRect() const;
  /// The pivot in screen pixels.
  Vec2 screenPivot() const;
  /// Screen pixels per unit of this rectangle, per axis (the lengths of screenMatrix's columns).
  Vec2 screenScale() const;
  /// The rectangle's turn on the screen in degrees, counter-clockwise (the sum of the turns
  /// above it and its own).
  float screenRotation() const;
  /// Maps a point of this rectangle's units (relative to the pivot) to screen pixels relative to
  /// the screen pivot: the parents' and its own turns and scales.
  glm::mat2 screenMatrix() const;
  /// The screen position of a point given in this rectangle's units, relative to the pivot.
  Vec2 LocalToScreen(Vec2 local) const;
  /// Whether the screen point lies on the (possibly turned) rectangle, edges included.
  bool ContainsScreenPoint(Vec2 screen) const;
  /// The RectTransform of the parent object, or nullptr for a root (a canvas, or a stray object).
  RectTransform* parentRect() const;

  /// Recomputes this rectangle and those below it now.
  void UpdateLayout();
  /// Lays out from the start, as the engine's editor step would.
  void Reset() override { UpdateLayout(); }
  void Awake() override { UpdateLayout(); }

  /// Bumped when something that every layout depends on changes (a canvas scaler setting).
  static void InvalidateAll();
  /// The counter InvalidateAll bumps (for other caches of layout facts, such as a graphic's
  /// canvas).
  static uint64_t layoutEpoch();

 private:
  struct Frame {
    Rect rect;
    Vec2 screenPivot{0.f};
    glm::mat2 screenMatrix{1.f};
  };
  const Frame& frame() const;
  bool Valid() const;
  void Compute() const;
  void Changed();
  void UpdateSubtree(GameObject& object);

  // Mutable: a root canvas's layout drives its own values.
  mutable Vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f};
  mutable Vec2 anchoredPosition_{0.f};
  mutable Vec2 sizeDelta_{100.f, 100.f};

  // Layout cache; runtime state.
  mutable Frame frame_;
  mutable Transform* tf_ = nullptr;  // this object's transform, which lives as long as it does
  mutable bool computed_ = false;
  mutable Vec2 writtenLocal_{0.f};
  mutable bool haveWritten_ = false;
  mutable uint64_t stamp_ = 0, epoch_ = 0, screenVersion_ = 0, parentVersion_ = 0, version_ = 1;
  mutable Ref<GameObject> parentObject_;
  mutable Ref<RectTransform> parentRect_;
  mutable bool parentLooked_ = false, hadParentRect_ = false;
  mutable uint64_t lookEpoch_ = 0;
};

/// The RectTransform of `object`, added when it has none. Null-safe.
RectTransform* EnsureRect(GameObject* object);

}  // namespace engine::ui
