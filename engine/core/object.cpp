// Life tokens and the clone map.
#include "engine/core/object.h"

namespace engine {
namespace detail {
namespace {
thread_local CloneMap* g_cloneMap = nullptr;
}

CloneMap::CloneMap() : previous_(g_cloneMap) { g_cloneMap = this; }
CloneMap::~CloneMap() { g_cloneMap = previous_; }

void CloneMap::Reserve(const std::shared_ptr<Life>& original) {
  map_.emplace(original.get(), std::make_shared<Life>());
}

std::shared_ptr<Life> CloneMap::Map(const std::shared_ptr<Life>& original) {
  if (!g_cloneMap || !original) return original;
  auto it = g_cloneMap->map_.find(original.get());
  return it == g_cloneMap->map_.end() ? original : it->second;
}
}  // namespace detail

Object::Object() : life_(std::make_shared<detail::Life>()) {
  life_->target = this;
  life_->alive = true;
}

Object::Object(const Object& other) {
  auto mapped = detail::CloneMap::Map(other.life_);
  life_ = (mapped == other.life_) ? std::make_shared<detail::Life>() : mapped;
  life_->target = this;
  life_->alive = true;
}

Object::~Object() {
  life_->alive = false;
  life_->target = nullptr;
}

}  // namespace engine
