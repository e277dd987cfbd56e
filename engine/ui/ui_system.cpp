// Pointer routing: hit tests against graphics, widget look-up, press, drag, release and click, and
// the hand-over of presses outside the UI to scene objects.
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <exception>

#include "engine/core/catch_and_log.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine::ui {
namespace {

// Whether some component of the object is a widget or takes pointer hooks.
bool HasPointerParts(const GameObject* o) {
  for (auto& c : o->components())
    if (dynamic_cast<const Selectable*>(c.get()) || c->TakesPointer()) return true;
  return false;
}

// Unlike HasPointerParts this asks about the present state: a switched-off button still makes its
// object a widget, but not a usable one. One usable component is enough.
bool PartsUsable(const GameObject* o) {
  for (auto& c : o->components()) {
    if (auto* s = dynamic_cast<const Selectable*>(c.get())) {
      if (s->IsInteractable()) return true;
    } else if (c->TakesPointer() && c->isActiveAndEnabled()) {
      return true;
    }
  }
  return false;
}

// The nearest object at or above `o` with pointer parts, not looking past the root canvas.
GameObject* WidgetOf(GameObject* o) {
  for (GameObject* p = o; p; p = p->parentObject()) {
    // Tested before the canvas check, so a root canvas that has pointer parts itself is still
    // found.
    if (HasPointerParts(p)) return p;
    if (auto* c = p->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
  }
  return nullptr;
}

// The nearest object at or above a ray hit that takes pointer hooks.
GameObject* WorldHandlerOf(GameObject* o) {
  for (GameObject* p = o; p; p = p->parentObject())
    for (auto& c : p->components())
      if (c->TakesPointer()) return p;
  return nullptr;
}

// Lists the sibling indices from the root down to the object; the third child of the second root
// gives 1, 2. The walk goes upward, hence the final reverse.
void PathOf(const GameObject* o, std::vector<int>& path) {
  path.clear();
  const GameObject* root = o;
  for (; root->parentObject(); root = root->parentObject())
    path.push_back(root->transform().GetSiblingIndex());
  int rootIndex = 0;
  auto& roots = Engine::Current().roots();
  for (size_t i = 0; i < roots.size(); ++i)
    if (roots[i].get() == root) rootIndex = static_cast<int>(i);
  path.push_back(rootIndex);
  std::reverse(path.begin(), path.end());
}

}  // namespace

// Compares paths in dictionary order. A parent's path is a prefix of its child's, so the parent
// comes first, and siblings follow their index.
bool DrawnBefore(const GameObject* a, const GameObject* b) {
  if (a == b) return false;
  std::vector<int> pa, pb;
  PathOf(a, pa);
  PathOf(b, pb);
  return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end());
}

bool TakesPointerNow(GameObject* object) {
  GameObject* w = object ? WidgetOf(object) : nullptr;
  return w && PartsUsable(w);
}

UISystem& UISystem::Get() { return Engine::Current().system<UISystem>(); }

// The graphic remembers its own slot, which makes a second registration a no-op and lets
// Unregister work without a search.
void UISystem::Register(Graphic* g) {
  if (g->registryIndex_ >= 0) return;
  g->registryIndex_ = static_cast<int>(graphics_.size());
  graphics_.push_back(g);
}

void UISystem::Unregister(Graphic* g) {
  int i = g->registryIndex_;
  // The slot must really hold this graphic; otherwise another entry would be removed in its place.
  if (i < 0 || i >= static_cast<int>(graphics_.size()) || graphics_[static_cast<size_t>(i)] != g)
    return;
  // The last entry fills the gap, so the list keeps no meaningful order and GraphicsAt has to sort
  // its hits.
  Graphic* last = graphics_.back();
  graphics_[static_cast<size_t>(i)] = last;
  last->registryIndex_ = i;
  graphics_.pop_back();
  // Has to come last: when the graphic is itself the final entry, the line that updates the moved
  // entry has just written its index back.
  g->registryIndex_ = -1;
}

