// The autoplay bot of the headless driver. It looks at the scene as a player looks at the screen
// (which piece of the next ring lies under the ball, where the buttons are) and acts only through
// pointer events: taps on buttons and a held drag that turns the column.
#include "app/autoplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

// An angle in degrees brought into [-180, 180).
float Wrap180(float a) {
  if (a >= -180.f && a < 180.f) return a;  // most are already (and stay exact)
  if (a >= 180.f && a < 540.f) return a - 360.f;
  if (a >= -540.f && a < -180.f) return a + 360.f;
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
 private:
  void Scan(engine::SceneId scene) {
    scene_ = scene;
    for (auto& list : found_) list.clear();
    for (GameObject* o : engine::AllSceneObjects())
      for (size_t i = 0; i < std::size(kNames); ++i)
        if (o->name() == kNames[i]) found_[i].push_back(o);
  }

  engine::SceneId scene_ = -1;
  std::vector<engine::Ref<GameObject>> found_[std::size(kNames)];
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
  // One stretch [lo, hi] of a ring's circle (column-frame degrees, inside [-180, 180]) over which
  // what lies under a ball of the table's margin stays the same.
  struct Piece {
    float lo = 0.f, hi = 0.f;
    Under under = Under::Gap;
    bool onHazard = false;  // a hazard under the whole ball (what the "lose" bot looks for)
  };
  // What the bot knows of a platform, worked out once per platform: its pieces' spans in the
  // column's frame, whether it is the finish, and its circle cut into pieces for one margin.
  struct Cached {
    engine::Ref<GameObject> owner;
    std::vector<Span> spans;
    bool finish = false;
    float margin = -1.f;
    std::vector<Piece> table;
    uint64_t used = 0;
  };
  // A search's finding that the ball is best where it is, kept while nothing it hung on changed.
  struct Decision {
    engine::Ref<GameObject> platform;
    int combo = 0;
    bool touched = false, bold = false;
    float ballAngle = 0.f, margin = 0.f, reachRight = 0.f, reachLeft = 0.f;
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
    for (GameObject* panel : {notices->TipPanel.get(), notices->PausePanel.get()})
      if (panel && panel->activeInHierarchy())
        if (engine::ui::Button* button = engine::ui::FirstButton(panel))
          return TapIfShown(&button->gameObject(), out);
    return false;
  }

  // The timed rest notice (a test panel of the kit): its confirm button takes presses once its
  // countdown is over; until then the bot waits.
  bool CloseTimedNotice(std::vector<InputEvent>& out) {
    const adkit::TipTimer* timer = adkit::TipTimer::instance.get();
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

  // The platform's entry, worked out on first use. A small fixed set of entries is reused (the
  // endless level keeps making new platforms): a gone platform's entry first, else the one used
  // longest ago, so nothing is allocated once the entries' lists have grown.
  Cached& CacheOf(GameObject& platform, engine::Transform& column) {
    ++uses_;
    Cached* slot = nullptr;
    for (Cached& c : cache_) {
      GameObject* owner = c.owner.get();
      if (owner == &platform) {
        c.used = uses_;
        return c;
      }
      if (!slot || (slot->owner && (!owner || c.used < slot->used))) slot = &c;
    }
    Cached& c = *slot;
    c.owner = &platform;
    c.used = uses_;
    c.finish = IsFinish(platform);
    c.margin = -1.f;
    c.spans.clear();
    const engine::Mat4 toColumn = column.worldToLocalMatrix();
    for (int i = 0; i < platform.transform().childCount(); ++i) {
      GameObject& piece = platform.transform().GetChild(i)->gameObject();
      if (!piece.activeSelf()) continue;
      auto* filter = piece.GetComponent<engine::MeshFilter>();
      if (!filter || !filter->mesh || filter->mesh->positions.empty()) continue;
      const engine::Mat4 m = toColumn * piece.transform().localToWorldMatrix();
      Gap gap;
      float turn = 0.f;
      if (TurnAboutAxis(m, turn)) {
        // Turned about the axis only: the mesh's own gap, turned with it.
        gap = GapOf(filter->mesh);
        gap.end += turn;
      } else {
        angles_.clear();
        for (const Vec3& p : filter->mesh->positions) {
          Vec3 q = Vec3(m * engine::Vec4(p, 1.f));
          if (q.x * q.x + q.z * q.z < 1e-6f) continue;
          angles_.push_back(AngleOf(q));
        }
        gap = WidestGap(angles_);
      }
      if (!gap.any) continue;
      Span s;
      s.hazard = piece.CompareTag("Fail");
      if (gap.widest < 4.f) {
        s.halfWidth = 360.f;  // a full ring
      } else {
        s.halfWidth = (360.f - gap.widest) * 0.5f;
        s.centre = Wrap180(gap.end + s.halfWidth);
      }
      c.spans.push_back(s);
    }
    return c;
  }

  // The widest empty stretch of a circle of vertex angles (degrees) and the angle it ends at:
  // a piece covers the circle except that stretch.
  struct Gap {
    bool any = false;
    float widest = 0.f, end = 0.f;
  };
  static Gap WidestGap(std::vector<float>& angles) {
    Gap gap;
    if (angles.empty()) return gap;
    std::sort(angles.begin(), angles.end());
    gap.any = true;
    gap.widest = angles.front() + 360.f - angles.back();
    gap.end = angles.front();
    for (size_t k = 1; k < angles.size(); ++k)
      if (angles[k] - angles[k - 1] > gap.widest) {
        gap.widest = angles[k] - angles[k - 1];
        gap.end = angles[k];
      }
    return gap;
  }

  // The gap of a mesh's vertices about its own y axis, worked out once per mesh (the rings'
  // pieces share a few meshes).
  Gap GapOf(const engine::MeshPtr& mesh) {
    for (const auto& [known, gap] : meshGaps_)
      if (known == mesh) return gap;
    angles_.clear();
    for (const Vec3& p : mesh->positions)
      if (p.x * p.x + p.z * p.z >= 1e-6f) angles_.push_back(AngleOf(p));
    if (meshGaps_.size() >= 64) meshGaps_.clear();  // keeps the list short if meshes come and go
    meshGaps_.emplace_back(mesh, WidestGap(angles_));
    return meshGaps_.back().second;
  }

  // Whether a piece's placement in the column's frame only turns it about the column's axis
  // (with one scale across the ring and any height); `turn` gets the turn in degrees.
  static bool TurnAboutAxis(const engine::Mat4& m, float& turn) {
    const float scale = std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]);
    if (scale < 1e-3f) return false;
    const float tolerance = 1e-5f * scale;
    if (std::fabs(m[0][1]) > tolerance || std::fabs(m[2][1]) > tolerance ||
        std::fabs(m[1][0]) > tolerance || std::fabs(m[1][2]) > tolerance ||
        std::fabs(m[0][0] - m[2][2]) > tolerance || std::fabs(m[0][2] + m[2][0]) > tolerance ||
        std::fabs(m[3][0]) > 1e-5f || std::fabs(m[3][2]) > 1e-5f)
      return false;
    turn = std::atan2(m[2][0], m[2][2]) * 180.f / kPi;
    return true;
  }

  // The platform's circle cut into pieces for a ball of `margin` degrees each side: what lies
  // under it changes only where a span's edge, or an edge moved by the margin, is.
  const std::vector<Piece>& TableOf(Cached& c, float margin) {
    if (c.margin == margin) return c.table;
    c.margin = margin;
    cuts_.clear();
    cuts_.push_back(-180.f);
    for (const Span& s : c.spans) {
      if (s.halfWidth >= 180.f) continue;  // a full ring is the same all round
      if (s.hazard && win_) {
        // Only where the ball starts to touch it matters (the whole ball over it is what the
        // "lose" bot looks for).
        cuts_.push_back(Wrap180(s.centre - s.halfWidth - margin));
        cuts_.push_back(Wrap180(s.centre + s.halfWidth + margin));
        continue;
      }
      for (float edge : {-s.halfWidth, s.halfWidth})
        for (float shift : {-margin, 0.f, margin}) cuts_.push_back(Wrap180(s.centre + edge + shift));
    }
    std::sort(cuts_.begin(), cuts_.end());
    cuts_.push_back(180.f);
    c.table.clear();
    for (size_t k = 0; k + 1 < cuts_.size(); ++k) {
      const float lo = cuts_[k], hi = cuts_[k + 1];
      if (hi <= lo) continue;
      const float mid = 0.5f * (lo + hi);
      Piece piece{lo, hi, At(c.spans, mid, margin), !win_ && OnHazard(c.spans, mid, margin)};
      if (!c.table.empty() && c.table.back().under == piece.under &&
          c.table.back().onHazard == piece.onHazard)
        c.table.back().hi = hi;
      else
        c.table.push_back(piece);
    }
    return c.table;
  }

  // The piece of a table that holds angle `a`.
  static const Piece& PieceAt(const std::vector<Piece>& table, float a) {
    auto it = std::upper_bound(table.begin(), table.end(), a,
                               [](float x, const Piece& p) { return x < p.hi; });
    return it == table.end() ? table.back() : *it;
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

  // How far (degrees) the column can turn after the ball dropped through the ring above `p` and
  // before it reaches `p`; negative when there is no time for it.
  static float ReAimReach(GameObject& p, GameObject* above, const Fall& f) {
    const float ringY = p.transform().position().y;
    const float aboveY = above ? above->transform().position().y : ringY + 15.f;
    const float v = std::sqrt(f.vy * f.vy + 2.f * f.gravity * std::max(0.f, f.ballY - ringY));
    const float perFrameFall = std::max(0.5f, v / 60.f);
    const float window =
        (aboveY - f.radius - 0.6f) - (ringY + 1.5f + f.radius + 0.6f + perFrameFall);
    // The first frame clear of the ring above is often lost to the pass itself.
    const float frames = std::floor(window / perFrameFall) - 3.f;
    if (frames <= 0.f) return -1.f;
    return std::min(180.f, frames * f.perFrame);
  }

  // Whether safe ground lies within `reach` degrees of angle `a` on a ring's table, looked for
  // every 2 degrees either way (a safe stretch narrower than that is no place to aim for on the
  // way down).
  static bool SafeWithin(const std::vector<Piece>& table, float a, float reach) {
    for (float d = 0.f; d <= reach; d += 2.f)
      if (PieceAt(table, Wrap180(a - d)).under == Under::Safe ||
          PieceAt(table, Wrap180(a + d)).under == Under::Safe)
        return true;
    return false;
  }

  // The search of one decision: follows the fall through the gaps below, with the combo rules,
  // to where the ball lands, for whole stretches of angles at once; each stretch whose outcome
  // is the same is offered to `Offer` with its score.
  struct Search {
    game::mc* ball;
    game::Base* base;
    float margin, ballAngle;
    Fall fall;
    int last;
    int bestScore = -1000000;
    float bestDelta = 0.f;
    // Whether some outcome hung on the time left to aim again (which changes as the ball falls).
    bool fallDependent = false;
  };

  void Explore(Search& s, int j, float lo, float hi, int combo, int passes, GameObject* above) {
    const int u = game::mc::Unit();
    for (; j < s.last; ++j) {
      GameObject* p = s.base->platforms[static_cast<size_t>(j)].get();
      if (p && p->activeSelf()) break;
    }
    if (j >= s.last) return Offer(s, lo, hi, win_ ? passes * 10 : passes);
    GameObject& platform = *s.base->platforms[static_cast<size_t>(j)].get();
    Cached& cached = CacheOf(platform, s.base->transform());
    const bool finish = cached.finish;
    const std::vector<Piece>& table = TableOf(cached, s.margin);
    const int id = s.ball->currentPlayformId;
    const bool touched = s.ball->currentPlatform.get() != nullptr;
    auto first = std::upper_bound(table.begin(), table.end(), lo,
                                  [](float x, const Piece& p) { return x < p.hi; });
    for (auto it = first == table.begin() ? first : first - 1; it != table.end(); ++it) {
      const Piece& piece = *it;
      if (piece.lo > hi) break;
      const float a = std::max(lo, piece.lo), b = std::min(hi, piece.hi);
      if (b < a) continue;
      if (piece.under == Under::Gap) {
        Explore(s, j + 1, a, b, (j == id && touched) ? u : combo + u, passes + 1, &platform);
        continue;
      }
      if (finish) {
        Offer(s, a, b, win_ ? 1000 : -1000);
        continue;
      }
      if (combo > 3 * u) {  // the contact smashes this platform and the ball goes on
        Explore(s, j + 1, a, b, u, passes + 1, &platform);
        continue;
      }
      if (!win_) {
        Offer(s, a, b, piece.onHazard ? 1000 : passes);
        continue;
      }
      if (piece.under == Under::Safe) {
        Offer(s, a, b, passes * 10);
        continue;
      }
      // A hazard, or the edge of a piece (which knocks the ball sideways): fine only when the
      // fall leaves time to aim again, at a safe piece within reach.
      const int fail = piece.under == Under::Hazard ? -1000 : -500;
      const bool reAim = passes > 0 && !bold_;
      s.fallDependent = s.fallDependent || reAim;
      const float reach = reAim ? ReAimReach(platform, above, s.fall) : -1.f;
      if (passes == 0 || (!bold_ && reach < 0.f)) {
        Offer(s, a, b, fail);
        continue;
      }
      if (bold_) {
        Offer(s, a, b, passes);
        continue;
      }
      // Cut the stretch where the nearest safe piece comes within reach or goes out of it.
      float from = a;
      auto offerUpTo = [&](float to) {
        if (to < from) return;
        const float x = 0.5f * (from + to);
        Offer(s, from, to, SafeWithin(table, x, reach) ? passes : fail);
        from = to;
      };
      cuts2_.clear();
      for (const Piece& q : table)
        if (q.under == Under::Safe)
          for (float edge : {q.lo - reach, q.hi + reach}) {
            const float w = Wrap180(edge);
            if (w > a && w < b) cuts2_.push_back(w);
          }
      std::sort(cuts2_.begin(), cuts2_.end());
      for (float cut : cuts2_) offerUpTo(cut);
      offerUpTo(b);
    }
  }

  // A stretch [lo, hi] of angles with one score: its angle nearest to the ball's (a little
  // inside the stretch) is a candidate.
  static void Offer(Search& s, float lo, float hi, int score) {
    if (score < s.bestScore) return;
    float d;
    if (s.ballAngle >= lo && s.ballAngle <= hi) {
      d = 0.f;
    } else {
      const float inset = std::min(0.3f, 0.5f * (hi - lo));
      const float toLo = Wrap180(s.ballAngle - lo), toHi = Wrap180(s.ballAngle - hi);
      d = std::fabs(toLo) <= std::fabs(toHi) ? Wrap180(s.ballAngle - (lo + inset))
                                             : Wrap180(s.ballAngle - (hi - inset));
    }
    if (score > s.bestScore || std::fabs(d) < std::fabs(s.bestDelta)) {
      s.bestScore = score;
      s.bestDelta = d;
    }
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
    // The ball's distance from the axis, to a hundredth: the tables of the rings below are cut
    // for the margin it gives and are kept while it stays.
    const float radius =
        std::round(std::max(1.f, std::sqrt(local.x * local.x + local.z * local.z)) * 100.f) /
        100.f;
    // The ball covers about this many degrees of the ring at its radius, plus some slack.
    const float margin = std::atan2(1.f, radius - 1.f) * 180.f / kPi + 2.5f;

    // Turn only while the ball is clear of every ring: a turning ring would hit its side.
    float vy = 0.f;
    if (const engine::Rigidbody* body = ball.body()) vy = body->velocity().y;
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
    // The farthest turn either way (degrees, d > 0 and d < 0) that fits in the frames left.
    auto reach = [&](float sign) {
      const float room = (-sign / degPerPixel) < 0.f ? pointer_.x - lo : hi - pointer_.x;
      const float px = held_ ? std::max(std::min(room, (frames + 1e-3f) * maxPixels),
                                        (frames - 2.f + 1e-3f) * maxPixels)
                             : (frames - 1.f + 1e-3f) * maxPixels;
      return std::clamp(px * std::fabs(degPerPixel), 0.f, 180.f);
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
      const float right = reach(1.f), left = reach(-1.f);
      // A decision to stay holds while the ring, the combo and the ball's angle are the same
      // and no more turn is within reach than when it was made.
      const Decision now{platform, ball.scoreInRow, ball.currentPlatform.get() != nullptr,
                         bold_, ballAngle, margin, right, left};
      if (stay_.platform.get() == platform && stay_.combo == now.combo &&
          stay_.touched == now.touched && stay_.bold == now.bold && stay_.margin == margin &&
          std::fabs(stay_.ballAngle - ballAngle) < 0.01f && right <= stay_.reachRight &&
          left <= stay_.reachLeft)
        return;
      stay_.platform = nullptr;
      Fall fall;
      fall.ballY = ballWorld.y;
      fall.vy = vy;
      fall.radius = ballRadius;
      fall.perFrame = perFrame;
      fall.gravity = g;
      Search s{&ball, &base, margin, ballAngle, fall,
               std::min(static_cast<int>(base.platforms.size()), id + kRingsAhead)};
      const int combo = ball.scoreInRow;
      // Candidates are a = ballAngle - d for d in [-left, right], split where it wraps.
      if (right + left >= 360.f) {
        Explore(s, id, -180.f, 180.f, combo, 0, nullptr);
      } else {
        const float from = ballAngle - right, to = ballAngle + left;
        if (from < -180.f) {
          Explore(s, id, from + 360.f, 180.f, combo, 0, nullptr);
          Explore(s, id, -180.f, to, combo, 0, nullptr);
        } else if (to > 180.f) {
          Explore(s, id, from, 180.f, combo, 0, nullptr);
          Explore(s, id, -180.f, to - 360.f, combo, 0, nullptr);
        } else {
          Explore(s, id, from, to, combo, 0, nullptr);
        }
      }
      // Stay put when the angle under the ball is as good as any (and look again next frame
      // when the outcome hung on the fall).
      if (std::fabs(s.bestDelta) < 0.5f) {
        if (!s.fallDependent) stay_ = now;
        return;
      }
      plan_.platform = platform;
      plan_.angle = Wrap180(ballAngle - s.bestDelta);
      delta = s.bestDelta;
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
  Decision stay_;
  bool revivePressed_ = false;
  int lastId_ = -1;
  int sameRingFrames_ = 0;
  bool bold_ = false;
  bool held_ = false;
  Vec2 pointer_{0.f};
  bool tapRelease_ = false;
  Vec2 tapAt_{0.f};
  int cooldown_ = 0;
  // The rings a search follows below the ball, and more cache entries than that, so a search
  // never reuses an entry it is still reading.
  static constexpr int kRingsAhead = 8;
  std::array<Cached, 2 * kRingsAhead> cache_;
  uint64_t uses_ = 0;
  std::vector<std::pair<engine::MeshPtr, Gap>> meshGaps_;
  // Scratch lists kept between decisions, so a decision allocates nothing.
  std::vector<float> angles_, cuts_, cuts2_;
  SceneObjects objects_;
};

}  // namespace

std::unique_ptr<engine::InputSource> MakeAutoplay(const std::string& mode) {
  if (mode.empty() || mode == "win") return std::make_unique<Autoplay>(true);
  if (mode == "lose") return std::make_unique<Autoplay>(false);
  return nullptr;
}

}  // namespace app
