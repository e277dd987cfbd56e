// The autoplay bot of the headless driver. It looks at the scene as a player looks at the screen
// (which piece of the next ring lies under the ball, where the buttons are) and acts only through
// pointer events: taps on buttons and a held drag that turns the column.
#include <cmath>
#include <map>
#include <vector>

#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "game/base.h"
#include "game/mc.h"
#include "game/ui.h"

namespace content {
namespace {

using engine::GameObject;
using engine::InputEvent;
using engine::Vec2;
using engine::Vec3;

constexpr float kPi = 3.14159265358979f;

float Wrap180(float a) {
  a = std::fmod(a + 180.f, 360.f);
  if (a < 0.f) a += 360.f;
  return a - 180.f;
}

// Angle of a horizontal direction about the column axis, in the engine's turn sense: a turn of
// φ about y takes +z to (sin φ, 0, cos φ).
float AngleOf(const Vec3& v) { return std::atan2(v.x, v.z) * 180.f / kPi; }

// What covers one angular interval of a ring, in the column's own frame.
struct Span {
  float centre = 0.f, halfWidth = 0.f;  // degrees; halfWidth >= 180 covers the whole ring
  bool hazard = false;
};

enum class Under { Gap, Safe, Hazard };

class Autoplay : public engine::InputSource {
 public:
  explicit Autoplay(bool win) : win_(win) {}

  void Poll(std::vector<InputEvent>& out) override {
    ++frame_;
    if (tapRelease_) {
      out.push_back({InputEvent::Kind::PointerUp, tapAt_});
      tapRelease_ = false;
      cooldown_ = 10;
      return;
    }
    if (cooldown_ > 0) {
      --cooldown_;
      return;
    }
    if (TapIfShown("PlayButton", out)) return;
    game::mc* ball = game::mc::Instance();
    game::Base* base = game::Base::Instance();
    if (!ball || !base) return;
    if (!ball->isActive) {
      Release(out);
      // A failed run: once the revive offer is gone, restart.
      if (GameObject* revive = GameObject::Find("ReviveBlock");
          revive && revive->activeInHierarchy())
        return;
      TapIfShown("RestartButton", out);
      return;
    }
    if (!ball->isGameStarted) return;
    Steer(*ball, *base, out);
  }

 private:
  // Taps the centre of an active UI object: press now, release next frame.
  bool TapIfShown(const char* name, std::vector<InputEvent>& out) {
    GameObject* o = GameObject::Find(name);
    if (!o || !o->activeInHierarchy()) return false;
    auto* rect = o->GetComponent<engine::ui::RectTransform>();
    if (!rect) return false;
    Release(out);
    tapAt_ = rect->screenRect().center();
    out.push_back({InputEvent::Kind::PointerMove, tapAt_});
    out.push_back({InputEvent::Kind::PointerDown, tapAt_});
    tapRelease_ = true;
    return true;
  }

  void Release(std::vector<InputEvent>& out) {
    if (!held_) return;
    out.push_back({InputEvent::Kind::PointerUp, pointer_});
    held_ = false;
  }

  // The spans of a platform's pieces in the column's frame, cached per platform.
  const std::vector<Span>& SpansOf(GameObject& platform, engine::Transform& column) {
    auto it = spans_.find(&platform);
    if (it != spans_.end() && it->second.owner.get() == &platform) return it->second.spans;
    Cached& c = spans_[&platform];
    c.owner = &platform;
    c.spans.clear();
    if (spans_.size() > 256) {
      // Drop entries of platforms that are gone (the endless level keeps making new ones).
      for (auto e = spans_.begin(); e != spans_.end();)
        e = e->second.owner ? std::next(e) : spans_.erase(e);
    }
    const engine::Mat4 toColumn = column.worldToLocalMatrix();
    for (int i = 0; i < platform.transform().childCount(); ++i) {
      GameObject& piece = platform.transform().GetChild(i)->gameObject();
      if (!piece.activeSelf()) continue;
      auto* filter = piece.GetComponent<engine::MeshFilter>();
      if (!filter || !filter->mesh || filter->mesh->positions.empty()) continue;
      const engine::Mat4 m = toColumn * piece.transform().localToWorldMatrix();
      Vec3 sum{0.f};
      std::vector<float> angles;
      angles.reserve(filter->mesh->positions.size());
      for (const Vec3& p : filter->mesh->positions) {
        Vec3 q = Vec3(m * engine::Vec4(p, 1.f));
        q.y = 0.f;
        if (glm::length(q) < 1e-3f) continue;
        sum += glm::normalize(q);
        angles.push_back(AngleOf(q));
      }
      if (angles.empty()) continue;
      Span s;
      s.hazard = piece.CompareTag("Fail");
      if (glm::length(sum) < 0.2f * static_cast<float>(angles.size())) {
        s.halfWidth = 360.f;  // a full ring
      } else {
        s.centre = AngleOf(sum);
        float lo = 0.f, hi = 0.f;
        for (float a : angles) {
          const float d = Wrap180(a - s.centre);
          lo = std::min(lo, d);
          hi = std::max(hi, d);
        }
        s.centre = Wrap180(s.centre + (lo + hi) * 0.5f);
        s.halfWidth = (hi - lo) * 0.5f;
      }
      c.spans.push_back(s);
    }
    return c.spans;
  }

