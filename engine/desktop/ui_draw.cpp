// UI model to quads. Root canvases draw in sorting order (ties in hierarchy order); inside a
// canvas, objects draw depth-first in child order, so children cover their parents. Images are
// plain colours, pictures, or partly filled pictures (horizontal, vertical, radial); texts are
// glyph quads from the atlas (ui_atlas.cpp), over their outline (one grown copy of each glyph).
// Widgets tint their graphics while pressed and dim them while disabled. While the host covers the
// game, its cover (ui_cover.cpp) is drawn instead.
#include "engine/desktop/ui_draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/host_cover.h"
#include "engine/desktop/detail/ui_atlas.h"
#include "engine/desktop/detail/ui_cover.h"
#include "engine/desktop/detail/ui_quad_writer.h"
#include "engine/desktop/detail/ui_sprite_textures.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

constexpr Color kPressedTint{0.78f, 0.78f, 0.78f, 1.f};
constexpr Color kDisabledTint{0.72f, 0.72f, 0.72f, 0.5f};

size_t IndexAmongComponents(const Component* c) {
  const auto& all = c->gameObject().components();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].get() == c) return i;
  return all.size();
}

}  // namespace

struct UiDrawer::Impl {
  UiAtlas atlas;
  SpriteTextures sprites;
  UiQuadWriter out;
  std::vector<ui::Canvas*> canvases;
  int screenWidth = 0, screenHeight = 0;

  // What the walk asks of an object's components, found once and kept while they stay the same
  // (its component stamp): asking each frame (a type test of every component for each question)
  // took most of the UI's build. Entries of objects the last build did not visit are dropped
  // once they are the most.
  struct Parts {
    Ref<GameObject> object;  // empty once the object is gone
    uint64_t stamp = 0;
    const ui::Canvas* canvas = nullptr;
    const ui::RectTransform* rect = nullptr;
    const ui::Selectable* selectable = nullptr;
    const ui::Outline* outline = nullptr;
    // The graphics among the components, in their order.
    struct Drawn {
      const ui::Graphic* graphic;
      const ui::Text* text;
      const ui::Image* image;
    };
    std::vector<Drawn> graphics;
    uint64_t seen = 0;  // the build that last visited it
  };
  std::unordered_map<const GameObject*, Parts> parts;
  uint64_t builds = 0;
  size_t visited = 0;

  const Parts& PartsOf(const GameObject& o) {
    Parts& p = parts[&o];
    if (p.object.get() != &o || p.stamp != o.componentStamp()) {
      p.object = const_cast<GameObject*>(&o);
      p.stamp = o.componentStamp();
      p.canvas = o.GetComponent<ui::Canvas>();
      p.rect = o.GetComponent<ui::RectTransform>();
      p.selectable = o.GetComponent<ui::Selectable>();
      p.outline = o.GetComponent<ui::Outline>();
      p.graphics.clear();
      for (auto& comp : o.components())
        if (auto* g = dynamic_cast<const ui::Graphic*>(comp.get()))
          p.graphics.push_back(
              {g, dynamic_cast<const ui::Text*>(g), dynamic_cast<const ui::Image*>(g)});
    }
    if (p.seen != builds) p.seen = builds, ++visited;
    return p;
  }
  void DropUnvisited() {
    if (parts.size() <= 2 * visited + 64) return;
    std::erase_if(parts, [&](const auto& entry) { return entry.second.seen != builds; });
  }

  // The look of a graphic that shows a widget's state; `sel` is the first selectable on its
  // object or above it.
  static Color StateTint(const ui::Graphic& g, const ui::Selectable* sel) {
    Color tint{1, 1, 1, 1};
    if (sel) {
      if (!sel->IsInteractable() && sel->enabled())
        tint = kDisabledTint;
      else if (sel->isPressed() &&
               (sel->targetGraphic.get() == &g || &sel->gameObject() == &g.gameObject()))
        tint = kPressedTint;
    }
    return tint;
  }

