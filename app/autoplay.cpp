// The autoplay bot of the headless driver. It looks at the scene as a player looks at the screen
// (which piece of the next ring lies under the ball, where the buttons are) and acts only through
// pointer events: taps on buttons and a held drag that turns the column.
#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "adkit/qx_pause_panel_manager.h"
#include "adkit/tip_timer.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/mesh.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/lookup.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/ball.h"
#include "game/column.h"
#include "game/menu.h"

namespace app {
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

enum class Under { Gap, Safe, Hazard, Edge };

// The objects the bot presses, by name. The scenes build them when they load, so they are looked
// up once per scene load (inactive ones too); the one used is the first of a name that is active
// in the hierarchy, the one a look-up by name would find.
enum class Named { StartButton, ClosePauseButton, PlayButton, ReviveBlock, ReviveButton,
                   RestartButton, Count };
constexpr const char* kNames[] = {"StartButton",  "ClosePauseButton", "PlayButton",
                                  "ReviveBlock",  "ReviveButton",     "RestartButton"};
static_assert(std::size(kNames) == static_cast<size_t>(Named::Count));

class SceneObjects {
 public:
  GameObject* Shown(Named which) {
    const engine::SceneId scene = engine::SceneManager::GetActiveScene().id;
    if (scene != scene_) Scan(scene);
    for (const engine::Ref<GameObject>& o : found_[static_cast<size_t>(which)])
      if (GameObject* g = o.get(); g && g->activeInHierarchy()) return g;
    return nullptr;
  }
  /// The timed rest notice of the loaded scenes (a test panel of the kit), if any.
  adkit::TipTimer* timedNotice() {
    const engine::SceneId scene = engine::SceneManager::GetActiveScene().id;
    if (scene != scene_) Scan(scene);
    return timedNotice_.get();
  }

 private:
  void Scan(engine::SceneId scene) {
    scene_ = scene;
    for (auto& list : found_) list.clear();
    timedNotice_ = nullptr;
    for (GameObject* o : engine::AllSceneObjects()) {
      for (size_t i = 0; i < std::size(kNames); ++i)
        if (o->name() == kNames[i]) found_[i].push_back(o);
      if (!timedNotice_)
        if (auto* timer = o->GetComponent<adkit::TipTimer>()) timedNotice_ = timer;
    }
  }

  engine::SceneId scene_ = -1;
  std::vector<engine::Ref<GameObject>> found_[std::size(kNames)];
  engine::Ref<adkit::TipTimer> timedNotice_;
};

class Autoplay : public engine::InputSource {
 public:
  explicit Autoplay(bool win) : win_(win) {}

  void Poll(std::vector<InputEvent>& out) override {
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
    // What stands before play, as a player meets it: the launcher's start, the overlay's pause
    // panel, and the notice overlay's tip and pause panels.
    if (TapIfShown(Named::StartButton, out) || TapIfShown(Named::ClosePauseButton, out) ||
        CloseNotice(out))
      return;
    if (TapIfShown(Named::PlayButton, out)) return;
    game::mc* ball = game::mc::Instance();
    game::Base* base = game::Base::Instance();
    if (!ball || !base) return;
    if (!ball->isActive) {
      Release(out);
      // The timed rest notice lets presses through to the game: it is closed between runs.
      if (CloseTimedNotice(out)) return;
      // A failed run: take the revive offer once (a host that plays the video revives the
      // ball); once the offer is gone, restart.
      if (objects_.Shown(Named::ReviveBlock)) {
        if (!revivePressed_ && TapIfShown(Named::ReviveButton, out)) revivePressed_ = true;
        return;
      }
      TapIfShown(Named::RestartButton, out);
      return;
    }
    revivePressed_ = false;
    if (!ball->isGameStarted) return;
    Steer(*ball, *base, out);
  }

 private:
  struct Cached {
    engine::Ref<GameObject> owner;
    std::vector<Span> spans;
    bool finish = false;
  };