  // What lies under a column-frame angle, with `margin` degrees kept clear around it.
  static Under At(const std::vector<Span>& spans, float angle, float margin) {
    Under u = Under::Gap;
    for (const Span& s : spans) {
      if (std::fabs(Wrap180(angle - s.centre)) > s.halfWidth + margin) continue;
      if (s.hazard) return Under::Hazard;
      u = Under::Safe;
    }
    return u;
  }

  // The best column-frame angle to have under the ball: the middle of the widest run of the
  // wanted kind (gaps, else safe pieces; hazards when losing).
  static bool Target(const std::vector<Span>& spans, Under want, float margin, float& best) {
    constexpr int kSteps = 180;
    bool ok[kSteps];
    bool any = false;
    for (int i = 0; i < kSteps; ++i) {
      ok[i] = At(spans, static_cast<float>(i) * 2.f - 180.f,
                 want == Under::Hazard ? -margin : margin) == want;
      any |= ok[i];
    }
    if (!any) return false;
    int bestLen = 0, bestStart = 0;
    for (int i = 0; i < kSteps; ++i) {
      if (!ok[i] || ok[(i + kSteps - 1) % kSteps]) continue;
      int len = 0;
      while (len < kSteps && ok[(i + len) % kSteps]) ++len;
      if (len > bestLen) bestLen = len, bestStart = i;
    }
    if (bestLen == 0) {  // everything qualifies
      best = 0.f;
      return true;
    }
    best = Wrap180(static_cast<float>(bestStart) * 2.f - 180.f + static_cast<float>(bestLen - 1));
    return true;
  }

  void Steer(game::mc& ball, game::Base& base, std::vector<InputEvent>& out) {
    const int id = ball.currentPlayformId;
    if (id < 0 || id >= static_cast<int>(base.platforms.size())) return;
    GameObject* platform = base.platforms[static_cast<size_t>(id)].get();
    if (!platform) return;
    engine::Transform& column = base.transform();
    const std::vector<Span>& spans = SpansOf(*platform, column);

    const Vec3 ballWorld = ball.transform().position();
    Vec3 local = column.InverseTransformPoint(ballWorld);
    const float ballAngle = AngleOf(local);
    // The ball covers about this many degrees of the ring at its radius, plus a safety margin.
    const float radius = std::max(1.f, std::sqrt(local.x * local.x + local.z * local.z));
    const float margin = std::atan2(1.4f, radius) * 180.f / kPi + 4.f;

    float target = ballAngle;
    bool have = false;
    if (win_) {
      have =
          Target(spans, Under::Gap, margin, target) || Target(spans, Under::Safe, margin, target);
    } else {
      have = Target(spans, Under::Hazard, margin * 0.5f, target) ||
             Target(spans, Under::Gap, margin, target);
    }
    if (!have) return;

    // Turning by Δ puts the column-frame angle (ballAngle − Δ) under the ball.
    float delta = Wrap180(ballAngle - target);
    const float w = static_cast<float>(engine::Screen::width());
    const float degPerPixel = base.rotateSpeed / w;
    if (std::fabs(degPerPixel) < 1e-6f) return;
    float maxPixels = base.maxRotSpeed > 0.f ? base.maxRotSpeed * 0.9f : w * 0.05f;

    // Near the ring on the way down, never sweep a hazard under the ball.
    const float heightAbove = ballWorld.y - platform->transform().position().y;
    const bool landing = heightAbove < 6.f;
    if (win_ && landing) {
      const Under now = At(spans, ballAngle, margin);
      if (now != Under::Hazard) {
        // Only finish a small adjustment that stays off hazards all the way.
        const float step = std::clamp(delta, -maxPixels * degPerPixel, maxPixels * degPerPixel);
        if (At(spans, ballAngle - step, margin) == Under::Hazard) delta = 0.f;
      }
    }
    if (std::fabs(delta) < 0.5f) return;

    // A turn t needs dx = −t / degPerPixel (dragging right turns towards negative angles).
    float dx = -delta / degPerPixel;
    dx = std::clamp(dx, -maxPixels, maxPixels);
    const float h = static_cast<float>(engine::Screen::height());
    if (!held_ || pointer_.x + dx < w * 0.08f || pointer_.x + dx > w * 0.92f) {
      if (held_) {
        Release(out);
        return;  // press again next frame, away from the edge
      }
      pointer_ = {w * 0.5f, h * 0.3f};
      out.push_back({InputEvent::Kind::PointerMove, pointer_});
      out.push_back({InputEvent::Kind::PointerDown, pointer_});
      held_ = true;
      return;  // the press frame does not turn the column
    }
    pointer_.x += dx;
    out.push_back({InputEvent::Kind::PointerMove, pointer_});
  }

  struct Cached {
    engine::Ref<GameObject> owner;
    std::vector<Span> spans;
  };
  bool win_;
  int64_t frame_ = 0;
  bool held_ = false;
  Vec2 pointer_{0.f};
  bool tapRelease_ = false;
  Vec2 tapAt_{0.f};
  int cooldown_ = 0;
  std::map<const GameObject*, Cached> spans_;
};

}  // namespace

std::unique_ptr<engine::InputSource> MakeAutoplay(const std::string& mode) {
  if (mode.empty() || mode == "win") return std::make_unique<Autoplay>(true);
  if (mode == "lose") return std::make_unique<Autoplay>(false);
  return nullptr;
}

}  // namespace content