void UISystem::Register(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
  RectTransform::InvalidateAll();
}
void UISystem::Unregister(Canvas* c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}

// Returns the graphics under the point, topmost first. The result is a member buffer that the next
// call overwrites, so a caller must not keep the reference across another hit test.
const std::vector<Graphic*>& UISystem::GraphicsAt(Vec2 p) {
  keyed_.clear();
  hits_.clear();
  for (Graphic* g : graphics_) {
    if (!g->raycastTarget) continue;
    RectTransform* rt = g->rectTransform();
    if (!rt || !rt->ContainsScreenPoint(p)) continue;
    Canvas* c = nullptr;
    Canvas* orderCanvas = nullptr;
    if (!g->CachedCanvases(c, orderCanvas)) continue;
    // One canvas decides whether the pointer is accepted, the other supplies the sorting order.
    if (!c->receivesPointer || !c->isActiveAndEnabled()) continue;
    // Orders beyond the limits become equal: 40000 and 50000 both count as 32767, and draw order
    // then decides between them.
    keyed_.push_back({g, std::clamp(orderCanvas->sortingOrder, -32768, 32767), 0, 0});
  }
  if (keyed_.size() > 1) {
    // Topmost first: higher canvas order, then later in draw order. Paths of sibling indices
    // from the root give the draw order; they share one buffer.
    pathBuffer_.clear();
    for (auto& k : keyed_) {
      PathOf(&k.graphic->gameObject(), path_);
      // Offsets are stored rather than pointers because the shared buffer may move while it grows;
      // its base address is taken only after the last insert.
      k.pathBegin = pathBuffer_.size();
      pathBuffer_.insert(pathBuffer_.end(), path_.begin(), path_.end());
      k.pathEnd = pathBuffer_.size();
    }
    const int* base = pathBuffer_.data();
    std::sort(keyed_.begin(), keyed_.end(), [base](const Keyed& a, const Keyed& b) {
      if (a.order != b.order) return a.order > b.order;
      // The operands are swapped to put later paths first: 0, 2 comes before 0, 1, and a child
      // before its parent.
      return std::lexicographical_compare(base + b.pathBegin, base + b.pathEnd, base + a.pathBegin,
                                          base + a.pathEnd);
    });
  }
  for (auto& k : keyed_) hits_.push_back(k.graphic);
  return hits_;
}

UISystem::Target UISystem::FindTarget(Vec2 p) {
  Target t;
  const auto& hits = GraphicsAt(p);
  if (hits.empty()) return t;
  t.overUI = true;
  for (Graphic* g : hits) {
    GameObject* w = WidgetOf(&g->gameObject());
    if (!w) return t;  // a plain graphic covers whatever lies below it
    // A widget that is switched off does not end the search: a hit further down may become the
    // handler. If none does, overUI stays true with no handler, which still keeps the press from
    // scene objects.
    if (PartsUsable(w)) {
      t.handler = w;
      return t;
    }
  }
  return t;
}

bool UISystem::IsOverUI(Vec2 p) { return !GraphicsAt(p).empty(); }

GameObject* UISystem::TargetAt(Vec2 p) { return FindTarget(p).handler; }

void UISystem::RouteInput() {
  // True when the screen size has changed since PrepareDraw last recorded a layout.
  if (laidOutScreen_ != Screen::version()) Draw();
  Input& in = Engine::Current().input();
  // Holds for one routing pass only, while pressStartedOnUI_ keeps its value after the press
  // frame.
  pressTakenByUI_ = false;
  Vec2 p = in.pointerPosition;
  if (in.pointerDown && in.pointerUp && in.pointerHeld) {
    // Released and pressed again within the frame: the old press ends first.
    Release(p);
    Press(p);
    return;
  }
  if (in.pointerDown)
    Press(p);
  else if (in.pointerHeld)
    Drag(p);
  // A tap within one frame has down and up set but not held, so Press runs above and Release
  // completes the click in the same pass.
  if (in.pointerUp) Release(p);
}