  // Taps the centre of an active UI object: press now, release next frame.
  bool TapIfShown(Named which, std::vector<InputEvent>& out) {
    return TapIfShown(objects_.Shown(which), out);
  }

  // Presses the button of the notice overlay's panel that is shown (the pause panel's button
  // takes presses only after its lock; until then the taps land on the panel).
  bool CloseNotice(std::vector<InputEvent>& out) {
    const adkit::QX_PausePanelManager* notices = adkit::QX_PausePanelManager::instance.get();
    if (!notices) return false;
    for (const engine::Ref<GameObject>& panel : {notices->TipPanel, notices->PausePanel})
      if (panel && panel->activeInHierarchy())
        if (engine::ui::Button* button = engine::ui::FirstButton(panel.get()))
          return TapIfShown(&button->gameObject(), out);
    return false;
  }

  // The timed rest notice (a test panel of the kit): its confirm button takes presses once its
  // countdown is over; until then the bot waits.
  bool CloseTimedNotice(std::vector<InputEvent>& out) {
    const adkit::TipTimer* timer = objects_.timedNotice();
    if (!timer || !timer->TipPanel || !timer->TipPanel->activeInHierarchy()) return false;
    engine::ui::Button* confirm = timer->Confirm_btn.get();
    if (confirm && confirm->IsInteractable()) return TapIfShown(&confirm->gameObject(), out);
    Release(out);
    return true;
  }

  bool TapIfShown(GameObject* o, std::vector<InputEvent>& out) {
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
  // What the bot knows of a platform: its pieces' spans in the column's frame and whether it is
  // the finish, worked out once per platform.
  const Cached& CacheOf(GameObject& platform, engine::Transform& column) {
    auto it = spans_.find(&platform);
    if (it != spans_.end() && it->second.owner.get() == &platform) return it->second;
    Cached& c = spans_[&platform];
    c.owner = &platform;
    c.finish = IsFinish(platform);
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
      std::vector<float> angles;
      angles.reserve(filter->mesh->positions.size());
      for (const Vec3& p : filter->mesh->positions) {
        Vec3 q = Vec3(m * engine::Vec4(p, 1.f));
        if (q.x * q.x + q.z * q.z < 1e-6f) continue;
        angles.push_back(AngleOf(q));
      }
      if (angles.empty()) continue;
      // The piece covers the circle except its largest empty stretch between vertex angles.
      std::sort(angles.begin(), angles.end());
      float widest = angles.front() + 360.f - angles.back();
      float gapEnd = angles.front();
      for (size_t k = 1; k < angles.size(); ++k)
        if (angles[k] - angles[k - 1] > widest) {
          widest = angles[k] - angles[k - 1];
          gapEnd = angles[k];
        }
      Span s;
      s.hazard = piece.CompareTag("Fail");
      if (widest < 4.f) {
        s.halfWidth = 360.f;  // a full ring
      } else {
        s.halfWidth = (360.f - widest) * 0.5f;
        s.centre = Wrap180(gapEnd + s.halfWidth);
      }
      c.spans.push_back(s);
    }
    return c;
  }

  // What lies under a column-frame angle, for a ball covering `margin` degrees each side: a
  // hazard anywhere in that stretch, nothing at all (a gap to drop through), safe ground all
  // across it, or the edge of a safe piece.
  static Under At(const std::vector<Span>& spans, float angle, float margin) {
    bool any = false;
    for (const Span& s : spans) {
      if (std::fabs(Wrap180(angle - s.centre)) > s.halfWidth + margin) continue;
      if (s.hazard) return Under::Hazard;
      any = true;
    }
    if (!any) return Under::Gap;
    auto covered = [&](float a) {
      for (const Span& s : spans)
        if (!s.hazard && std::fabs(Wrap180(a - s.centre)) <= s.halfWidth) return true;
      return false;
    };
    return covered(angle - margin) && covered(angle) && covered(angle + margin) ? Under::Safe
                                                                                : Under::Edge;
  }

