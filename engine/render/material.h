// Materials: a shader name plus named colour, float and texture properties ("_Color",
// "_ColorMain", "_MainTex", ...). A material is shared (std::shared_ptr) by every renderer that
// uses it, so a change shows on all of them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

/// A set of named shader properties. Property names are free-form; a property exists once it
/// has been set. Reading an absent colour gives opaque white, an absent float 0 and an absent
/// texture nullptr, the values a shader starts from.
class Material {
 public:
  explicit Material(std::string name = "Material", std::string shader = "Standard");
  /// A copy with the same shader and properties (and its own identity).
  Material(const Material& other) = default;
  Material& operator=(const Material& other) = default;

  std::string name;
  /// The shader the renderer draws with; the desktop renderer knows "Standard", "Unlit",
  /// "Gradient" (uses "_ColorMain", "_MidColor", "_SpecColor") and "Particle".
  /// Set it (and `renderQueue`) when making the material: the renderer reads both again only
  /// when a property changes (`version`), or through CopyPropertiesFrom.
  std::string shader;
  /// Draw order hint: lower queues draw first; 3000 and above are drawn blended, back to front.
  int renderQueue = 2000;

  void SetColor(std::string_view property, const Color& c);
  Color GetColor(std::string_view property) const;
  void SetFloat(std::string_view property, float v);
  float GetFloat(std::string_view property) const;
  void SetTexture(std::string_view property, TexturePtr texture);
  TexturePtr GetTexture(std::string_view property) const;
  /// Whether a colour, float or texture property of that name has been set.
  bool HasProperty(std::string_view property) const;

  /// "_Color", the main colour.
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  /// "_MainTex", the main texture.
  TexturePtr mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(TexturePtr t) { SetTexture("_MainTex", std::move(t)); }

  /// Copies every property of `other` (not the name) into this material.
  void CopyPropertiesFrom(const Material& other);

  /// All properties, for the renderer.
  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, TexturePtr, std::less<>>& textures() const { return textures_; }
  /// Bumped on every change, so a renderer can cache what it derived from the properties.
  uint64_t version() const { return version_; }

 private:
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, TexturePtr, std::less<>> textures_;
  uint64_t version_ = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

/// A new shared material.
inline MaterialPtr MakeMaterial(std::string name = "Material", std::string shader = "Standard") {
  return std::make_shared<Material>(std::move(name), std::move(shader));
}

}  // namespace engine
