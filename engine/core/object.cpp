// Life tokens and the clone map.
#include "engine/core/object.h"

#include <algorithm>
#include <functional>

namespace engine {
namespace detail {
namespace {
// Gives each Object a shared life token and, while a CloneMap exists on the thread, redirects
// copies to reserved tokens. This pointer names the newest map; each map restores its predecessor
// when destroyed, so they must nest. Object's copy constructor and Ref's copies both go through
// Map, so a reference can hold a copy's token before that copy is constructed, and it reads as
// empty until then.
thread_local CloneMap* g_cloneMap = nullptr;
}

CloneMap::CloneMap() : previous_(g_cloneMap) { g_cloneMap = this; }
CloneMap::~CloneMap() { g_cloneMap = previous_; }

void CloneMap::ReserveRoom(size_t count) {
  map_.reserve(count);
  if (count == 0) return;
  block_ = std::make_shared<Life[]>(count);
  blockSize_ = count;
  blockUsed_ = 0;
}

void CloneMap::Reserve(const std::shared_ptr<Life>& original) {
  // The aliasing pointer addresses one token but shares ownership of the whole block; once the
  // block is used up, tokens are allocated singly.
  if (blockUsed_ < blockSize_)
    map_.emplace_back(original.get(), std::shared_ptr<Life>(block_, &block_[blockUsed_++]));
  else
    map_.emplace_back(original.get(), std::make_shared<Life>());
  sorted_ = false;
}

std::shared_ptr<Life> CloneMap::Map(const std::shared_ptr<Life>& original) {
  if (!g_cloneMap || !original) return original;
  auto& map = g_cloneMap->map_;
  if (!g_cloneMap->sorted_) {
    // A token reserved twice keeps its first copy, as each original has one copy.
    std::stable_sort(map.begin(), map.end(),
                     [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
    g_cloneMap->sorted_ = true;
  }
  Life* key = original.get();
  auto it = std::lower_bound(map.begin(), map.end(), key, [](const auto& entry, Life* k) {
    return std::less<>()(entry.first, k);
  });
  return it == map.end() || it->first != key ? original : it->second;
}
}  // namespace detail

Object::Object() : life_(std::make_shared<detail::Life>()) {
  life_->target = this;
  life_->alive = true;
}

Object::Object(const Object& other) {
  auto mapped = detail::CloneMap::Map(other.life_);
  // Getting the same token back means none was reserved, so a new one is made; sharing it would
  // let one object's death mark both dead.
  life_ = (mapped == other.life_) ? std::make_shared<detail::Life>() : mapped;
  life_->target = this;
  life_->alive = true;
}

Object::~Object() {
  life_->alive = false;
  life_->target = nullptr;
}

}  // namespace engine