  // How good it is to hold the column so that the column-frame angle `a` is under the ball:
  // follows the fall through the gaps below, with the combo rules, to where the ball lands.
  // Whether a hazard lies under the whole ball (its centre and both sides).
  static bool OnHazard(const std::vector<Span>& spans, float a, float margin) {
    auto hazard = [&](float x) {
      for (const Span& s : spans)
        if (s.hazard && std::fabs(Wrap180(x - s.centre)) <= s.halfWidth) return true;
      return false;
    };
    return hazard(a - margin) && hazard(a) && hazard(a + margin);
  }

  // What the planner knows about the ball's fall this frame.
  struct Fall {
    float ballY = 0.f, vy = 0.f, radius = 0.9f, perFrame = 20.f, gravity = 180.f;
  };

  // Whether, after dropping through the ring above, the ball leaves time to turn a stretch of
  // solid ground on ring `p` under it from angle `a`.
  bool CanReAim(const std::vector<Span>& spans, GameObject& p, GameObject* above, float a,
                float margin, const Fall& f) const {
    const float ringY = p.transform().position().y;
    const float aboveY = above ? above->transform().position().y : ringY + 15.f;
    const float v = std::sqrt(f.vy * f.vy + 2.f * f.gravity * std::max(0.f, f.ballY - ringY));
    const float perFrameFall = std::max(0.5f, v / 60.f);
    const float window =
        (aboveY - f.radius - 0.6f) - (ringY + 1.5f + f.radius + 0.6f + perFrameFall);
    // The first frame clear of the ring above is often lost to the pass itself.
    const float frames = std::floor(window / perFrameFall) - 3.f;
    if (frames <= 0.f) return false;
    const float turnable = frames * f.perFrame;
    for (float d = 0.f; d <= std::min(180.f, turnable); d += 2.f)
      if (At(spans, a - d, margin) == Under::Safe || At(spans, a + d, margin) == Under::Safe)
        return true;
    return false;
  }

  int Score(game::mc& ball, game::Base& base, float a, float margin, const Fall& f) {
    const int u = game::mc::Unit();
    int combo = ball.scoreInRow;
    const bool touched = ball.currentPlatform.get() != nullptr;
    const int id = ball.currentPlayformId;
    const int last = std::min(static_cast<int>(base.platforms.size()), id + 8);
    int passes = 0;
    GameObject* above = nullptr;
    for (int j = id; j < last; ++j) {
      GameObject* p = base.platforms[static_cast<size_t>(j)].get();
      if (!p || !p->activeSelf()) continue;
      const Cached& cached = CacheOf(*p, base.transform());
      const std::vector<Span>& spans = cached.spans;
      const bool finish = cached.finish;
      const Under under = At(spans, a, margin);
      if (under == Under::Gap) {
        combo = (j == id && touched) ? u : combo + u;
        ++passes;
        above = p;
        continue;
      }
      if (finish) return win_ ? 1000 : -1000;
      if (combo > 3 * u) {  // the contact smashes this platform and the ball goes on
        combo = u;
        ++passes;
        above = p;
        continue;
      }
      if (!win_) return OnHazard(spans, a, margin) ? 1000 : passes;
      if (under == Under::Safe) return passes * 10;
      // A hazard, or the edge of a piece (which knocks the ball sideways): fine only when the
      // fall leaves time to aim again.
      if (passes > 0 && (bold_ || CanReAim(spans, *p, above, a, margin, f))) return passes;
      return under == Under::Hazard ? -1000 : -500;
    }
    return win_ ? passes * 10 : passes;
  }

  static bool IsFinish(GameObject& platform) {
    for (auto& c : platform.children())
      if (c->CompareTag("Finish")) return true;
    return false;
  }

