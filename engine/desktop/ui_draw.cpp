// UI model to quads. Root canvases draw in sorting order (ties in hierarchy order); inside a
// canvas, objects draw depth-first in child order, so children cover their parents. Images are
// plain colours, pictures, or partly filled pictures (horizontal, vertical, radial); texts are
// glyph quads from the atlas, with their outline copies first. Widgets tint their graphics while
// pressed and dim them while disabled.
#include "engine/desktop/ui_draw.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/host_cover.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/png_io.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// The glyph atlas starts small (most screens show few distinct glyphs: a play screen's fit in a
// few rows of 256) and doubles when full.
constexpr int kAtlasStart = 256;
constexpr int kAtlasMax = 2048;
constexpr Color kPressedTint{0.78f, 0.78f, 0.78f, 1.f};
constexpr Color kDisabledTint{0.72f, 0.72f, 0.72f, 0.5f};
// The host cover's panel: opaque, so nothing of the paused game shows through it.
constexpr Color kCoverPanel{0.08f, 0.09f, 0.12f, 1.f};
constexpr Color kCoverText{0.95f, 0.95f, 0.97f, 1.f};
constexpr Color kCoverNote{0.62f, 0.65f, 0.72f, 1.f};
constexpr Color kCoverButton{0.88f, 0.89f, 0.92f, 1.f};
constexpr Color kCoverCross{0.10f, 0.11f, 0.14f, 1.f};

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

struct GlyphKey {
  char32_t c;
  int size;
  bool bold;
  bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    return std::hash<uint64_t>()((uint64_t(k.c) << 20) ^ (uint64_t(k.size) << 1) ^ k.bold);
  }
};
struct AtlasGlyph {
  int x = 0, y = 0, w = 0, h = 0;  // in the atlas, y from the top
  int left = 0, top = 0;
};

}  // namespace

struct UiDrawer::Impl {
  std::shared_ptr<Texture2D> atlas;
  int atlasSize = kAtlasStart;  // the atlas's current side
  std::unordered_map<GlyphKey, AtlasGlyph, GlyphKeyHash> glyphs;
  int shelfX = 1, shelfY = 1, shelfH = 0;
  bool atlasFull = false;
  bool atlasDirty = false;
  struct SpriteTexture {
    std::weak_ptr<const ui::Sprite> sprite;
    TexturePtr texture;  // null: draw the plain colour
  };
  std::unordered_map<const ui::Sprite*, SpriteTexture> sprites;
  // Faces for characters the UI font lacks (symbols on icon buttons), found through fontconfig;
  // a character no installed face covers is left out rather than drawn as a box.
  std::unordered_map<char32_t, ui::Font*> fallbackFor;
  std::unordered_map<std::string, std::unique_ptr<ui::Font>> fallbackFaces;
  std::vector<ui::Canvas*> canvases;
  UiDrawList* list = nullptr;
  ui::GlyphBitmap bitmap;
  // The turn of the object being drawn: vertices are turned by it about its screen pivot.
  bool turned = false;
  float turnCos = 1.f, turnSin = 0.f;
  Vec2 turnPivot{0.f};

  void ResetAtlas() {
    if (!atlas) atlas = std::make_shared<Texture2D>(atlasSize, atlasSize);
    if (atlas->width() != atlasSize) atlas->Reinitialize(atlasSize, atlasSize);
    atlas->name = "UI glyph atlas";
    auto& px = atlas->mutablePixels();
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255, px[i + 3] = 0;
    // One opaque pixel in the corner stands in for plain-colour quads that share the atlas.
    SetAlpha(0, 0, 255);
    glyphs.clear();
    shelfX = 2, shelfY = 2, shelfH = 0;
    atlasFull = false;
    atlasDirty = true;
  }
  void SetAlpha(int x, int yTop, uint8_t a) {
    // The texture keeps rows bottom first; glyph rows come top first.
    int y = atlasSize - 1 - yTop;
    atlas->mutablePixels()[(size_t(y) * atlasSize + size_t(x)) * 4 + 3] = a;
  }

