// The textures of the UI's pictures: a sprite's own pixels, or the PNG file of that name among
// the resources, made once per sprite and dropped with it. Internal to ui_draw.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

/// Sprite to texture, cached by sprite.
class SpriteTextures {
 public:
  /// The sprite's texture; nullptr (draw the plain colour) for none, or for a picture that has
  /// neither pixels nor a readable file.
  TexturePtr For(const ui::SpriteRef& sprite);

 private:
  struct Entry {
    std::weak_ptr<const ui::Sprite> sprite;
    TexturePtr texture;
  };
  std::unordered_map<const ui::Sprite*, Entry> entries_;
};

}  // namespace engine