// Starts a press. The UI is asked first, and the picker is consulted only when no graphic lies
// under the point. The object that takes the press is remembered for Drag and Release.
void UISystem::Press(Vec2 p) {
  pressedUI_.reset();
  pressedWorld_.reset();
  pressPosition_ = p;
  Target t = FindTarget(p);
  pressTakenByUI_ = t.overUI;
  pressStartedOnUI_ = t.overUI;
  PointerEventData data;
  data.position = data.pressPosition = p;
  data.overUI = t.overUI;
  if (t.handler) {
    GameObject* w = t.handler;
    pressedUI_ = w;
    data.pointerPress = w;
    data.hitObject = w;
    Ref<GameObject> alive(w);
    // A hook may destroy the object or change its component list, so the reference is checked
    // before each step and the loop goes by index instead of holding iterators.
    for (size_t i = 0; alive && i < w->components().size(); ++i) {
      Component* c = w->components()[i].get();
      if (auto* s = dynamic_cast<Selectable*>(c)) {
        if (!s->IsInteractable()) continue;
        // Set before the hook so that isPressed() is already true inside it.
        s->pressed_ = true;
        GuardHook(c, "PointerPressed", [&] { s->PointerPressed(data); });
      } else if (c->TakesPointer() && c->isActiveAndEnabled()) {
        GuardHook(c, "OnPointerDown", [&] { c->OnPointerDown(data); });
      }
    }
    return;
  }
  if (t.overUI || !picker_) return;
  auto hit = picker_(p);
  if (!hit || !hit->object) return;
  GameObject* h = WorldHandlerOf(hit->object);
  if (!h || !h->activeInHierarchy()) return;
  // The handler is remembered, not the object hit, so a press on one child and a release on
  // another still click their common parent.
  pressedWorld_ = h;
  data.pointerPress = h;
  data.hitObject = hit->object;
  data.worldPosition = hit->point;
  Ref<GameObject> alive(h);
  for (size_t i = 0; alive && i < h->components().size(); ++i) {
    Component* c = h->components()[i].get();
    if (c->TakesPointer() && c->isActiveAndEnabled())
      GuardHook(c, "OnPointerDown", [&] { c->OnPointerDown(data); });
  }
}

// Drags go to the widget where the press began, wherever the pointer is now, so a slider keeps
// following a pointer that has left it. Scene objects get no drags.
void UISystem::Drag(Vec2 p) {
  GameObject* w = pressedUI_.get();
  if (!w) return;
  PointerEventData data;
  data.position = p;
  data.pressPosition = pressPosition_;
  data.pointerPress = w;
  data.overUI = true;
  for (size_t i = 0; i < w->components().size(); ++i)
    if (auto* s = dynamic_cast<Selectable*>(w->components()[i].get()); s && s->IsInteractable())
      GuardHook(s, "PointerDragged", [&] { s->PointerDragged(data); });
}

