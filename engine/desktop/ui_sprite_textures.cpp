// Sprite pictures as textures: from their pixels, else from "<name>.png" in the resource folder.
// The textures keep no copy of the pixels once the GPU holds them.
#include "engine/desktop/detail/ui_sprite_textures.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/render/png_io.h"

namespace engine {
namespace {
// A texture that keeps no copy of the picture once the renderer has uploaded it.
TexturePtr Uploaded(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba) {
  auto t = std::make_shared<Texture2D>(w, h, Color32{255, 255, 255, 0});
  t->name = name;
  t->SetPixels(0, 0, w, h, rgba);
  t->Apply();
  return t;
}
}  // namespace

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
      entry.texture = Uploaded(sprite->name, w, h, pixels);
    }
    // The texture holds the pixels until the GPU has them.
    sprite->ReleasePainted();
  } else if (!sprite->name.empty() && Engine::HasCurrent()) {
    // A picture known by name is a PNG file among the resources.
    const auto file = Engine::Current().resources().folder() / (sprite->name + ".png");
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
      const PngImage img = ReadPngFile(file);
      const std::vector<uint8_t> rgba = BottomUpRgbaFromPng(img);
      if (!rgba.empty()) entry.texture = Uploaded(sprite->name, img.width, img.height, rgba);
    }
  }
  entries_[sprite.get()] = entry;
  return entry.texture;
}

}  // namespace engine
