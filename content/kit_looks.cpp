// Fitting pictures and sharp promotional pictures (see kit_looks.h).
#include "content/kit_looks.h"

#include <algorithm>
#include <cmath>

#include "content/kit_art.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace content {

namespace ui = engine::ui;

void FitInParent::Fit() {
  auto* rt = gameObject().GetComponent<ui::RectTransform>();
  ui::RectTransform* parent = rt ? rt->parentRect() : nullptr;
  if (!rt || !parent) return;
  const ui::Rect own = rt->rect(), room = parent->rect();
  if (own.width <= 0.f || own.height <= 0.f) return;
  const float s = std::clamp(std::min(room.width / own.width, room.height / own.height), 0.f,
                             maxScale);
  if (std::fabs(gameObject().transform().localScale().x - s) > 1e-4f)
    gameObject().transform().SetLocalScale({s, s, 1.f});
}

void PromoPicture::Show() {
  auto* image = gameObject().GetComponent<ui::Image>();
  engine::Transform* parent = gameObject().transform().parent();
  auto* panelImage = parent ? parent->gameObject().GetComponent<ui::Image>() : nullptr;
  auto* rt = gameObject().GetComponent<ui::RectTransform>();
  if (!image || !panelImage || !rt) return;
  const ui::Rect r = rt->screenRect();
  const int w = static_cast<int>(std::ceil(r.width)), h = static_cast<int>(std::ceil(r.height));
  if (panelImage->sprite == shownFor_ && w == shownWidth_ && h == shownHeight_ && image->sprite)
    return;
  shownFor_ = panelImage->sprite;
  shownWidth_ = w, shownHeight_ = h;
  image->sprite = shownFor_ ? KitPromoPictureSized(shownFor_, w, h) : nullptr;
  image->color = shownFor_ ? engine::Color{1, 1, 1, 1} : engine::Color{1, 1, 1, 0};
}

}  // namespace content
