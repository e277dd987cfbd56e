// Scene objects and transforms.
#include "engine/core/game_object.h"

#include <algorithm>
#include <cassert>

#include "engine/core/catch_and_log.h"
#include "engine/core/detail/engine_internals.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {
uint64_t g_stamp = 1;
}

// ----- Transform -----

void Transform::MarkDirty() {
  changeStamp_ = ++g_stamp;
  if (dirty_) {
    // Children of a dirty transform are dirty already (the invariant that keeps this cheap),
    // but their stamps must still move for observers that compare stamps.
    for (auto& child : owner_->children_) child->transform_.MarkDirty();
    return;
  }
  dirty_ = true;
  for (auto& child : owner_->children_) child->transform_.MarkDirty();
}

void Transform::NoteLocalChange() {
  localStamp_ = ++g_stamp;
  for (GameObject* p = owner_->parent_; p; p = p->parent_)
    p->transform_.descendantStamp_ = localStamp_;
}

void Transform::Recompute() const {
  if (!dirty_) return;
  Mat4 local = Trs(localPosition_, localRotation_, localScale_);
  if (GameObject* p = owner_->parent_) {
    const Transform& pt = p->transform_;
    pt.Recompute();
    world_ = pt.world_ * local;
    worldRotation_ = pt.worldRotation_ * localRotation_;
    worldScale_ = pt.worldScale_ * localScale_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
  NoteLocalChange();
}
void Transform::SetLocalRotation(const Quat& r) {
  localRotation_ = glm::normalize(r);
  MarkDirty();
  NoteLocalChange();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
  NoteLocalChange();
}

Vec3 Transform::position() const {
  Recompute();
  return Vec3(world_[3]);
}
Quat Transform::rotation() const {
  Recompute();
  return worldRotation_;
}
Vec3 Transform::lossyScale() const {
  Recompute();
  return worldScale_;
}
const Mat4& Transform::localToWorldMatrix() const {
  Recompute();
  return world_;
}

void Transform::SetPosition(const Vec3& p) {
  if (GameObject* parentObj = owner_->parent_) {
    SetLocalPosition(Vec3(glm::inverse(parentObj->transform_.localToWorldMatrix()) * Vec4(p, 1.f)));
  } else {
    SetLocalPosition(p);
  }
}

void Transform::SetRotation(const Quat& r) {
  if (GameObject* parentObj = owner_->parent_) {
    SetLocalRotation(glm::inverse(parentObj->transform_.rotation()) * r);
  } else {
    SetLocalRotation(r);
  }
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
  return Vec3(localToWorldMatrix() * Vec4(p, 1.f));
}
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(p, 1.f));
}

void Transform::Rotate(const Vec3& degrees, bool worldSpace) {
  Quat q = EulerToQuat(degrees);
  if (worldSpace) {
    SetRotation(q * rotation());
  } else {
    SetLocalRotation(localRotation_ * q);
  }
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
  if (worldSpace) {
    SetPosition(position() + delta);
  } else {
    SetPosition(position() + TransformDirection(delta));
  }
}

Transform* Transform::parent() const {
  return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::GetChild(int index) const {
  auto& c = owner_->children_;
  if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
  return &c[static_cast<size_t>(index)]->transform_;
}

int Transform::GetSiblingIndex() const {
  if (!owner_->parent_) return 0;
  auto& c = owner_->parent_->children_;
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i].get() == owner_) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  if (!owner_->parent_) return;
  auto& c = owner_->parent_->children_;
  int from = GetSiblingIndex();
  index = std::clamp(index, 0, static_cast<int>(c.size()) - 1);
  auto moved = std::move(c[static_cast<size_t>(from)]);
  c.erase(c.begin() + from);
  c.insert(c.begin() + index, std::move(moved));
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto& child : t->owner_->children_)
      if (child->name_ == part) {
        next = &child->transform_;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const GameObject* o = owner_; o; o = o->parent_)
    if (&o->transform_ == ancestor) return true;
  return false;
}