void UISystem::Release(Vec2 p) {
  PointerEventData data;
  data.position = p;
  data.pressPosition = pressPosition_;
  if (GameObject* w = pressedUI_.get()) {
    data.pointerPress = w;
    data.hitObject = w;
    data.overUI = true;
    // Cleared on every widget of the object, even one switched off since the press, and whether or
    // not a click follows.
    for (auto& c : w->components())
      if (auto* s = dynamic_cast<Selectable*>(c.get())) s->pressed_ = false;
    // A click needs the release to find the same handler again, so sliding off a button before
    // letting go cancels it.
    bool same = FindTarget(p).handler == w;
    pressedUI_.reset();
    if (!same) return;
    Ref<GameObject> alive(w);
    for (size_t i = 0; alive && i < w->components().size(); ++i) {
      Component* c = w->components()[i].get();
      if (auto* s = dynamic_cast<Selectable*>(c)) {
        // Checked again: a listener earlier in this loop may have switched it off.
        if (s->IsInteractable()) GuardHook(c, "PointerClicked", [&] { s->PointerClicked(data); });
      } else if (c->TakesPointer() && c->isActiveAndEnabled()) {
        GuardHook(c, "OnPointerClick", [&] { c->OnPointerClick(data); });
      }
    }
    return;
  }
  if (GameObject* h = pressedWorld_.get()) {
    pressedWorld_.reset();
    // A graphic under the release point cancels the click on a scene object, just as it would have
    // kept the press from it.
    if (!picker_ || IsOverUI(p)) return;
    auto hit = picker_(p);
    if (!hit || !hit->object || WorldHandlerOf(hit->object) != h || !h->activeInHierarchy()) return;
    data.pointerPress = h;
    data.hitObject = hit->object;
    data.worldPosition = hit->point;
    Ref<GameObject> alive(h);
    for (size_t i = 0; alive && i < h->components().size(); ++i) {
      Component* c = h->components()[i].get();
      if (c->TakesPointer() && c->isActiveAndEnabled())
        GuardHook(c, "OnPointerClick", [&] { c->OnPointerClick(data); });
    }
  }
}

void UISystem::PrepareDraw() {
  // Layout runs once per screen version; further calls return here until the size changes again.
  if (laidOutScreen_ == Screen::version()) return;
  laidOutScreen_ = Screen::version();
  for (Canvas* c : canvases_)
    if (c->isRootCanvas())
      if (auto* rt = c->gameObject().GetComponent<RectTransform>()) rt->UpdateLayout();
}

void UISystem::SceneUnloaded() {
  // The flag survives an unload only while a pressed widget still exists. A press on a plain
  // graphic has no such widget, so its flag is dropped.
  if (!pressedUI_) pressStartedOnUI_ = false;
}

// Lists the active root canvases bottom first, the reverse of the order GraphicsAt uses. Equal
// sorting orders fall back to the position in the hierarchy.
std::vector<Canvas*> UISystem::CanvasesInDrawOrder() const {
  std::vector<Canvas*> out;
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    int oa = a->effectiveSortingOrder(), ob = b->effectiveSortingOrder();
    if (oa != ob) return oa < ob;
    return DrawnBefore(&a->gameObject(), &b->gameObject());
  });
  return out;
}

namespace {
// Adds a parent's graphics before its children's, so children draw on top. An inactive object
// hides its whole subtree, while a disabled graphic leaves out only itself.
void CollectGraphics(const GameObject& o, std::vector<Graphic*>& out) {
  if (!o.activeSelf()) return;
  for (auto& c : o.components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) out.push_back(g);
  for (auto& child : o.children()) CollectGraphics(*child, out);
}
}  // namespace

void UISystem::GraphicsInDrawOrder(std::vector<Graphic*>& out) const {
  out.clear();
  for (Canvas* c : CanvasesInDrawOrder()) CollectGraphics(c->gameObject(), out);
}

// Tests the current pointer position afresh instead of reusing the result of the last press.
// Without an engine or a UI system the answer is false.
bool PointerOverUI() {
  if (!Engine::HasCurrent()) return false;
  auto* s = Engine::Current().findSystem<UISystem>();
  return s && s->IsOverUI(Engine::Current().input().pointerPosition);
}
bool PressTakenByUI() {
  if (!Engine::HasCurrent()) return false;
  auto* s = Engine::Current().findSystem<UISystem>();
  return s && s->pressTakenByUI();
}
bool PressStartedOnUI() {
  if (!Engine::HasCurrent()) return false;
  auto* s = Engine::Current().findSystem<UISystem>();
  return s && s->pressStartedOnUI();
}

}  // namespace engine::ui
