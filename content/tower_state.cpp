// The tower's part of the headless state report: level, platforms, column turn, camera and ball.
#include <nlohmann/json.hpp>

#include "content/content.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/column.h"
#include "game/ball.h"

namespace content {
namespace {
nlohmann::json Vec(const engine::Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }
}  // namespace

// Writes into the caller's object. `level` is set on every call because it is static; the other
// keys are left out when there is no Base, main camera or ball, so a reader must treat them as
// optional.
void TowerState(nlohmann::json& state) {
  state["level"] = game::Base::currentLevel;
  if (game::Base* base = game::Base::Instance()) {
    state["platforms"] = base->platforms.size();
    nlohmann::json heights = nlohmann::json::array();
    for (const auto& p : base->platforms) {
      // An empty reference still adds an entry, null, so entry i of the heights belongs to
      // platforms[i] and the list is as long as the reported count.
      if (const engine::GameObject* o = p.get())
        heights.push_back(o->transform().position().y);
      else
        heights.push_back(nullptr);
    }
    state["platformHeights"] = std::move(heights);
    state["columnAngle"] = base->currentAngle;
  }
  if (engine::Camera* camera = engine::Camera::main())
    state["camera"] = {{"position", Vec(camera->transform().position())}};
  if (game::mc* ball = game::mc::Instance()) {
    nlohmann::json b = {{"position", Vec(ball->transform().position())}};
    // A ball without a Rigidbody is reported with its position alone.
    if (auto* body = ball->gameObject().GetComponent<engine::Rigidbody>())
      b["velocity"] = Vec(body->velocity());
    state["ball"] = std::move(b);
  }
}

}  // namespace content
