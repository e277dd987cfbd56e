// Named shader properties of a material.
#include "engine/render/material.h"

namespace engine {

Material::Material(std::string name_, std::string shader_)
    : name(std::move(name_)), shader(std::move(shader_)) {}

// The maps compare with std::less<>, so the lookup takes the string_view as it is; a std::string
// key is built only when a property is set for the first time.
void Material::SetColor(std::string_view property, const Color& c) {
  auto it = colors_.find(property);
  if (it == colors_.end())
    colors_.emplace(std::string(property), c);
  else
    it->second = c;
  // Setting the value already held counts as a change too, since nothing is compared first.
  ++version_;
}

Color Material::GetColor(std::string_view property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color{1, 1, 1, 1} : it->second;
}

void Material::SetFloat(std::string_view property, float v) {
  auto it = floats_.find(property);
  if (it == floats_.end())
    floats_.emplace(std::string(property), v);
  else
    it->second = v;
  ++version_;
}

float Material::GetFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.f : it->second;
}

void Material::SetTexture(std::string_view property, TexturePtr texture) {
  auto it = textures_.find(property);
  if (it == textures_.end())
    textures_.emplace(std::string(property), std::move(texture));
  else
    it->second = std::move(texture);
  ++version_;
}

// A nullptr result has two causes: the property was never set, or it was set to nullptr.
// HasProperty tells them apart, as it looks for the key and not the value.
TexturePtr Material::GetTexture(std::string_view property) const {
  auto it = textures_.find(property);
  return it == textures_.end() ? nullptr : it->second;
}

bool Material::HasProperty(std::string_view property) const {
  return colors_.count(property) || floats_.count(property) || textures_.count(property);
}

// The maps are replaced, not merged: a property that only this material had is gone afterwards.
void Material::CopyPropertiesFrom(const Material& other) {
  if (&other == this) return;
  shader = other.shader;
  renderQueue = other.renderQueue;
  colors_ = other.colors_;
  floats_ = other.floats_;
  textures_ = other.textures_;
  // Steps this material's own count instead of taking the other's: at version 5, copying from a
  // material at version 2 gives 6, so a cache made at 5 still sees a change.
  ++version_;
}

}  // namespace engine
