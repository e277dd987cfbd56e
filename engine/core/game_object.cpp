// Scene objects: creation, activity, components, messages, lookups, copies.
#include "engine/core/game_object.h"

#include <algorithm>
#include <cassert>

#include "engine/core/catch_and_log.h"
#include "engine/core/detail/engine_internals.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)) { transform_.owner_ = this; }

// Takes over only the object's own fields; parent, scene, components and children are not copied
// here, and CloneTree fills in the lists. The copied transform still points at the original's
// owner, so it must be redirected to this object.
GameObject::GameObject(const GameObject& other)
    : Object(other),
      name_(other.name_),
      tag_(other.tag_),
      layer_(other.layer_),
      activeSelf_(other.activeSelf_),
      transform_(other.transform_) {
  transform_.owner_ = this;
  transform_.fresh_ = 0;
}

GameObject::~GameObject() {
  // Children first, then components, so hooks never see half-deleted parents.
  children_.clear();
  components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  Engine& engine = Engine::Current();
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* raw = owned.get();
  detail::EngineInternals(engine).Adopt(std::move(owned), parent ? parent->owner_ : nullptr,
                                        engine.scenes().active().id);
  if (parent) raw->transform_.NoteLocalChange();
  return raw;
}

// A template is a root held under kNoScene. That alone makes activeInHierarchy false for its whole
// tree and keeps it out of Find and AllSceneObjects.
GameObject* GameObject::CreateTemplate(std::string name) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* raw = owned.get();
  detail::EngineInternals(Engine::Current()).Adopt(std::move(owned), nullptr, kNoScene);
  return raw;
}

// Only the root's rootScene_ counts; a value held by a child is not consulted.
SceneId GameObject::scene() const {
  const GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->rootScene_;
}

// True only when this object and every ancestor have activeSelf_ set and the root belongs to a
// scene, so one inactive ancestor is enough to make it false.
bool GameObject::activeInHierarchy() const {
  const GameObject* o = this;
  for (; o; o = o->parent_) {
    if (!o->activeSelf_) return false;
    if (!o->parent_) return o->rootScene_ != kNoScene;
  }
  return false;
}

// Compares the effective state before and after the flag changes: under an inactive parent the
// flag flips but no tree is activated or deactivated. While hooks are suspended the flag is still
// stored, and only the hook calls are left out.
void GameObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  bool now = activeInHierarchy();
  Engine& engine = Engine::Current();
  if (detail::EngineInternals(engine).hooksSuspended()) return;
  if (!was && now)
    detail::EngineInternals(engine).ActivateTree(this);
  else if (was && !now)
    detail::EngineInternals(engine).DeactivateTree(this);
}

void GameObject::Attach(std::unique_ptr<Component> component, Component::Cloner cloner,
                        const char* mangled) {
  Component* raw = component.get();
  raw->owner_ = this;
  raw->cloner_ = cloner;
  raw->mangledName_ = mangled;
  components_.push_back(std::move(component));
  // Goes up with each component added, here and in CloneTree.
  ++componentStamp_;
  detail::EngineInternals(Engine::Current()).AttachComponent(this, raw);
}

bool GameObject::SendMessage(std::string_view name, const std::string* value) {
  static const std::string kEmpty;
  return Dispatch(name, value ? *value : kEmpty, false);
}

bool GameObject::SendHostReply(std::string_view name, const std::string& value) {
  return Dispatch(name, value, true);
}

// Offers the message to every component that has an entry for the name, not just the first. The
// result says whether a receiver was found, not whether it succeeded, since received is set before
// the call.
bool GameObject::Dispatch(std::string_view name, const std::string& value, bool fromHost) {
  bool received = false;
  // Index loop: a receiver may add components.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed()) continue;
    const ReceiverTable& table = fromHost ? c->hostReplies() : c->receivers();
    const ReceiverTable::Entry* e = table.Find(name);
    if (!e) continue;
    received = true;
    Ref<Component> alive(c);
    CatchAndLog([&] { e->call(*c, value); },
                [&] {
                  return std::string(fromHost ? "host message " : "message ") + std::string(name) +
                         " to " + name_;
                });
    // The receiver may have destroyed its component, and this object with it, so the loop stops
    // before touching components_ again. As received is already true, the warnings below, which
    // read name_, are skipped as well.
    if (!alive) break;
  }
  if (!received) {
    if (fromHost)
      Log::Warning("host message " + std::string(name) + " for " + name_ +
                   " was dropped: no component of it takes that host reply");
    else
      Log::Warning("no component of " + name_ + " receives the message " + std::string(name));
  }
  return received;
}

namespace {
// Depth first, an object before its children. An inactive object hides its whole subtree: if the
// first child is inactive and holds the name, a match under the second child is returned instead.
GameObject* FindIn(GameObject* o, std::string_view name) {
  if (!o->activeSelf()) return nullptr;
  if (o->name() == name) return o;
  for (auto& c : o->children())
    if (auto* f = FindIn(c.get(), name)) return f;
  return nullptr;
}
void Collect(GameObject* o, std::vector<GameObject*>& out) {
  out.push_back(o);
  for (auto& c : o->children()) Collect(c.get(), out);
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
  for (auto& root : Engine::Current().roots()) {
    if (root->rootScene_ == kNoScene) continue;
    if (auto* f = FindIn(root.get(), name)) return f;
  }
  return nullptr;
}

// Unlike Find, this filters a full list, so each object's ancestors are walked again by
// activeInHierarchy.
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* o : AllSceneObjects())
    if (o->activeInHierarchy() && o->tag_ == tag) out.push_back(o);
  return out;
}

