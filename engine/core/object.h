// Identity of everything that can die: scene objects, their placements and their components.
// Every such thing carries a shared life token; `Ref<T>` holds the token, so a reference to a
// destroyed thing reads as absent instead of dangling.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Object;

namespace detail {
/// The shared life token of one object. `target` is valid while `alive` is set.
struct Life {
  Object* target = nullptr;
  bool alive = false;
};

/// While a hierarchy is being copied, maps the tokens of the originals to the tokens of the
/// copies, so references that point into the copied hierarchy end up pointing into the copy.
class CloneMap {
 public:
  CloneMap();
  ~CloneMap();
  CloneMap(const CloneMap&) = delete;
  CloneMap& operator=(const CloneMap&) = delete;

  /// Makes room for `count` reservations at once: the copies' tokens for them are made in one
  /// block (each token keeps the block alive), so a copy costs one allocation for its tokens.
  void ReserveRoom(size_t count);
  /// Reserves a token for the copy of the object that owns `original`.
  void Reserve(const std::shared_ptr<Life>& original);
  /// The copy's token for `original`, or `original` itself when it lies outside the copy.
  static std::shared_ptr<Life> Map(const std::shared_ptr<Life>& original);

 private:
  // Each original's token with its copy's, sorted by the original's address when the first look-up
  // comes (all reservations come first): a look-up is a binary search, and reserving allocates
  // only the copies' tokens.
  std::vector<std::pair<Life*, std::shared_ptr<Life>>> map_;
  std::shared_ptr<Life[]> block_;  // tokens made by ReserveRoom, handed out in order
  size_t blockSize_ = 0, blockUsed_ = 0;
  bool sorted_ = true;
  CloneMap* previous_;
};
}  // namespace detail

/// Base of scene objects, transforms and components. Not copyable except by the engine's clone.
class Object {
 public:
  Object();
  virtual ~Object();
  Object& operator=(const Object&) = delete;

  /// The life token; references keep it.
  const std::shared_ptr<detail::Life>& life() const { return life_; }

 protected:
  /// Copy construction is the clone path: the copy takes the token reserved for it.
  Object(const Object& other);

 private:
  std::shared_ptr<detail::Life> life_;
};

/// A reference that never dangles: it reads as empty once its target has been destroyed.
/// Copying, assigning or converting a Ref while a hierarchy is being cloned redirects it into the
/// copy.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : life_(target ? static_cast<const Object*>(target)->life() : nullptr) {}
  Ref(const Ref& other) : life_(detail::CloneMap::Map(other.life_)) {}
  Ref(Ref&& other) noexcept = default;
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : life_(detail::CloneMap::Map(other.life_)) {}
  Ref& operator=(const Ref& other) {
    life_ = detail::CloneMap::Map(other.life_);
    return *this;
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref& operator=(const Ref<U>& other) {
    life_ = detail::CloneMap::Map(other.life_);
    return *this;
  }
  Ref& operator=(Ref&&) noexcept = default;
  Ref& operator=(T* target) { return *this = Ref(target); }

  /// The target, or nullptr when it is absent or destroyed.
  T* get() const { return life_ && life_->alive ? static_cast<T*>(life_->target) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  void reset() { life_.reset(); }

 private:
  template <class U>
  friend class Ref;
  std::shared_ptr<detail::Life> life_;
};

}  // namespace engine