  void DrawImage(const ui::Image& image, const ui::Rect& r, const ui::Selectable* sel) {
    const Color c = Color::Multiply(image.color, StateTint(image, sel));
    if (c.a <= 0.f || r.width <= 0 || r.height <= 0) return;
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
    // Pictures with pixels of their own come from the atlas, like glyphs and plain colours (its
    // opaque pixel), so they all share one batch; large ones and pictures read from files have
    // textures of their own.
    // An opaque picture or colour over the whole screen hides everything drawn before it.
    const bool whole = !out.turned() && c.a >= 1.f && x0 <= 0.f && y0 <= 0.f &&
                       x1 >= float(screenWidth) && y1 >= float(screenHeight) &&
                       (image.type != ui::Image::Type::Filled || image.fillAmount() >= 1.f);
    if (!image.sprite) {
      out.Begin(atlas.texture());
      if (whole) out.CoverScreen();
      Filled(image, x0, y0, x1, y1, c, atlas.PlainUv());
    } else if (const UiAtlas::Region* region = atlas.PictureOf(image.sprite)) {
      out.Begin(atlas.texture());
      if (whole && region->opaque) out.CoverScreen();
      Filled(image, x0, y0, x1, y1, c, region->uv);
    } else if (TexturePtr tex = sprites.For(image.sprite)) {
      out.Begin(tex);
      Filled(image, x0, y0, x1, y1, c, {0.f, 0.f, 1.f, 1.f});
    } else {
      // A picture that cannot be read draws as its plain colour.
      out.Begin(atlas.texture());
      Filled(image, x0, y0, x1, y1, c, atlas.PlainUv());
    }
  }

  // Emits the (possibly partly filled) rectangle, its corners mapped to the texture rectangle
  // `uv` (a single point for plain colour).
  void Filled(const ui::Image& image, float x0, float y0, float x1, float y1, const Color& c,
              const UiAtlas::Uv& uvRect) {
    auto uvOf = [&](float x, float y, float& u, float& v) {
      u = uvRect.u0 + (x - x0) / (x1 - x0) * (uvRect.u1 - uvRect.u0);
      v = uvRect.v0 + (y - y0) / (y1 - y0) * (uvRect.v1 - uvRect.v0);
    };
    float fill = image.type == ui::Image::Type::Filled ? image.fillAmount() : 1.f;
    if (fill <= 0.f) return;
    auto rect = [&](float a0, float b0, float a1, float b1) {
      float u0, v0, u1, v1;
      uvOf(a0, b0, u0, v0);
      uvOf(a1, b1, u1, v1);
      out.Quad(a0, b0, a1, b1, u0, v0, u1, v1, c);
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
      out.Vertex(cx, cy, cu, cv, c), out.Vertex(px, py, pu, pv, c), out.Vertex(qx, qy, qu, qv, c);
      px = qx, py = qy, pu = qu, pv = qv;
    }
  }

  void DrawText(const ui::Text& text, const ui::RectTransform& rt, const ui::Selectable* sel,
                const ui::Outline* outline) {
    if (text.text.empty()) return;
    const Color c = Color::Multiply(text.color, StateTint(text, sel));
    if (c.a <= 0.f) return;
    ui::Font* font = ui::Font::Default();
    if (!font) return;
    ui::Rect r = Upright(rt);
    Vec2 scale = rt.screenScale();
    const int pixelSize = std::max(1, int(std::lround(float(text.fontSize) * scale.y)));
    const bool bold = text.bold();
    auto lines = text.Layout();
    auto emit = [&](const Color& col, int outlinePixels) {
      out.Begin(atlas.texture());
      for (const auto& line : lines) {
        float pen = line.x;
        const float baseline = r.y + line.baseline * scale.y;
        for (char32_t ch : line.chars) {
          const UiAtlas::Glyph* g = atlas.Find(font, ch, pixelSize, bold, outlinePixels);
          if (g && g->w > 0) {
            const float gx = std::round(r.x + pen * scale.x) + float(g->left);
            const float gy = std::round(baseline) + float(g->top);
            const UiAtlas::Uv uv = atlas.UvOf(*g);
            out.Quad(gx, gy - float(g->h), gx + float(g->w), gy, uv.u0, uv.v0, uv.u1, uv.v1, col);
            out.CountGlyph();
          }
          pen += font->Advance(ch, text.fontSize, bold);
        }
      }
    };
    if (outline && outline->enabled()) {
      Color oc = outline->effectColor;
      if (outline->useGraphicAlpha) oc.a *= c.a;
      // One even border, the glyph grown by the effect's distance, under the glyph: four shifted
      // copies would double the strokes' edges, leave the corners jagged and shade every glyph
      // five times.
      const Vec2 d = outline->effectDistance * scale;
      const int radius = std::max(1, int(std::lround(std::max(std::fabs(d.x), std::fabs(d.y)))));
      emit(oc, radius);
    }
    emit(c, 0);
  }

