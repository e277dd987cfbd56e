// Graphics, images and their registration with the UI system.
#include "engine/ui/graphic.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {
std::atomic<int> gPaintCount{0};
}

const std::vector<uint8_t>& Sprite::Pixels() const {
  if (!rgba.empty() || !paint) return rgba;
  if (!isPainted_) {
    painted_ = paint();
    ++gPaintCount;
    // A painter that gives the wrong amount would have the renderer read past its pixels.
    const size_t want = size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4;
    if (painted_.size() != want) painted_.resize(want, 0);
    isPainted_ = true;
  }
  return painted_;
}

void Sprite::ReleasePainted() const {
  // Swapped with an empty one: assigning {} would keep the buffer's memory.
  std::vector<uint8_t>().swap(painted_);
  isPainted_ = false;
}

int Sprite::paintCount() { return gPaintCount; }

SpriteRef MakeSprite(std::string name) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  return s;
}

RectTransform* Graphic::rectTransform() const {
  if (RectTransform* r = rect_.get()) return r;
  if (!attached()) return nullptr;
  rect_ = gameObject().GetComponent<RectTransform>();
  return rect_.get();
}

Canvas* Graphic::canvas() const {
  return attached() ? gameObject().GetComponentInParent<Canvas>() : nullptr;
}

bool Graphic::CachedCanvases(Canvas*& outCanvas, Canvas*& outOrderCanvas) const {
  uint64_t stamp = transform().changeStamp();
  uint64_t epoch = RectTransform::layoutEpoch();
  // Canvases appearing or going away bump the layout epoch; re-parenting changes the stamp.
  if (canvasStamp_ != stamp || canvasEpoch_ != epoch) {
    Canvas* c = canvas();
    Canvas* o = c;
    // A nested canvas sorts with the canvas above it unless it overrides the order.
    while (o && !o->overrideSorting) {
      Canvas* above = nullptr;
      for (GameObject* p = o->gameObject().parentObject(); p && !above; p = p->parentObject())
        above = p->GetComponent<Canvas>();
      if (!above) break;
      o = above;
    }
    canvas_ = c;
    orderCanvas_ = o;
    canvasStamp_ = stamp;
    canvasEpoch_ = epoch;
  }
  outCanvas = canvas_.get();
  outOrderCanvas = orderCanvas_.get();
  return outCanvas && outOrderCanvas;
}

void Graphic::Awake() { EnsureRect(&gameObject()); }
void Graphic::Reset() { EnsureRect(&gameObject()); }

void Graphic::OnEnable() { Engine::Current().system<UISystem>().Register(this); }

void Graphic::OnDisable() { Unregister(); }
void Graphic::OnDestroy() { Unregister(); }
// A graphic can also go without its disable hook (destroyed while hooks were suspended); the
// registry must never keep it.
Graphic::~Graphic() { Unregister(); }

void Graphic::Unregister() {
  if (registryIndex_ < 0 || !Engine::HasCurrent()) return;
  if (auto* s = Engine::Current().findSystem<UISystem>()) s->Unregister(this);
}

void Image::SetFillAmount(float amount) {
  fillAmount_ = std::isnan(amount) ? 0.f : Clamp01(amount);
}

}  // namespace engine::ui