Transform* Transform::root() const {
  GameObject* o = owner_;
  while (o->parent_) o = o->parent_;
  return &o->transform_;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject* self = owner_;
  GameObject* target = newParent ? newParent->owner_ : nullptr;
  if (target == self->parent_) return;
  assert((!target || !newParent->IsChildOf(this)) &&
         "SetParent: cannot parent an object under itself");
  if (target && newParent->IsChildOf(this)) return;

  Engine& engine = Engine::Current();
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  bool wasActive = self->activeInHierarchy();
  SceneId scene = self->scene();

  NoteLocalChange();  // the old parent chain loses a descendant
  std::unique_ptr<GameObject> owned;
  if (GameObject* old = self->parent_) {
    auto& c = old->children_;
    auto it = std::find_if(c.begin(), c.end(), [&](auto& p) { return p.get() == self; });
    owned = std::move(*it);
    c.erase(it);
  } else {
    owned = detail::EngineInternals(engine).TakeRoot(self);
  }
  self->parent_ = target;
  if (target) {
    target->children_.push_back(std::move(owned));
  } else {
    detail::EngineInternals(engine).AddRoot(std::move(owned), scene);
  }

  if (worldPositionStays) {
    if (target) {
      const Transform& pt = target->transform_;
      localPosition_ = Vec3(glm::inverse(pt.localToWorldMatrix()) * Vec4(worldPos, 1.f));
      localRotation_ = glm::normalize(glm::inverse(pt.rotation()) * worldRot);
      Vec3 ps = pt.lossyScale();
      localScale_ =
          Vec3(ps.x != 0 ? worldScale.x / ps.x : 0.f, ps.y != 0 ? worldScale.y / ps.y : 0.f,
               ps.z != 0 ? worldScale.z / ps.z : 0.f);
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  dirty_ = false;  // force the subtree to be marked
  MarkDirty();
  NoteLocalChange();

  bool isActive = self->activeInHierarchy();
  if (!detail::EngineInternals(engine).hooksSuspended()) {
    // Also when it was active before: moved out of a subtree that the engine is activating, it
    // may not have had its creation hooks yet (ActivateTree skips what already had them).
    if (isActive)
      detail::EngineInternals(engine).ActivateTree(self);
    else if (wasActive)
      detail::EngineInternals(engine).DeactivateTree(self);
  }
}

// ----- GameObject -----

GameObject::GameObject(std::string name) : name_(std::move(name)) { transform_.owner_ = this; }

GameObject::GameObject(const GameObject& other)
    : Object(other),
      name_(other.name_),
      tag_(other.tag_),
      layer_(other.layer_),
      activeSelf_(other.activeSelf_),
      transform_(other.transform_) {
  transform_.owner_ = this;
  transform_.dirty_ = true;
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
  if (parent) {
    raw->parent_ = parent->owner_;
    parent->owner_->children_.push_back(std::move(owned));
    raw->transform_.NoteLocalChange();
  } else {
    detail::EngineInternals(engine).AddRoot(std::move(owned), engine.scenes().active().id);
  }
  return raw;
}

GameObject* GameObject::CreateTemplate(std::string name) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* raw = owned.get();
  detail::EngineInternals(Engine::Current()).AddRoot(std::move(owned), kNoScene);
  return raw;
}

SceneId GameObject::scene() const {
  const GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->rootScene_;
}

bool GameObject::activeInHierarchy() const {
  const GameObject* o = this;
  for (; o; o = o->parent_) {
    if (!o->activeSelf_) return false;
    if (!o->parent_) return o->rootScene_ != kNoScene;
  }
  return false;
}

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
  detail::EngineInternals(Engine::Current()).AttachComponent(this, raw);
}

bool GameObject::SendMessage(std::string_view name, const std::string* value) {
  static const std::string kEmpty;
  return Dispatch(name, value ? *value : kEmpty, false);
}

bool GameObject::SendHostReply(std::string_view name, const std::string& value) {
  return Dispatch(name, value, true);
}

bool GameObject::Dispatch(std::string_view name, const std::string& value, bool fromHost) {
  bool received = false;
  // Index loop: a receiver may add components.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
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

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* o : AllSceneObjects())
    if (o->activeInHierarchy() && o->tag_ == tag) out.push_back(o);
  return out;
}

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

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  GameObject* root = &object->transform().root()->gameObject();
  if (root->isTemplate()) return;
  root->rootScene_ = kPersistentScene;
}

std::unique_ptr<GameObject> GameObject::CloneTree(const GameObject& original) {
  auto copy = std::unique_ptr<GameObject>(new GameObject(original));
  for (auto& c : original.components()) {
    if (!c->cloner_) continue;
    auto cc = c->cloner_(*c);
    if (!cc) {
      Log::Warning("component " + std::string(c->TypeName()) + " of " + original.name() +
                   " cannot be copied and was left out");
      continue;
    }
    cc->owner_ = copy.get();
    cc->cloner_ = c->cloner_;
    cc->mangledName_ = c->mangledName_;
    copy->components_.push_back(std::move(cc));
  }
  for (auto& child : original.children()) {
    auto cc = CloneTree(*child);
    cc->parent_ = copy.get();
    copy->children_.push_back(std::move(cc));
  }
  return copy;
}

namespace {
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
    detail::CloneMap map;
    Reserve(map, *original);
    copy = GameObject::CloneTree(*original);
  }
  GameObject* raw = copy.get();
  if (parent) {
    raw->parent_ = parent->owner_;
    parent->owner_->children_.push_back(std::move(copy));
  } else {
    detail::EngineInternals(engine).AddRoot(std::move(copy), engine.scenes().active().id);
  }
  raw->transform_.dirty_ = false;
  raw->transform_.MarkDirty();
  raw->transform_.NoteLocalChange();
  for (auto& c : raw->components_) c->owner_ = raw;
  if (!detail::EngineInternals(engine).hooksSuspended() && raw->activeInHierarchy())
    detail::EngineInternals(engine).ActivateTree(raw);
  return raw;
}

GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
  // Place before the hooks run, as the copy's creation hooks may read their placement.
  Engine& engine = Engine::Current();
  detail::EngineInternals(engine).SuspendHooks(true);
  GameObject* copy = Instantiate(original, parent);
  detail::EngineInternals(engine).SuspendHooks(false);
  if (!copy) return nullptr;
  copy->transform().SetPosition(position);
  copy->transform().SetRotation(rotation);
  if (!detail::EngineInternals(engine).hooksSuspended() && copy->activeInHierarchy())
    detail::EngineInternals(engine).ActivateTree(copy);
  return copy;
}

}  // namespace engine
