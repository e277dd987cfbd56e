// Sprite pictures as textures: from their pixels, else from "<name>.png" in the resource folder.
#include "engine/desktop/detail/ui_sprite_textures.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/render/png_io.h"

namespace engine {

TexturePtr SpriteTextures::For(const ui::SpriteRef& sprite) {
  if (!sprite) return nullptr;
  auto it = entries_.find(sprite.get());
  if (it != entries_.end() && !it->second.sprite.expired()) return it->second.texture;
  Entry entry;
  entry.sprite = sprite;
  const int w = sprite->width, h = sprite->height;
  if (w > 0 && h > 0 && sprite->HasPixels()) {
    const std::vector<uint8_t>& pixels = sprite->Pixels();
    if (pixels.size() >= size_t(w) * size_t(h) * 4) {
      auto t = std::make_shared<Texture2D>(w, h);
      std::copy_n(pixels.begin(), size_t(w) * size_t(h) * 4, t->mutablePixels().begin());
      t->name = sprite->name;
      t->Apply();
      entry.texture = t;
    }
    // The texture holds its own copy now.
    sprite->ReleasePainted();
  } else if (!sprite->name.empty() && Engine::HasCurrent()) {
    // A picture known by name is a PNG file among the resources.
    const auto file = Engine::Current().resources().folder() / (sprite->name + ".png");
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
      const PngImage img = ReadPngFile(file);
      std::vector<uint8_t> rgba = BottomUpRgbaFromPng(img);
      if (!rgba.empty()) {
        auto t = std::make_shared<Texture2D>(img.width, img.height);
        t->mutablePixels() = std::move(rgba);
        t->name = sprite->name;
        t->Apply();
        entry.texture = t;
      }
    }
  }
  entries_[sprite.get()] = entry;
  return entry.texture;
}

}  // namespace engine