// Includes inactive objects, parents before their children; only trees without a scene are left
// out. The pointers are not owning.
std::vector<GameObject*> AllSceneObjects() {
  std::vector<GameObject*> out;
  for (auto& root : Engine::Current().roots())
    if (root->scene() != kNoScene) Collect(root.get(), out);
  return out;
}

void Destroy(GameObject* object) {
  if (object) detail::EngineInternals(Engine::Current()).QueueDestroy(object);
}
void Destroy(Component* component) {
  if (component) detail::EngineInternals(Engine::Current()).QueueDestroy(component);
}

// Marks the root, because scene() reads only that, so calling it for a child keeps the whole tree.
// Templates are left alone: a scene on their root would make them active and findable.
void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  GameObject* root = &object->transform().root()->gameObject();
  if (root->isTemplate()) return;
  root->rootScene_ = kPersistentScene;
}

// Builds a detached copy of the whole tree: nothing is adopted by the engine and no activation is
// started here, which is left to Instantiate. A component without a cloner is skipped silently,
// while one whose cloner returns null is skipped with a warning.
std::unique_ptr<GameObject> GameObject::CloneTree(const GameObject& original) {
  auto copy = std::unique_ptr<GameObject>(new GameObject(original));
  // The copy's lists get their full size at once instead of growing one entry at a time.
  copy->components_.reserve(original.components().size());
  copy->children_.reserve(original.children().size());
  for (auto& c : original.components()) {
    if (!c->cloner_) continue;
    auto cc = c->cloner_(*c);
    if (!cc) {
      Log::Warning("component " + std::string(c->TypeName()) + " of " + original.name() +
                   " cannot be copied and was left out");
      continue;
    }
    // The cloner returns a bare component, so owner, cloner and name are set here; without the
    // cloner, a copy of this copy would lose the component.
    cc->owner_ = copy.get();
    cc->cloner_ = c->cloner_;
    cc->mangledName_ = c->mangledName_;
    copy->components_.push_back(std::move(cc));
    ++copy->componentStamp_;
  }
  for (auto& child : original.children()) {
    auto cc = CloneTree(*child);
    cc->parent_ = copy.get();
    copy->children_.push_back(std::move(cc));
  }
  return copy;
}

namespace {
// How many tokens a copy of `o` reserves: its own, its placement's and its components', and the
// same for every descendant.
size_t TokensOf(const GameObject& o) {
  // Must match what Reserve registers. An object with 3 components and one child with 1 component
  // needs (2 + 3) + (2 + 1) = 8.
  size_t n = 2 + o.components().size();
  for (auto& child : o.children()) n += TokensOf(*child);
  return n;
}
void Reserve(detail::CloneMap& map, const GameObject& o) {
  map.Reserve(o.life());
  map.Reserve(o.transform().life());
  for (auto& c : o.components()) map.Reserve(c->life());
  for (auto& child : o.children()) Reserve(map, *child);
}
}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent) {
  if (!original) {
    Log::Error("Instantiate: the original is missing");
    return nullptr;
  }
  Engine& engine = Engine::Current();
  std::unique_ptr<GameObject> copy;
  {
    // The map covers the entire original tree before CloneTree makes the first copy, and it lives
    // only until the copying is done.
    detail::CloneMap map;
    map.ReserveRoom(TokensOf(*original));
    Reserve(map, *original);
    copy = GameObject::CloneTree(*original);
  }
  GameObject* raw = copy.get();
  detail::EngineInternals(engine).Adopt(std::move(copy), parent ? parent->owner_ : nullptr,
                                        engine.scenes().active().id);
  raw->transform_.MarkDirty();
  raw->transform_.NoteLocalChange();
  for (auto& c : raw->components_) c->owner_ = raw;
  // Runs last, when the tree is complete and adopted, because activeInHierarchy depends on the
  // parent chain and the root's scene. A copy under an inactive or template parent is not
  // activated here.
  if (!detail::EngineInternals(engine).hooksSuspended() && raw->activeInHierarchy())
    detail::EngineInternals(engine).ActivateTree(raw);
  return raw;
}

GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
  // Place before the hooks run, as the copy's creation hooks may read their placement.
  Engine& engine = Engine::Current();
  GameObject* copy = nullptr;
  {
    // While this is held, the inner Instantiate finds the hooks suspended and skips activation.
    // The block ends before the check below, which then activates the placed copy once, unless the
    // hooks are still suspended by someone further out.
    detail::HeldHooks held(engine);
    copy = Instantiate(original, parent);
  }
  if (!copy) return nullptr;
  copy->transform().SetPosition(position);
  copy->transform().SetRotation(rotation);
  if (!detail::EngineInternals(engine).hooksSuspended() && copy->activeInHierarchy())
    detail::EngineInternals(engine).ActivateTree(copy);
  return copy;
}

}  // namespace engine
