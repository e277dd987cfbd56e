// Colour schemes of the game scene: `colorSchemen` keeps the scene's scheme materials grouped by
// element and gives a material the colours of another, at once or blended by the level's
// progress; `TextureChanger` puts a texture into a material when the scene starts.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"

namespace game {

/// The scheme materials of the scene. The lists are scene data; nothing here picks a scheme.
class colorSchemen : public engine::Component {
 public:
  /// The colour properties a scheme carries, in the order they are copied.
  static constexpr const char* kColorProperties[3] = {"_ColorMain", "_MidColor", "_SpecColor"};

  engine::MaterialPtr mcRef;
  std::vector<engine::MaterialPtr> mcC;
  engine::MaterialPtr platformRef;
  std::vector<engine::MaterialPtr> platform;
  engine::MaterialPtr baseCylinderRef;
  std::vector<engine::MaterialPtr> baseCylinder;
  engine::MaterialPtr badassRef;
  std::vector<engine::MaterialPtr> badass;
  engine::MaterialPtr trailRef;
  std::vector<engine::MaterialPtr> trail;
  engine::MaterialPtr backgroundRef;
  std::vector<engine::MaterialPtr> background;
  std::vector<engine::MaterialPtr> background2;
  engine::MaterialPtr trailGlobal;
  engine::Ref<engine::SpriteRenderer> spot;

  /// Copies the three colour properties of `mat` into `matRef`. Missing materials do nothing.
  void SwitchColors(const engine::MaterialPtr& matRef, const engine::MaterialPtr& mat);
  /// Gives `matRef` the blend of `mat` and `matTo` at the level's eased progress:
  /// e = sin(p x pi / 2) clamped to [0, 1], where p is the ball's next platform index over the
  /// last platform index of the column.
  void SwitchColorsLerped(const engine::MaterialPtr& matRef, const engine::MaterialPtr& mat,
                          const engine::MaterialPtr& matTo);

  /// The eased blend factor for a progress p.
  static float EasedProgress(float p);
  /// The level's progress: the ball's `currentPlayformId` over (the column's platform count - 1);
  /// 0 when the ball or column is missing or the column has fewer than two platforms.
  static float LevelProgress();

  void Start() override {}
  void Update() override {}
};

/// Puts `texturte` into the "_Texture" property of `mat` before the first frame.
class TextureChanger : public engine::Component {
 public:
  engine::TexturePtr texturte;
  engine::MaterialPtr mat;

  void Start() override;
};

}  // namespace game
