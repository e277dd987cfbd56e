// Canvases: the roots of UI layout and drawing. A canvas covers the screen; canvases draw over the
// 3D view in sorting order (higher on top) and take pointer presses in the same order. A canvas
// scaler on the same object maps a reference resolution to the screen.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::ui {

class RectTransform;

/// A screen-space overlay canvas. Its object needs a RectTransform (added by Reset and Awake).
class Canvas : public Component {
 public:
  Canvas();
  Canvas(const Canvas& other);
  ~Canvas() override;

  /// Draw and pointer order among canvases; higher is on top. Clamped to the signed 16-bit range.
  int sortingOrder = 0;
  /// A nested canvas with this set sorts by its own order instead of its root canvas's.
  bool overrideSorting = false;
  /// Whether the graphics of this canvas take pointer presses (off for display-only canvases).
  bool receivesPointer = true;

  /// Screen pixels per canvas unit: the scaler's factor on this object, else 1.
  float scaleFactor() const;
  /// Whether no canvas lies above this one.
  bool isRootCanvas() const;
  /// The outermost canvas above (or this one).
  Canvas* rootCanvas() const;
  /// The order this canvas sorts by: its own for a root or overriding canvas, else its parent's.
  int effectiveSortingOrder() const;

  void Awake() override;
  void Reset() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

/// Scales a canvas: a constant factor, or a reference resolution mapped to the screen.
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  CanvasScaler() = default;
  CanvasScaler(const CanvasScaler&) = default;

  ScaleMode uiScaleMode() const { return mode_; }
  void SetUiScaleMode(ScaleMode mode);
  /// The factor of ConstantPixelSize.
  float scaleFactor() const { return constantFactor_; }
  void SetScaleFactor(float factor);
  Vec2 referenceResolution() const { return reference_; }
  void SetReferenceResolution(Vec2 resolution);
  /// How ScaleWithScreenSize fits the reference resolution to the screen.
  enum class ScreenMatch {
    /// Blend the width and height factors by `matchWidthOrHeight`.
    MatchWidthOrHeight,
    /// The smaller factor: the whole reference rectangle is on screen whatever the window's
    /// shape (a wide window gets room at the sides, a tall one above and below).
    Expand,
  };
  ScreenMatch screenMatch() const { return screenMatch_; }
  void SetScreenMatch(ScreenMatch match);
  /// 0 matches the width, 1 the height, between blends them (in log space).
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float match);

  /// Screen pixels per canvas unit on a screen of this size.
  float ComputeScale(float screenWidth, float screenHeight) const;

 private:
  ScaleMode mode_ = ScaleMode::ConstantPixelSize;
  float constantFactor_ = 1.f;
  Vec2 reference_{800.f, 600.f};
  float match_ = 0.f;
  ScreenMatch screenMatch_ = ScreenMatch::MatchWidthOrHeight;
};

}  // namespace engine::ui