  // The rectangle on the screen before its turn: the pivot, and the own units scaled to pixels.
  // Widgets are laid out in it, and `Vertex` turns what they emit about the pivot.
  static ui::Rect Upright(const ui::RectTransform& rt) {
    const ui::Rect local = rt.rect();
    const Vec2 scale = rt.screenScale(), pivot = rt.screenPivot();
    return {pivot.x + local.x * scale.x, pivot.y + local.y * scale.y, local.width * scale.x,
            local.height * scale.y};
  }

  // `above`: the first selectable above `o` (on its parent or further up).
  void Walk(const GameObject& o, const ui::Canvas* canvas, const ui::Selectable* above) {
    if (!o.activeInHierarchy()) return;
    const Parts& p = PartsOf(o);
    if (const ui::Canvas* nested = p.canvas;
        nested && nested != canvas && nested->enabled() && nested->overrideSorting)
      return;  // drawn in its own turn
    const ui::Selectable* sel = p.selectable ? p.selectable : above;
    if (const ui::RectTransform* rt = p.rect) {
      out.Turn(rt->screenRotation(), rt->screenPivot());
      for (const Parts::Drawn& d : p.graphics) {
        if (!d.graphic->enabled()) continue;
        if (d.text)
          DrawText(*d.text, *rt, sel, p.outline);
        else if (d.image)
          DrawImage(*d.image, Upright(*rt), sel);
      }
      out.Upright();
    }
    // (Entries the children add leave `p` where it is: the map's elements never move.)
    for (auto& child : o.children()) Walk(*child, canvas, sel);
  }
};

UiDrawer::UiDrawer() : impl_(std::make_unique<Impl>()) {}
UiDrawer::~UiDrawer() = default;

void UiDrawer::Build(UiDrawList& list, int screenWidth, int screenHeight) {
  Impl& d = *impl_;
  const HostCover::State* cover =
      Engine::HasCurrent() ? Engine::Current().cover().current() : nullptr;
  d.out.Start(list);
  d.screenWidth = screenWidth, d.screenHeight = screenHeight;
  ++d.builds;
  d.visited = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    list.Clear();
    d.canvases.clear();
    // The UI system holds every active, enabled canvas (a canvas joins it as it is enabled and
    // leaves as it is disabled), so no search of the scene's objects is needed.
    if (const ui::UISystem* system =
            Engine::HasCurrent() ? Engine::Current().findSystem<ui::UISystem>() : nullptr)
      for (ui::Canvas* c : system->canvases())
        if (c->isActiveAndEnabled() && (c->isRootCanvas() || c->overrideSorting))
          d.canvases.push_back(c);
    // By sorting order; ties in hierarchy order (depth first, in child order), and canvases of
    // one object in component order.
    std::sort(d.canvases.begin(), d.canvases.end(), [](ui::Canvas* a, ui::Canvas* b) {
      const int oa = a->effectiveSortingOrder(), ob = b->effectiveSortingOrder();
      if (oa != ob) return oa < ob;
      if (&a->gameObject() != &b->gameObject())
        return ui::DrawnBefore(&a->gameObject(), &b->gameObject());
      return IndexAmongComponents(a) < IndexAmongComponents(b);
    });
    // The cover is opaque over the whole screen: the canvases under it are not laid out.
    if (cover)
      DrawHostCover(*cover, screenWidth, screenHeight, d.atlas, d.out);
    else
      for (ui::Canvas* c : d.canvases) {
        const GameObject* parent = c->gameObject().parentObject();
        d.Walk(c->gameObject(), c,
               parent ? parent->GetComponentInParent<ui::Selectable>() : nullptr);
      }
    if (!d.atlas.full()) break;
    // Too many distinct glyphs for the atlas: start it afresh (larger, up to a limit) and lay the
    // frame out again.
    d.atlas.Grow();
  }
  d.atlas.Publish();
  d.DropUnvisited();
}

}  // namespace engine
