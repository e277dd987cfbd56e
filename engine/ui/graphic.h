// Graphics: the UI components that draw something in a rectangle (images and texts). Every active,
// enabled graphic is known to the UI system, which finds the graphics under the pointer through
// their screen rectangles.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine::ui {

class Canvas;
class RectTransform;

/// A picture for images. `name` names the picture for the renderer (a file under the resources);
/// `rgba` may carry the pixels themselves (width x height, 4 bytes each, rows bottom to top), or
/// `paint` may make them when they are first drawn, so that a run that never shows the picture
/// (the headless driver, a screen not opened) never pays for it.
struct Sprite {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  /// Makes the pixels (width x height x 4 bytes) on first use; called on the main thread.
  std::function<std::vector<uint8_t>()> paint;

  /// The pixels: `rgba` when given, else what `paint` made (painted on the first call and kept
  /// until ReleasePainted). Empty for a picture known by name only.
  const std::vector<uint8_t>& Pixels() const;
  /// Whether Pixels has something to give without reading a file.
  bool HasPixels() const { return !rgba.empty() || bool(paint); }
  /// Drops painted pixels once the renderer holds its own copy (they are painted again if asked
  /// for); pixels given in `rgba` stay.
  void ReleasePainted() const;
  /// Bytes of painted pixels held now (none before the first paint and after ReleasePainted).
  size_t paintedBytes() const { return painted_.capacity(); }
  /// How many pictures were painted in this process (each call of a `paint`).
  static int paintCount();

 private:
  mutable std::vector<uint8_t> painted_;
  mutable bool isPainted_ = false;
};
using SpriteRef = std::shared_ptr<const Sprite>;
/// A picture known by name only.
SpriteRef MakeSprite(std::string name);

/// Base of everything drawn in a UI rectangle.
class Graphic : public Component {
 public:
  Graphic() = default;
  Graphic(const Graphic& other)
      : Component(other), color(other.color), raycastTarget(other.raycastTarget) {}
  ~Graphic() override;

  Color color;
  /// Whether the pointer can hit this graphic. A hit graphic that belongs to no widget (a panel's
  /// background) stops the press from reaching what lies below it.
  bool raycastTarget = true;

  void SetColor(const Color& c) { color = c; }

  /// The RectTransform of this object (nullptr when it has none).
  RectTransform* rectTransform() const;
  /// The nearest canvas at or above this object.
  Canvas* canvas() const;

  void Awake() override;
  void Reset() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class UISystem;
  void Unregister();
  // The canvas above and the canvas whose sorting order applies, cached until the transform moves
  // (re-parenting moves it) or canvases change.
  bool CachedCanvases(Canvas*& outCanvas, Canvas*& outOrderCanvas) const;
  int registryIndex_ = -1;
  mutable Ref<RectTransform> rect_;
  mutable Ref<Canvas> canvas_, orderCanvas_;
  mutable uint64_t canvasStamp_ = 0, canvasEpoch_ = 0;
};

/// A picture, a plain colour, or a partly filled picture (progress bars, countdown rings).
class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  Image() = default;
  Image(const Image&) = default;

  /// The picture; null draws the plain colour.
  SpriteRef sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  /// Where the fill starts: for Horizontal 0 = left, 1 = right; for Vertical 0 = bottom, 1 = top;
  /// for radial fills 0..3 = bottom, right, top, left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  /// How much of a Filled image shows, 0..1.
  float fillAmount() const { return fillAmount_; }
  /// Clamps to 0..1; a value that is not a number counts as 0.
  void SetFillAmount(float amount);

 private:
  float fillAmount_ = 1.f;
};

/// A border drawn around the graphic on the same object (texts mostly), as four shifted copies.
class Outline : public Component {
 public:
  Color effectColor{0.f, 0.f, 0.f, 0.5f};
  /// Offset of the copies in canvas units.
  Vec2 effectDistance{1.f, -1.f};
  /// Multiply the effect's alpha by the graphic's.
  bool useGraphicAlpha = true;
};

}  // namespace engine::ui