  ui::Font* FontFor(ui::Font* main, char32_t c) {
    if (!main || main->HasGlyph(c) || c < 0x20) return main;
    auto found = fallbackFor.find(c);
    if (found != fallbackFor.end()) return found->second;
    ui::Font* face = nullptr;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* file = nullptr;
      FcCharSet* covered = nullptr;
      int index = 0;
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
          FcPatternGetCharSet(match, FC_CHARSET, 0, &covered) == FcResultMatch &&
          FcCharSetHasChar(covered, c)) {
        std::string path = reinterpret_cast<const char*>(file);
        auto& slot = fallbackFaces[path + "#" + std::to_string(index)];
        if (!slot) slot = ui::Font::Open({path, index});
        if (slot && slot->HasGlyph(c)) face = slot.get();
      }
      FcPatternDestroy(match);
    }
    FcCharSetDestroy(set);
    FcPatternDestroy(pattern);
    return fallbackFor[c] = face;
  }

  const AtlasGlyph* Glyph(ui::Font* main, char32_t c, int size, bool bold) {
    GlyphKey key{c, size, bold};
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return &it->second;
    ui::Font* font = FontFor(main, c);
    AtlasGlyph g;
    if (font && font->Rasterize(c, size, bold, bitmap) && bitmap.width > 0 && bitmap.height > 0) {
      if (shelfX + bitmap.width + 1 > atlasSize) {
        shelfX = 2;
        shelfY += shelfH + 1;
        shelfH = 0;
      }
      if (shelfY + bitmap.height + 1 > atlasSize || bitmap.width + 2 > atlasSize) {
        atlasFull = true;
        return nullptr;
      }
      g = {shelfX, shelfY, bitmap.width, bitmap.height, bitmap.left, bitmap.top};
      for (int row = 0; row < bitmap.height; ++row)
        for (int col = 0; col < bitmap.width; ++col)
          SetAlpha(shelfX + col, shelfY + row, bitmap.coverage[size_t(row) * bitmap.width + col]);
      shelfX += bitmap.width + 1;
      shelfH = std::max(shelfH, bitmap.height);
      atlasDirty = true;
    }
    return &(glyphs[key] = g);
  }

  TexturePtr SpriteTextureFor(const ui::SpriteRef& sprite) {
    if (!sprite) return nullptr;
    auto it = sprites.find(sprite.get());
    if (it != sprites.end() && !it->second.sprite.expired()) return it->second.texture;
    SpriteTexture st;
    st.sprite = sprite;
    int w = sprite->width, h = sprite->height;
    if (w > 0 && h > 0 && sprite->rgba.size() >= size_t(w) * size_t(h) * 4) {
      auto t = std::make_shared<Texture2D>(w, h);
      std::copy_n(sprite->rgba.begin(), size_t(w) * size_t(h) * 4, t->mutablePixels().begin());
      t->name = sprite->name;
      t->Apply();
      st.texture = t;
    } else if (!sprite->name.empty() && Engine::HasCurrent()) {
      // A picture known by name is a PNG file among the resources.
      auto file = Engine::Current().resources().folder() / (sprite->name + ".png");
      std::error_code ec;
      if (std::filesystem::exists(file, ec)) {
        PngImage img = ReadPngFile(file);
        if (!img.empty()) {
          auto t = std::make_shared<Texture2D>(img.width, img.height);
          auto& px = t->mutablePixels();
          for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
              const uint8_t* s = &img.pixels[(size_t(y) * img.width + x) * img.channels];
              uint8_t* d = &px[(size_t(img.height - 1 - y) * img.width + x) * 4];
              d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = img.channels == 4 ? s[3] : 255;
            }
          t->name = sprite->name;
          t->Apply();
          st.texture = t;
        }
      }
    }
    sprites[sprite.get()] = st;
    return st.texture;
  }

  // ----- Emitting quads -----
  void Begin(const TexturePtr& texture) {
    auto& b = list->batches;
    if (b.empty() || b.back().texture != texture) {
      UiBatch batch;
      batch.texture = texture;
      batch.first = int(list->vertices.size());
      b.push_back(batch);
    }
  }
  void Vertex(float x, float y, float u, float v, const Color& c) {
    if (turned) {
      const float dx = x - turnPivot.x, dy = y - turnPivot.y;
      x = turnPivot.x + turnCos * dx - turnSin * dy;
      y = turnPivot.y + turnSin * dx + turnCos * dy;
    }
    list->vertices.push_back({x, y, 0.f, u, v, c.r, c.g, c.b, c.a});
    ++list->batches.back().count;
  }
  void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
            const Color& c) {
    Vertex(x0, y0, u0, v0, c), Vertex(x1, y0, u1, v0, c), Vertex(x1, y1, u1, v1, c);
    Vertex(x0, y0, u0, v0, c), Vertex(x1, y1, u1, v1, c), Vertex(x0, y1, u0, v1, c);
  }

  // The look of a graphic that shows a widget's state.
  static Color StateTint(const ui::Graphic& g) {
    Color tint{1, 1, 1, 1};
    if (auto* sel = g.gameObject().GetComponentInParent<ui::Selectable>()) {
      if (!sel->IsInteractable() && sel->enabled())
        tint = kDisabledTint;
      else if (sel->isPressed() &&
               (sel->targetGraphic.get() == &g || &sel->gameObject() == &g.gameObject()))
        tint = kPressedTint;
    }
    return tint;
  }

  void DrawImage(const ui::Image& image, const ui::Rect& r) {
    Color c = Mul(image.color, StateTint(image));
    if (c.a <= 0.f || r.width <= 0 || r.height <= 0) return;
    TexturePtr tex = SpriteTextureFor(image.sprite);
    float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    if (image.preserveAspect && image.sprite && image.sprite->width > 0 &&
        image.sprite->height > 0) {
      float aspect = float(image.sprite->width) / float(image.sprite->height);
      if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        x0 = r.x + (r.width - w) * 0.5f, x1 = x0 + w;
      } else {
        float h = r.width / aspect;
        y0 = r.y + (r.height - h) * 0.5f, y1 = y0 + h;
      }
    }
    if (!tex) {
      // Plain colour: the atlas's opaque corner pixel keeps these quads in the glyph batches.
      Begin(atlas);
      float u = 0.5f / atlasSize, v = 1.f - 0.5f / atlasSize;
      Filled(image, x0, y0, x1, y1, c, u, v, true);
      return;
    }
    Begin(tex);
    Filled(image, x0, y0, x1, y1, c, 0, 0, false);
  }

  // Emits the (possibly partly filled) rectangle with uvs 0..1, or one fixed uv for plain colour.
  void Filled(const ui::Image& image, float x0, float y0, float x1, float y1, const Color& c,
              float fixedU, float fixedV, bool fixedUv) {
    auto uvOf = [&](float x, float y, float& u, float& v) {
      if (fixedUv)
        u = fixedU, v = fixedV;
      else
        u = (x - x0) / (x1 - x0), v = (y - y0) / (y1 - y0);
    };
    float fill = image.type == ui::Image::Type::Filled ? image.fillAmount() : 1.f;
    if (fill <= 0.f) return;
    auto rect = [&](float a0, float b0, float a1, float b1) {
      float u0, v0, u1, v1;
      uvOf(a0, b0, u0, v0);
      uvOf(a1, b1, u1, v1);
      Quad(a0, b0, a1, b1, u0, v0, u1, v1, c);
    };
    if (fill >= 1.f) return rect(x0, y0, x1, y1);
    using FM = ui::Image::FillMethod;
    if (image.fillMethod == FM::Horizontal) {
      float w = (x1 - x0) * fill;
      return image.fillOrigin == 1 ? rect(x1 - w, y0, x1, y1) : rect(x0, y0, x0 + w, y1);
    }
    if (image.fillMethod == FM::Vertical) {
      float h = (y1 - y0) * fill;
      return image.fillOrigin == 1 ? rect(x0, y1 - h, x1, y1) : rect(x0, y0, x1, y0 + h);
    }
    // Radial fills: a fan from the centre (360), the middle of the origin edge (180) or the
    // origin corner (90), sweeping `fill` of the full angle, clipped to the rectangle.
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, sweep = 2.f * std::numbers::pi_v<float>;
    float start = 0.f;  // angle of the start direction, counter-clockwise from +x
    const int origin = std::clamp(image.fillOrigin, 0, 3);
    if (image.fillMethod == FM::Radial360) {
      const float starts[4] = {-0.5f, 0.f, 0.5f, 1.f};  // bottom, right, top, left (x pi)
      start = starts[origin] * std::numbers::pi_v<float>;
    } else if (image.fillMethod == FM::Radial180) {
      sweep = std::numbers::pi_v<float>;
      const float ex[4] = {cx, x1, cx, x0}, ey[4] = {y0, cy, y1, cy};
      cx = ex[origin], cy = ey[origin];
      const float starts[4] = {0.f, 0.5f, 1.f, 1.5f};
      start = starts[origin] * std::numbers::pi_v<float> + (image.fillClockwise ? sweep : 0.f);
    } else {
      sweep = std::numbers::pi_v<float> * 0.5f;
      const float ex[4] = {x0, x0, x1, x1}, ey[4] = {y0, y1, y1, y0};
      cx = ex[origin], cy = ey[origin];
      const float starts[4] = {0.f, 1.5f, 1.f, 0.5f};
      start = starts[origin] * std::numbers::pi_v<float> + (image.fillClockwise ? sweep : 0.f);
    }
    const float dir = image.fillClockwise ? -1.f : 1.f;
    const int steps = std::max(4, int(64.f * fill * sweep / (2.f * std::numbers::pi_v<float>)));
    auto edgePoint = [&](float a, float& px, float& py) {
      float dx = std::cos(a), dy = std::sin(a);
      float tx = std::abs(dx) > 1e-6f ? ((dx > 0 ? x1 : x0) - cx) / dx : 1e9f;
      float ty = std::abs(dy) > 1e-6f ? ((dy > 0 ? y1 : y0) - cy) / dy : 1e9f;
      float t = std::max(0.f, std::min(tx, ty));
      px = cx + dx * t, py = cy + dy * t;
    };
    float cu, cv;
    uvOf(cx, cy, cu, cv);
    float px, py, pu, pv;
    edgePoint(start, px, py);
    uvOf(px, py, pu, pv);
    for (int i = 1; i <= steps; ++i) {
      float a = start + dir * sweep * fill * float(i) / float(steps);
      float qx, qy, qu, qv;
      edgePoint(a, qx, qy);
      uvOf(qx, qy, qu, qv);
      Vertex(cx, cy, cu, cv, c), Vertex(px, py, pu, pv, c), Vertex(qx, qy, qu, qv, c);
      px = qx, py = qy, pu = qu, pv = qv;
    }
  }

  void DrawText(const ui::Text& text, const ui::RectTransform& rt) {
    if (text.text.empty()) return;
    Color c = Mul(text.color, StateTint(text));
    if (c.a <= 0.f) return;
    ui::Font* font = ui::Font::Default();
    if (!font) return;
    ui::Rect r = Upright(rt);
    Vec2 scale = rt.screenScale();
    const int pixelSize = std::max(1, int(std::lround(float(text.fontSize) * scale.y)));
    const bool bold = text.bold();
    auto lines = text.Layout();
    auto emit = [&](const Color& col, Vec2 offset) {
      Begin(atlas);
      for (const auto& line : lines) {
        float pen = line.x;
        const float baseline = r.y + line.baseline * scale.y + offset.y;
        for (char32_t ch : line.chars) {
          const AtlasGlyph* g = Glyph(font, ch, pixelSize, bold);
          if (g && g->w > 0) {
            float gx = std::round(r.x + pen * scale.x + offset.x) + float(g->left);
            float gy = std::round(baseline) + float(g->top);
            float u0 = float(g->x) / atlasSize, u1 = float(g->x + g->w) / atlasSize;
            float v1 = 1.f - float(g->y) / atlasSize, v0 = 1.f - float(g->y + g->h) / atlasSize;
            Quad(gx, gy - float(g->h), gx + float(g->w), gy, u0, v0, u1, v1, col);
            ++list->glyphs;
          }
          pen += font->Advance(ch, text.fontSize, bold);
        }
      }
    };
    if (auto* outline = text.gameObject().GetComponent<ui::Outline>();
        outline && outline->enabled()) {
      Color oc = outline->effectColor;
      if (outline->useGraphicAlpha) oc.a *= c.a;
      Vec2 d = outline->effectDistance * scale;
      for (Vec2 o : {Vec2(d.x, d.y), Vec2(-d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, -d.y)})
        emit(oc, o);
    }
    emit(c, {0, 0});
  }

  // A plain-colour rectangle (the atlas's opaque corner pixel), turned like any other vertex.
  void Plain(float x0, float y0, float x1, float y1, const Color& c) {
    Begin(atlas);
    const float u = 0.5f / atlasSize, v = 1.f - 0.5f / atlasSize;
    Quad(x0, y0, x1, y1, u, v, u, v, c);
  }

  // One line of text centred on `centreX` with its baseline at `baseline` (screen pixels).
  void Label(const std::string& text, float centreX, float baseline, int pixelSize,
             const Color& c) {
    ui::Font* font = ui::Font::Default();
    if (!font || text.empty()) return;
    const std::u32string chars = ui::DecodeUtf8(text);
    float width = 0.f;
    for (char32_t ch : chars) width += font->Advance(ch, pixelSize, false);
    float pen = std::round(centreX - width * 0.5f);
    Begin(atlas);
    for (char32_t ch : chars) {
      const AtlasGlyph* g = Glyph(font, ch, pixelSize, false);
      if (g && g->w > 0) {
        const float gx = pen + float(g->left), gy = std::round(baseline) + float(g->top);
        const float u0 = float(g->x) / atlasSize, u1 = float(g->x + g->w) / atlasSize;
        const float v1 = 1.f - float(g->y) / atlasSize, v0 = 1.f - float(g->y + g->h) / atlasSize;
        Quad(gx, gy - float(g->h), gx + float(g->w), gy, u0, v0, u1, v1, c);
        ++list->glyphs;
      }
      pen += font->Advance(ch, pixelSize, false);
    }
  }

  // The host's cover over everything: a full-screen panel with what the host shows (the
  // advertisement method's name), the seconds left on its countdown, and the close button drawn
  // exactly where the cover takes its click.
  void DrawCover(const HostCover::State& cover, int width, int height) {
    const float w = float(width), h = float(height);
    Plain(0.f, 0.f, w, h, kCoverPanel);
    const int titleSize = std::max(12, int(std::lround(0.075f * std::min(w, h))));
    const int noteSize = std::max(10, titleSize / 2);
    Label(cover.title, w * 0.5f, h * 0.55f, titleSize, kCoverText);
    const double left = cover.remaining();
    if (left > 0.0) {
      const long seconds = std::lround(std::ceil(left));
      Label("ends in " + std::to_string(seconds) + " s", w * 0.5f, h * 0.55f - 1.8f * titleSize,
            noteSize, kCoverNote);
    }
    const HostCover::Rect button = HostCover::CloseButton(width, height);
    Plain(button.x, button.y, button.x + button.size, button.y + button.size, kCoverButton);
    // The cross: two bars turned a quarter-turn apart about the button's centre.
    const float cx = button.x + button.size * 0.5f, cy = button.y + button.size * 0.5f;
    const float half = button.size * 0.32f, thick = std::max(2.f, button.size * 0.07f);
    turned = true;
    turnPivot = {cx, cy};
    for (float degrees : {45.f, -45.f}) {
      const float a = glm::radians(degrees);
      turnCos = std::cos(a), turnSin = std::sin(a);
      Plain(cx - half, cy - thick, cx + half, cy + thick, kCoverCross);
    }
    turned = false;
  }

  // The rectangle on the screen before its turn: the pivot, and the own units scaled to pixels.
  // Widgets are laid out in it, and `Vertex` turns what they emit about the pivot.
  static ui::Rect Upright(const ui::RectTransform& rt) {
    const ui::Rect local = rt.rect();
    const Vec2 scale = rt.screenScale(), pivot = rt.screenPivot();
    return {pivot.x + local.x * scale.x, pivot.y + local.y * scale.y, local.width * scale.x,
            local.height * scale.y};
  }

  void SetTurn(const ui::RectTransform& rt) {
    const float degrees = rt.screenRotation();
    turned = std::fabs(degrees) > 1e-3f;
    if (!turned) return;
    const float a = glm::radians(degrees);
    turnCos = std::cos(a), turnSin = std::sin(a);
    turnPivot = rt.screenPivot();
  }

  void Walk(const GameObject& o, const ui::Canvas* canvas) {
    if (!o.activeInHierarchy()) return;
    if (auto* nested = o.GetComponent<ui::Canvas>();
        nested && nested != canvas && nested->enabled() && nested->overrideSorting)
      return;  // drawn in its own turn
    if (auto* rt = o.GetComponent<ui::RectTransform>()) {
      SetTurn(*rt);
      for (auto& comp : o.components()) {
        auto* g = dynamic_cast<const ui::Graphic*>(comp.get());
        if (!g || !g->enabled()) continue;
        if (auto* text = dynamic_cast<const ui::Text*>(g))
          DrawText(*text, *rt);
        else if (auto* image = dynamic_cast<const ui::Image*>(g))
          DrawImage(*image, Upright(*rt));
      }
      turned = false;
    }
    for (auto& child : o.children()) Walk(*child, canvas);
  }
};

