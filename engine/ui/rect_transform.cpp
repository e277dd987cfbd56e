// Layout rectangles: the anchor maths, the edge helpers and the cache that keeps rectangles and
// transforms in step.
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/screen.h"
#include "engine/ui/canvas.h"

namespace engine::ui {
namespace {
uint64_t g_epoch = 1;

bool Same(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

// The turn of a local rotation about the screen's normal, as a 2D rotation.
glm::mat2 TurnOf(const Quat& q) {
  const Vec3 x = q * Vec3(1.f, 0.f, 0.f);
  const float len = std::hypot(x.x, x.y);
  if (!(len > 1e-6f)) return glm::mat2(1.f);
  const float c = x.x / len, s = x.y / len;
  return glm::mat2(c, s, -s, c);  // columns: the images of x and y
}
}  // namespace

void RectTransform::InvalidateAll() { ++g_epoch; }
uint64_t RectTransform::layoutEpoch() { return g_epoch; }

// A new rectangle may become the parent of rectangles laid out as roots so far.
RectTransform::RectTransform() { InvalidateAll(); }

RectTransform::RectTransform(const RectTransform& other)
    : Component(other),
      anchorMin_(other.anchorMin_),
      anchorMax_(other.anchorMax_),
      pivot_(other.pivot_),
      anchoredPosition_(other.anchoredPosition()),
      sizeDelta_(other.sizeDelta_),
      writtenLocal_(other.writtenLocal_),
      haveWritten_(other.haveWritten_) {
  InvalidateAll();
}

Vec2 RectTransform::anchoredPosition() const {
  if (attached() && computed_ && !Valid()) Compute();
  return anchoredPosition_;
}

void RectTransform::Changed() {
  if (attached()) UpdateLayout();
}

void RectTransform::SetAnchorMin(Vec2 v) {
  anchoredPosition();
  anchorMin_ = v;
  Changed();
}
void RectTransform::SetAnchorMax(Vec2 v) {
  anchoredPosition();
  anchorMax_ = v;
  Changed();
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  anchoredPosition();
  anchorMin_ = min;
  anchorMax_ = max;
  Changed();
}
void RectTransform::SetPivot(Vec2 v) {
  anchoredPosition();
  pivot_ = v;
  Changed();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
  anchoredPosition();
  anchoredPosition_ = v;
  Changed();
}
void RectTransform::SetSizeDelta(Vec2 v) {
  anchoredPosition();
  sizeDelta_ = v;
  Changed();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  anchoredPosition();
  int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool farEdge = edge == Edge::Top || edge == Edge::Right;
  float anchor = farEdge ? 1.f : 0.f;
  anchorMin_[axis] = anchor;
  anchorMax_[axis] = anchor;
  sizeDelta_[axis] = size;
  anchoredPosition_[axis] =
      farEdge ? -inset - size * (1.f - pivot_[axis]) : inset + size * pivot_[axis];
  Changed();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  anchoredPosition();
  int i = axis == Axis::Horizontal ? 0 : 1;
  float parentSize = 0.f;
  if (attached()) {
    if (RectTransform* p = parentRect())
      parentSize = p->rect().size()[i];
    else
      parentSize = static_cast<float>(i == 0 ? Screen::width() : Screen::height());
  }
  sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
  Changed();
}

RectTransform* RectTransform::parentRect() const {
  if (!attached()) return nullptr;
  GameObject* parent = gameObject().parentObject();
  // Looked up again when the parent changes, gains or loses its rectangle, or all layout was
  // invalidated.
  if (!parentLooked_ || parentObject_.get() != parent || (hadParentRect_ != bool(parentRect_)) ||
      (parent && !hadParentRect_) || lookEpoch_ != g_epoch) {
    parentObject_ = parent;
    parentRect_ = parent ? parent->GetComponent<RectTransform>() : nullptr;
    hadParentRect_ = parentRect_.get() != nullptr;
    parentLooked_ = true;
    lookEpoch_ = g_epoch;
  }
  return parentRect_.get();
}

// Cheap on purpose (routing checks every graphic's rectangle): everything that can move a
// rectangle either changes its transform's stamp (own or ancestor moves, re-parenting), bumps a
// global counter (screen size, scaler settings, canvases), or recomputes the rectangles below it
// at once (layout setters), so the parent chain need not be walked.
bool RectTransform::Valid() const {
  if (!computed_ || epoch_ != g_epoch || screenVersion_ != Screen::version() ||
      stamp_ != tf_->changeStamp())
    return false;
  if (!hadParentRect_) return true;
  RectTransform* p = parentRect_.get();
  return p && parentVersion_ == p->version_;
}

const RectTransform::Frame& RectTransform::frame() const {
  if (!Valid()) Compute();
  return frame_;
}

void RectTransform::Compute() const {
  Transform& t = transform();
  tf_ = &t;
  RectTransform* parent = parentRect();
  Frame parentFrame;
  Canvas* rootCanvas = nullptr;
  const float screenW = static_cast<float>(Screen::width());
  const float screenH = static_cast<float>(Screen::height());
  if (parent) {
    parentFrame = parent->frame();
  } else {
    // A root: a canvas covers the screen. A stray rectangle (a template's root, say) is laid out
    // as if under a screen-sized canvas of scale 1, so its local position means the same once a
    // copy of it is placed under a canvas.
    rootCanvas = gameObject().GetComponent<Canvas>();
    parentFrame.rect = {-screenW * 0.5f, -screenH * 0.5f, screenW, screenH};
    parentFrame.screenPivot = {screenW * 0.5f, screenH * 0.5f};
  }

  Frame f;
  if (rootCanvas) {
    float s = rootCanvas->scaleFactor();
    if (!std::isfinite(s) || s <= 0.f) s = 1.f;
    Vec2 size{screenW / s, screenH / s};
    anchorMin_ = anchorMax_ = Vec2(0.f);
    pivot_ = Vec2(0.5f);
    sizeDelta_ = size;
    anchoredPosition_ = size * 0.5f;
    f.rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    f.screenPivot = {screenW * 0.5f, screenH * 0.5f};
    f.screenMatrix = glm::mat2(s);
    // The canvas object itself is driven: centred on the screen at the canvas scale.
    Vec3 pos = t.position();
    if (pos.x != f.screenPivot.x || pos.y != f.screenPivot.y)
      t.SetPosition({f.screenPivot.x, f.screenPivot.y, pos.z});
    Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3(1.f);
    Vec3 want{parentScale.x != 0.f ? s / parentScale.x : s,
              parentScale.y != 0.f ? s / parentScale.y : s,
              parentScale.z != 0.f ? s / parentScale.z : s};
    Vec3 ls = t.localScale();
    if (ls != want) t.SetLocalScale(want);
  } else {
    // An outside move of the transform since the last layout moves the anchored position along.
    if (haveWritten_ && (!computed_ || stamp_ != t.changeStamp())) {
      Vec3 lp = t.localPosition();
      Vec2 now{lp.x, lp.y};
      if (!Same(now, writtenLocal_)) anchoredPosition_ += now - writtenLocal_;
    }
    Vec2 psize = parentFrame.rect.size();
    Vec2 pmin = parentFrame.rect.min();
    Vec2 span = anchorMax_ - anchorMin_;
    Vec2 size = span * psize + sizeDelta_;
    Vec2 ref = pmin + psize * (anchorMin_ + span * pivot_);
    Vec2 local = ref + anchoredPosition_;
    f.rect = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    Vec3 lp = t.localPosition();
    if (lp.x != local.x || lp.y != local.y) t.SetLocalPosition({local.x, local.y, lp.z});
    Vec3 ls = t.localScale();
    f.screenMatrix =
        parentFrame.screenMatrix * TurnOf(t.localRotation()) * glm::mat2(ls.x, 0.f, 0.f, ls.y);
    f.screenPivot = parentFrame.screenPivot + parentFrame.screenMatrix * local;
    writtenLocal_ = local;
    haveWritten_ = true;
  }

  if (!computed_ || !(f.rect == frame_.rect) || !Same(f.screenPivot, frame_.screenPivot) ||
      f.screenMatrix != frame_.screenMatrix)
    ++version_;
  frame_ = f;
  computed_ = true;
  stamp_ = t.changeStamp();
  epoch_ = g_epoch;
  screenVersion_ = Screen::version();
  parentVersion_ = parent ? parent->version_ : 0;
}

Rect RectTransform::rect() const {
  if (!attached()) {
    Vec2 size = (anchorMax_ - anchorMin_) * Vec2(0.f) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
  }
  return frame().rect;
}

Rect RectTransform::screenRect() const {
  if (!attached()) return {};
  const Frame& f = frame();
  const Vec2 lo0 = f.rect.min(), hi0 = f.rect.max();
  Vec2 lo{0.f}, hi{0.f};
  const Vec2 corners[4] = {lo0, {hi0.x, lo0.y}, hi0, {lo0.x, hi0.y}};
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = f.screenPivot + f.screenMatrix * corners[i];
    lo = i == 0 ? p : glm::min(lo, p);
    hi = i == 0 ? p : glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 RectTransform::screenPivot() const { return attached() ? frame().screenPivot : Vec2(0.f); }
Vec2 RectTransform::screenScale() const {
  if (!attached()) return Vec2(1.f);
  const glm::mat2& m = frame().screenMatrix;
  return {glm::length(m[0]), glm::length(m[1])};
}
float RectTransform::screenRotation() const {
  if (!attached()) return 0.f;
  const glm::mat2& m = frame().screenMatrix;
  return glm::degrees(std::atan2(m[0].y, m[0].x));
}
glm::mat2 RectTransform::screenMatrix() const {
  return attached() ? frame().screenMatrix : glm::mat2(1.f);
}
Vec2 RectTransform::LocalToScreen(Vec2 local) const {
  if (!attached()) return local;
  const Frame& f = frame();
  return f.screenPivot + f.screenMatrix * local;
}
bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  if (!attached()) return false;
  const Frame& f = frame();
  const float det = glm::determinant(f.screenMatrix);
  // A rectangle scaled to nothing covers no point.
  if (!(std::fabs(det) > 1e-12f)) return false;
  return f.rect.Contains(glm::inverse(f.screenMatrix) * (screen - f.screenPivot));
}

void RectTransform::UpdateLayout() {
  if (!attached()) return;
  // Parents first, so this rectangle is computed against an up-to-date parent.
  if (RectTransform* p = parentRect()) p->frame();
  Compute();
  for (auto& child : gameObject().children()) UpdateSubtree(*child);
}

void RectTransform::UpdateSubtree(GameObject& object) {
  if (auto* rt = object.GetComponent<RectTransform>()) {
    rt->Compute();
    for (auto& child : object.children()) rt->UpdateSubtree(*child);
  }
}

RectTransform* EnsureRect(GameObject* object) {
  if (!object) return nullptr;
  if (auto* rt = object->GetComponent<RectTransform>()) return rt;
  return object->AddComponent<RectTransform>();
}

}  // namespace engine::ui