  // While the column need not turn, keep the finger down near the middle of the screen so the
  // next turn has room both ways and needs no new press.
  void Idle(std::vector<InputEvent>& out) {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (!held_) {
      pointer_ = {w * 0.5f, h * 0.3f};
      out.push_back({InputEvent::Kind::PointerMove, pointer_});
      out.push_back({InputEvent::Kind::PointerDown, pointer_});
      held_ = true;
    } else if (std::fabs(pointer_.x - w * 0.5f) > w * 0.05f) {
      Release(out);
    }
  }

  void Steer(game::mc& ball, game::Base& base, std::vector<InputEvent>& out) {
    const size_t before = out.size();
    SteerOnce(ball, base, out);
    if (out.size() == before) Idle(out);
  }

  void SteerOnce(game::mc& ball, game::Base& base, std::vector<InputEvent>& out) {
    const int id = ball.currentPlayformId;
    // After a few bounces on one ring with no safe way down, take a gap whose landing needs
    // aiming again on the way down.
    if (id != lastId_) {
      lastId_ = id;
      sameRingFrames_ = 0;
    }
    bold_ = ++sameRingFrames_ > 150;
    if (id < 0 || id >= static_cast<int>(base.platforms.size())) return;
    GameObject* platform = base.platforms[static_cast<size_t>(id)].get();
    if (!platform) return;
    engine::Transform& column = base.transform();

    const Vec3 ballWorld = ball.transform().position();
    Vec3 local = column.InverseTransformPoint(ballWorld);
    const float ballAngle = AngleOf(local);
    const float radius = std::max(1.f, std::sqrt(local.x * local.x + local.z * local.z));
    // The ball covers about this many degrees of the ring at its radius, plus some slack.
    const float margin = std::atan2(1.f, radius - 1.f) * 180.f / kPi + 2.5f;

    // Turn only while the ball is clear of every ring: a turning ring would hit its side.
    float vy = 0.f;
    if (auto* body = ball.GetComponent<engine::Rigidbody>()) vy = body->velocity().y;
    const float ballRadius = 0.5f * ball.transform().lossyScale().y;
    const float fallNext = std::max(0.f, -vy) / 60.f;
    const float heightAbove = ballWorld.y - platform->transform().position().y;
    const float lockHeight = 1.5f + ballRadius + fallNext + 0.6f;
    if (heightAbove < lockHeight) return;
    if (id > 0)
      if (GameObject* above = base.platforms[static_cast<size_t>(id - 1)].get())
        if (ballWorld.y > above->transform().position().y - ballRadius - 0.6f) return;

    const float w = static_cast<float>(engine::Screen::width());
    const float degPerPixel = base.rotateSpeed / w;
    if (std::fabs(degPerPixel) < 1e-6f) return;
    const float maxPixels = base.maxRotSpeed > 0.f ? base.maxRotSpeed * 0.95f : w * 0.05f;
    // Frames left before the ball reaches the locked band above the ring, and how far the
    // column can turn in them (one frame goes to a new press now and then).
    const float g = std::max(1.f, -engine::Physics::gravity().y);
    // The band grows with the speed the ball will have when it gets there.
    const float arrival = std::sqrt(vy * vy + 2.f * g * std::max(0.f, heightAbove));
    const float drop = heightAbove - (1.5f + ballRadius + arrival / 60.f + 0.6f);
    const float t = (vy + std::sqrt(std::max(0.f, vy * vy + 2.f * g * drop))) / g;
    const float frames = std::floor(t * 60.f);
    const float perFrame = maxPixels * std::fabs(degPerPixel);
    Fall fall;
    fall.ballY = ballWorld.y;
    fall.vy = vy;
    fall.radius = ballRadius;
    fall.perFrame = perFrame;
    fall.gravity = g;

    // Frames a turn by d degrees takes: the moves, plus a new press (and a release first) when
    // the finger has no room left on that side of the screen.
    const float lo = w * 0.02f, hi = w * 0.98f;
    auto cost = [&](float d) {
      const float px = std::fabs(d) / std::fabs(degPerPixel);
      const float moves = std::ceil(px / maxPixels - 1e-3f);
      if (!held_) return moves + 1.f;
      const float room = (-d / degPerPixel) < 0.f ? pointer_.x - lo : hi - pointer_.x;
      return px <= room ? moves : moves + 2.f;
    };

    // Keep to a plan made for this ring while it can still be carried out in time.
    float delta = 0.f;
    bool go = false;
    if (plan_.platform.get() == platform) {
      const float left = Wrap180(ballAngle - plan_.angle);
      if (std::fabs(left) < 0.5f) {
        plan_.platform = nullptr;  // carried out: look again from here on the next frame
        return;
      }
      if (cost(left) <= frames) {
        delta = left;
        go = true;
      }
    }
    if (!go) {
      plan_.platform = nullptr;
      // The best angle that can be reached in time, the nearest one among equals.
      int bestScore = -1000000;
      float bestDelta = 0.f;
      for (int i = 0; i < 360; ++i) {
        const float a = static_cast<float>(i) - 180.f;
        const float d = Wrap180(ballAngle - a);
        if (std::fabs(d) >= 0.5f && cost(d) > frames) continue;
        const int sc = Score(ball, base, a, margin, fall);
        if (sc > bestScore || (sc == bestScore && std::fabs(d) < std::fabs(bestDelta))) {
          bestScore = sc;
          bestDelta = d;
        }
      }
      // Stay put when the angle under the ball is as good as any.
      if (Score(ball, base, ballAngle, margin, fall) >= bestScore) return;
      plan_.platform = platform;
      plan_.angle = Wrap180(ballAngle - bestDelta);
      delta = bestDelta;
    }
    if (std::fabs(delta) < 0.5f) return;

    // A turn t needs dx = −t / degPerPixel (dragging right turns towards negative angles).
    const float needPx = -delta / degPerPixel;
    const float dx = std::clamp(needPx, -maxPixels, maxPixels);
    const float h = static_cast<float>(engine::Screen::height());
    if (!held_) {
      // Press where the whole turn fits: at the far side from the way the finger will go.
      pointer_ = {needPx < 0.f ? hi : lo, h * 0.3f};
      if (std::fabs(needPx) < w * 0.4f) pointer_.x = w * 0.5f;
      out.push_back({InputEvent::Kind::PointerMove, pointer_});
      out.push_back({InputEvent::Kind::PointerDown, pointer_});
      held_ = true;
      return;  // the press frame does not turn the column
    }
    const float room = needPx < 0.f ? pointer_.x - lo : hi - pointer_.x;
    if (std::fabs(needPx) > room && std::fabs(dx) > room) {
      Release(out);  // press again next frame, on the far side
      return;
    }
    if (std::fabs(needPx) > room + 1.f && pointer_.x > lo + 1.f && pointer_.x < hi - 1.f &&
        std::fabs(pointer_.x - w * 0.5f) < 1.f) {
      Release(out);
      return;
    }
    pointer_.x += dx;
    out.push_back({InputEvent::Kind::PointerMove, pointer_});
  }

  struct Plan {
    engine::Ref<GameObject> platform;
    float angle = 0.f;
  };
  bool win_;
  Plan plan_;
  bool revivePressed_ = false;
  int lastId_ = -1;
  int sameRingFrames_ = 0;
  bool bold_ = false;
  bool held_ = false;
  Vec2 pointer_{0.f};
  bool tapRelease_ = false;
  Vec2 tapAt_{0.f};
  int cooldown_ = 0;
  std::map<const GameObject*, Cached> spans_;
  SceneObjects objects_;
};

}  // namespace

std::unique_ptr<engine::InputSource> MakeAutoplay(const std::string& mode) {
  if (mode.empty() || mode == "win") return std::make_unique<Autoplay>(true);
  if (mode == "lose") return std::make_unique<Autoplay>(false);
  return nullptr;
}

}  // namespace app