UiDrawer::UiDrawer() : impl_(std::make_unique<Impl>()) {}
UiDrawer::~UiDrawer() = default;

void UiDrawer::Build(UiDrawList& list, int screenWidth, int screenHeight) {
  Impl& d = *impl_;
  const HostCover::State* cover =
      Engine::HasCurrent() ? Engine::Current().cover().current() : nullptr;
  if (!d.atlas) d.ResetAtlas();
  d.list = &list;
  for (int attempt = 0; attempt < 3; ++attempt) {
    list.Clear();
    d.canvases.clear();
    for (ui::Canvas* c : FindObjectsOfType<ui::Canvas>())
      if (c->enabled() && (c->isRootCanvas() || c->overrideSorting)) d.canvases.push_back(c);
    std::stable_sort(d.canvases.begin(), d.canvases.end(), [](ui::Canvas* a, ui::Canvas* b) {
      return a->effectiveSortingOrder() < b->effectiveSortingOrder();
    });
    // The cover is opaque over the whole screen: the canvases under it are not laid out.
    if (cover)
      d.DrawCover(*cover, screenWidth, screenHeight);
    else
      for (ui::Canvas* c : d.canvases) d.Walk(c->gameObject(), c);
    if (!d.atlasFull) break;
    // Too many distinct glyphs for the atlas: start it afresh (larger, up to a limit) and lay the
    // frame out again.
    d.atlasSize = std::min(d.atlasSize * 2, kAtlasMax);
    d.ResetAtlas();
  }
  if (d.atlasDirty) {
    d.atlas->Apply();
    d.atlasDirty = false;
  }
}

}  // namespace engine
