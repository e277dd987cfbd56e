// The ball controller: per-frame labels, drag and pass check, the after-frame kick, the contact
// rules, smash, shatter and pop-up tasks, the shop, fail, win, next level, restart, revive and
// the cohort switches.
#include "game/ball.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>

#include "adkit/analytics_events.h"
#include "adkit/qx_ad_manager.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/services.h"
#include "engine/core/store.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/haptics.h"
#include "engine/platform/leaderboard.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/column.h"
#include "game/main_camera.h"
#include "game/menu.h"
#include "game/stored_keys.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

void SetText(const Ref<engine::ui::Text>& text, const std::string& value) {
  if (auto* t = text.get()) t->SetText(value);
}

void SetActive(const Ref<GameObject>& object, bool active) {
  if (auto* o = object.get()) o->SetActive(active);
}

template <class C>
void SetObjectActive(const Ref<C>& component, bool active) {
  if (auto* c = component.get()) c->gameObject().SetActive(active);
}

template <class C>
void Play(const Ref<C>& component) {
  if (auto* c = component.get()) c->Play();
}

// How far down the column platform `id` of `count` lies, id / (count - 1) times `scale` (1 for a
// ratio, 100 for a percentage); 0 while the list holds fewer than two platforms.
double Progress(int id, int count, double scale = 1.0) {
  if (count < 2) return 0.0;
  return static_cast<double>(id) * scale / static_cast<double>(count - 1);
}

const engine::Quat kPickupTurn = engine::EulerToQuat({-90.f, 0.f, 0.f});

// The turn a shattered piece tumbles by in a frame of `dt` seconds (what Rotate would make of
// these angles). Frames mostly last the same, so the last one is kept: every shattered ring
// takes it each frame, and it costs six sines and cosines to make.
engine::Quat TumbleFor(float dt) {
  // Kept by the bits of the frame time, so -0 and NaN are told apart like any other value.
  static std::optional<uint32_t> madeFor;
  static engine::Quat tumble{1.f, 0.f, 0.f, 0.f};
  const uint32_t bits = std::bit_cast<uint32_t>(dt);
  if (madeFor != bits) {
    tumble = engine::EulerToQuat({45.f * dt, 90.f * dt, 20.f * dt});
    madeFor = bits;
  }
  return tumble;
}

}  // namespace

mc::mc() { versionNames = {"Base", "WorldBuilder", "ShorterLevels", "Animations"}; }

int mc::Unit() { return Base::currentLevel + 1; }

engine::Rigidbody* mc::body() const {
  if (!rt_.body) {
    auto& r = const_cast<engine::NotCopied<Runtime>&>(rt_);
    r.body = gameObject().GetComponent<engine::Rigidbody>();
  }
  return rt_.body.get();
}

bool mc::BelowTheFloor(float y) const {
  const Base* base = Base::Instance();
  if (!base) return y < std::numeric_limits<float>::max() - kFloorDepth;
  // A ball above the floor under the newest platform is above the column's floor.
  if (const std::optional<float> newest = base->NewestPlatformY();
      newest && !(y < *newest - kFloorDepth))
    return false;
  return y < base->LowestPlatformY() - kFloorDepth;
}

int mc::platformCount() const {
  Base* base = Base::Instance();
  return base ? static_cast<int>(base->platforms.size()) : 0;
}

GameObject* mc::PlatformAt(int index) const {
  Base* base = Base::Instance();
  if (!base || index < 0 || index >= static_cast<int>(base->platforms.size())) return nullptr;
  return base->platforms[static_cast<size_t>(index)].get();
}

// ----- Hooks -----

void mc::Awake() {
  gameId = GameType::GAME_ANIM;
  // The ball only ever moves up and down its line; turning rings lift it onto their top or let
  // it pass below, but never push it sideways or hold it inside.
  if (engine::Rigidbody* rb = body()) {
    rb->freezePositionX = true;
    rb->freezePositionZ = true;
  }
}

void mc::Start() {
  // The balance is the player's money: it carries over every scene load and every start of the
  // game (absent: 0), so a prize or a purchase is never undone by the next reload.
  currency = engine::Prefs::GetInt(StoredKeys::kCurrency);
  currentObjectLevel = engine::Prefs::GetInt(StoredKeys::kCurrentObjectLevel);
  UpdateObjects();
  currentPlatform = nullptr;
  SetText(best, "最佳: " + std::to_string(engine::Prefs::GetInt(StoredKeys::kBestScore)));
  SetText(levelFrom, std::to_string(Base::currentLevel + 1));
  SetText(levelTo, std::to_string(Base::currentLevel + 2));
  SocialAuthenticate();
}

void mc::Update() {
  // Labels: only written when the value changed, so a steady frame builds no strings.
  if (rt_.shownScoreNow != scoreNow) {
    rt_.shownScoreNow = scoreNow;
    SetText(scoreNowText, std::to_string(scoreNow));
  }
  if (rt_.shownScore != score) {
    rt_.shownScore = score;
    SetText(scoreText, std::to_string(score));
  }
  if (rt_.shownCurrency != currency) {
    rt_.shownCurrency = currency;
    SetText(currencyText, std::to_string(currency));
  }
  const int count = platformCount();
  if (count >= 2 && currentPlayformId / (count - 1) == 1) SetObjectActive(LevelPassedPin, true);

  const int u = Unit();

  // Drag grows from startDrag at the first platform to finalDrag at the last.
  if (engine::Rigidbody* rb = body()) {
    float p = engine::Clamp01(static_cast<float>(Progress(currentPlayformId, count)));
    rb->drag = startDrag + (finalDrag - startDrag) * p;
  }

  // Pass check. An index outside the list (the finish passed, or a list that shrank) does
  // nothing rather than reading past its end.
  if (GameObject* platform = PlatformAt(currentPlayformId)) {
    if (transform().position().y < platform->transform().position().y) {
      if (auto* p = pass.get()) {
        p->pitch = static_cast<float>(scoreInRow) * 0.2f / static_cast<float>(u) + 1.f;
        p->Play();
      }
      // Whether the ball touched this platform is decided before the shatter detaches its
      // pieces; afterwards no piece has the platform as its parent any more.
      GameObject* touched = currentPlatform.get();
      const bool clean = !touched || touched->parentObject() != platform;
      StartTask(destroyLayerTask(platform));
      if (UI* ui = UI::Instance()) ui->Play();
      SetActive(bestUI, false);
      if (clean) {
        if (auto* tpl = psPickup.get())
          engine::Instantiate(tpl, platform->transform().position(), kPickupTurn);
        ++currentPlayformId;
        StartTask(plusTask(scoreInRow));
        score += scoreInRow;
        scoreInRow += u;
      } else {
        if (auto* tpl = psPickup.get())
          engine::Instantiate(tpl, touched->transform().position(), kPickupTurn);
        ++currentPlayformId;
        scoreInRow = u;
        StartTask(plusTask(u));
        score += u;
      }
      currentPlatform = nullptr;
    }
  }

  // The column's floor: a ball in play below the lowest platform can never land again (it was
  // knocked past the finish, or fell beside the column); the run is over.
  if (isActive && count > 0 && BelowTheFloor(transform().position().y)) Fail();

  const bool burning = scoreInRow > BurnThreshold();
  SetObjectActive(psBurn, burning);
  SetObjectActive(psBurn1, burning);

  if (auto* m = mat.get()) m->bounciness = scoreNow != 0 ? kBounciness : 0.f;
}

void mc::LateUpdate() {
  if (!setUpvelocity) return;
  if (engine::Rigidbody* rb = body()) rb->SetVelocity({0.f, kKickSpeed, 0.f});
  setUpvelocity = false;
}

void mc::Squash() {
  if (auto* a = anim.get()) a->Play("Base Layer.Splash", -1, 0.f);
}

void mc::BounceBack(bool strong, bool splashSound) {
  if (strong)
    engine::Haptics::MediumImpact();
  else
    engine::Haptics::LightImpact();
  if (splashSound) Play(splash);
  setUpvelocity = true;
  Squash();
}

void mc::OnCollisionEnter(const engine::Collision& collision) {
  GameObject* other = collision.gameObject;
  if (!other) return;
  // Debris of a platform shattered earlier in this step (its colliders are switched off) may
  // still report a contact from that step; it belongs to no platform any more.
  if (collision.collider && !collision.collider->enabled()) return;
  const int u = Unit();
  // The pieces of a ring meet edge to edge, and a ball landing on a seam touches two of them in
  // the same step. That is one bounce: another piece of the ring met in the same frame adds
  // only its hazard rule (no second kick, splash mark or sound). The same piece met again keeps
  // its own rule.
  GameObject* ring = other->parentObject();
  const int64_t frame = engine::Time::frameCount();
  const bool sameBounce = ring && rt_.bounceFrame == frame && rt_.bounceRing.get() == ring &&
                          currentPlatform.get() != other;
  rt_.bounceFrame = frame;
  rt_.bounceRing = ring;

  if (other->CompareTag("Fail")) {
    if (scoreInRow > SmashThreshold()) {
      currentPlatform = other;
      scoreInRow = u;
      ForceDestroy();
    } else {
      Fail();
    }
  }

  if (sameBounce) return;

  if (other->CompareTag("Finish")) {
    Win();
    scoreInRow = 0;
  } else if (currentPlatform.get() != other) {
    currentPlatform = other;
    if (scoreInRow > SmashThreshold()) {
      ForceDestroy();
      scoreInRow = u;
    } else {
      scoreInRow = u;
      PlaceDecal();
      BounceBack(true, true);
    }
  } else {
    scoreInRow = u;
    PlaceDecal();
    BounceBack(false, false);
    if (scoreNow != 0) {
      Play(splash);
    } else {
      Fail();
    }
  }

  Play(psSplash);
}

void mc::PlaceDecal() {
  GameObject* piece = currentPlatform.get();
  if (decal.empty() || !piece) return;
  GameObject* tpl =
      decal[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(decal.size())))].get();
  if (!tpl) return;
  Vec3 ball = transform().position();
  Vec3 at{ball.x, piece->transform().position().y + 1.5f, ball.z};
  GameObject* copy =
      engine::Instantiate(tpl, at, engine::Quat(1.f, 0.f, 0.f, 0.f), &piece->transform());
  if (!copy) return;
  copy->transform().SetLocalScale({0.001f, 0.001f, 0.001f});
  copy->transform().SetLocalEulerAngles(
      {0.f, 0.f, static_cast<float>(engine::Random::Range(-180, 180))});
  // Bounded: the oldest mark still there makes way (marks on rings already gone count for none).
  auto& placed = rt_.decals;
  placed.emplace_back(copy);
  if (placed.size() > kMaxDecals) {
    placed.erase(std::remove_if(placed.begin(), placed.end(),
                                [](const engine::Ref<GameObject>& d) { return !d; }),
                 placed.end());
    if (placed.size() > kMaxDecals) {
      engine::Destroy(placed.front().get());
      placed.pop_front();
    }
  }
}

void mc::ForceDestroy() {
  GameObject* platform = PlatformAt(currentPlayformId);
  if (!platform) return;  // nothing to smash past the end of the list
  ++rt_.smashes;
  Play(extraSplash);
  StartTask(plusTask(scoreInRow));
  score += scoreInRow;
  if (auto* tpl = psPickup.get()) {
    GameObject* copy = engine::Instantiate(tpl, platform->transform().position(), kPickupTurn);
    if (copy)
      if (auto* ps = copy->GetComponent<engine::ParticleSystem>()) ps->Play();
  }
  if (mcMat) {
    engine::Transform& t = platform->transform();
    for (int i = 0; i < t.childCount(); ++i)
      if (auto* r = t.GetChild(i)->gameObject().GetComponent<engine::Renderer>())
        r->SetMaterial(mcMat);
  }
  StartTask(destroyLayerTask(platform));
  BounceBack(true, true);
  ++currentPlayformId;
}

engine::Task mc::destroyLayerTask(Ref<GameObject> layer) {
  if (gameId == GameType::GAME_ANIM) {
    if (UI* ui = UI::Instance()) {
      Play(ui->psGrow);
      if (auto* a = ui->blimAnimator.get()) a->Play("Base Layer.Blim");
    }
  }
  GameObject* platform = layer.get();
  if (!platform) co_return;
  if (auto* a = platform->GetComponent<engine::Animator>()) a->SetEnabled(false);
  std::vector<Ref<GameObject>> pieces;
  engine::Transform& pt = platform->transform();
  pieces.reserve(static_cast<size_t>(pt.childCount()));
  for (int i = 0; i < pt.childCount(); ++i) pieces.emplace_back(&pt.GetChild(i)->gameObject());
  for (auto& piece : pieces) {
    piece->transform().SetParent(nullptr, true);
    // Debris flies out at 100 units per second; left solid it would knock the ball off the
    // column or touch it again as a new piece.
    for (auto* collider : piece->GetComponentsInChildren<engine::Collider>(true))
      collider->SetEnabled(false);
  }

  float t = 0.f, v = 0.f;
  const float gravityY = engine::Physics::gravity().y;
  for (;;) {
    if (t >= 1.f) {
      for (auto& piece : pieces)
        if (piece) piece->SetActive(false);
      if (layer) layer->SetActive(false);
      co_return;
    }
    const float dt = engine::Time::deltaTime();
    t += dt;
    v += dt * gravityY;
    // Every piece tumbles by the same turn this frame.
    const engine::Quat tumble = TumbleFor(dt);
    for (auto& piece : pieces) {
      GameObject* p = piece.get();
      if (!p || !p->activeSelf()) continue;  // put away early, out of sight
      engine::Transform& tr = p->transform();
      Vec3 f = tr.forward();
      tr.SetPosition(tr.position() + Vec3(f.x * dt * 100.f, v * dt, f.z * dt * 100.f));
      tr.SetLocalRotation(tr.localRotation() * tumble);
    }
    co_await engine::NextFrame();
  }
}

engine::Task mc::plusTask(int plusScore) {
  GameObject* parent = canvas.get();
  GameObject* tpl = plusTemplate.get();
  engine::Log::Info("666");
  if (!tpl || !parent) co_return;
  Ref<GameObject> popup = engine::Instantiate(tpl, &parent->transform());
  {
    const Vec3 p = popup->transform().position();
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(p.x),
                  static_cast<double>(p.y), static_cast<double>(p.z));
    engine::Log::Info(buf);
  }
  if (auto* a = popup->GetComponent<engine::Animator>()) a->Play("Base Layer.plus", -1, 0.f);
  if (popup->transform().childCount() > 0)
    if (auto* text = popup->transform().GetChild(0)->gameObject().GetComponent<engine::ui::Text>())
      text->SetText("+" + std::to_string(plusScore));
  Ref<GameObject> extra;
  const int u = Unit();
  if ((scoreInRow == 3 * u || scoreInRow == 5 * u) && plusAwesomeTemplate) {
    extra = engine::Instantiate(plusAwesomeTemplate.get(), &parent->transform());
    if (extra)
      if (auto* a = extra->GetComponent<engine::Animator>()) a->Play("Base Layer.plus", -1, 0.f);
  }
  co_await engine::WaitSeconds{0.95};
  if (popup) engine::Destroy(popup.get());
  if (extra) engine::Destroy(extra.get());
}

// ----- Shop -----

void mc::AddMoney(int money) {
  // The coins come from the store, so any int may be there: the sum saturates at the ends of the
  // int range instead of overflowing.
  const long long sum = static_cast<long long>(currency) + money;
  currency = static_cast<int>(
      std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  engine::Prefs::SetInt(StoredKeys::kCurrency, currency);
}

void mc::UpdateObjects() {
  for (int i = 0; i < currentObjectLevel && i < static_cast<int>(objects.size()); ++i)
    SetActive(objects[static_cast<size_t>(i)], true);
  const bool priced =
      currentObjectLevel >= 0 && currentObjectLevel < static_cast<int>(currencyList.size());
  // A missing price is never affordable: the list holds one entry more than the objects.
  const int price = priced ? currencyList[static_cast<size_t>(currentObjectLevel)] : 0;
  SetActive(AnimatedButton, priced && currency >= price);
  if (priced) SetText(levelUpText, std::to_string(price));
}

void mc::LevelUp() {
  if (currentObjectLevel < 0 || currentObjectLevel >= static_cast<int>(currencyList.size())) return;
  const int price = currencyList[static_cast<size_t>(currentObjectLevel)];
  if (currency < price) return;
  if (currentObjectLevel >= static_cast<int>(objects.size())) {
    if (UI* ui = UI::Instance()) ui->ShopClicked();
    return;
  }
  AddMoney(-price);
  ++currentObjectLevel;
  engine::Prefs::SetInt(StoredKeys::kCurrentObjectLevel, currentObjectLevel);
  UpdateObjects();
  if (GameObject* unlocked = objects[static_cast<size_t>(currentObjectLevel - 1)].get())
    if (auto* a = unlocked->GetComponent<engine::Animator>()) a->Play("Base Layer.appear", -1, 0.f);
}

// ----- Leaderboard -----

void mc::SocialAuthenticate() {
  if (engine::Leaderboard::IsSignedIn()) return;
  Ref<mc> self = this;
  engine::Leaderboard::SignIn([self](bool ok) {
    if (mc* m = self.get()) m->AuthCallback(ok);
  });
}

void mc::AuthCallback(bool success) {
  engine::Log::Info(std::string("Authentication finished: ") + (success ? "True" : "False"));
}

void mc::ReportScore(float value) {
  std::ostringstream s;
  s << value;
  engine::Log::Info("Report Score: " + s.str());
}

// ----- Outcome -----

void mc::Fail() {
  scoreInRow = 0;
  isActive = false;
  if (engine::Rigidbody* rb = body()) rb->isKinematic = true;
  SetActive(restartMenu, true);
  Play(death);
  transform().SetLocalScale({2.3f, 1.7f, 2.3f});
  const int count = platformCount();
  const int percent = static_cast<int>(Progress(currentPlayformId, count, 100.0));
  SetText(restartPercentage, std::to_string(percent) + "% 完成度");
  adkit::AnalyticsEvents::Send(adkit::AnalyticsEvents::kLevelFail, "percentage", percent);
  if (engine::Prefs::HasKey(StoredKeys::kSessionsCount))
    sessionsCount = engine::Prefs::GetInt(StoredKeys::kSessionsCount);
  if (sessionsCount == 5 || sessionsCount == 25 || sessionsCount == 100 || sessionsCount == 200 ||
      sessionsCount == 500)
    if (UI* ui = UI::Instance()) ui->StartRateUs();
  SetActive(bestUI, false);
  if (!reviveShown) {
    reviveShown = true;
    if (UI* ui = UI::Instance()) ui->ShowRevive();
  }
  ReportScore(static_cast<float>(score));
  if (engine::Prefs::GetInt(StoredKeys::kBestScore) < score) {
    SetObjectActive(newRecord, true);
    engine::Prefs::SetInt(StoredKeys::kBestScore, score);
    SetText(newRecord, "NEW RECORD!\n" + std::to_string(score));
  }
}

void mc::Win() {
  // Two finish pieces can meet the ball in one step; a run that is already over (won, or failed
  // on a hazard in the same step) must not win again and skip a level.
  if (!isActive) return;
  adkit::AnalyticsEvents::Send(adkit::AnalyticsEvents::kLevelWin, "level", Base::currentLevel);
  adkit::QXADManager::ShowADOnFinish();
  isActive = false;
  if (engine::Rigidbody* rb = body()) rb->isKinematic = true;
  if (gameId == GameType::GAME_ANIM) {
    if (MainCamera* cam = MainCamera::Instance()) {
      cam->isFolloving = false;
      cam->StartTask(cam->GoUpTask());
    }
  }
  SetText(levelText, "Level " + std::to_string(Base::currentLevel + 1) + " passed");
  StartTask(NextLevel());
}

engine::Task mc::NextLevel() {
  ++Base::currentLevel;
  engine::Prefs::SetInt(StoredKeys::kCurrentLevel, Base::currentLevel);
  if (gameId == GameType::GAME_ANIM) {
    const float h = transform().position().y;
    for (int i = 0; i < 10; ++i) {
      if (auto* tpl = finishTemplate.get())
        engine::Instantiate(tpl, Vec3(0.f, h + 5.f * static_cast<float>(i), 0.f),
                            engine::Quat(1.f, 0.f, 0.f, 0.f));
      co_await engine::WaitSeconds{0.1};
    }
  }
  SetActive(winMenu, true);
  co_await engine::WaitSeconds{1.5};
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

void mc::Restart() { StartTask(AddMoneyRestartTask()); }

engine::Task mc::AddMoneyRestartTask() {
  const int stored = engine::Prefs::HasKey(StoredKeys::kSessionsCount)
                         ? engine::Prefs::GetInt(StoredKeys::kSessionsCount)
                         : sessionsCount;
  // A counter saturates: at the largest integer it stays there instead of wrapping negative.
  sessionsCount = stored < std::numeric_limits<int>::max() ? stored + 1 : stored;
  engine::Prefs::SetInt(StoredKeys::kSessionsCount, sessionsCount);
  score = 0;
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
  co_await engine::NextFrame();
}

void mc::Revive() {
  adkit::AnalyticsEvents::Send(adkit::AnalyticsEvents::kRevive, "level", Base::currentLevel);
  transform().SetLocalScale({1.816f, 1.816f, 1.816f});
  isActive = true;
  if (engine::Rigidbody* rb = body()) rb->isKinematic = false;
  SetActive(restartMenu, false);
  // Stepped back to the platform passed last; before the first pass there is none, and the
  // block goes in front of the first platform instead of at an index before the list.
  currentPlayformId = std::max(0, currentPlayformId - 1);
  transform().SetPosition(transform().position() + Vec3(0.f, 20.f, 0.f));
  if (Base* base = Base::Instance()) base->Revive(currentPlayformId);
  if (engine::Camera* cam = engine::Camera::main())
    cam->transform().SetPosition(cam->transform().position() + Vec3(0.f, 20.f, 0.f));
}

// ----- Cohorts -----

void mc::SwitchCohort(int index) {
  engine::Prefs::DeleteAll();
  engine::Prefs::SetString(StoredKeys::kCohort, versionNames[static_cast<size_t>(index)]);
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}
void mc::StartBase() { SwitchCohort(0); }
void mc::StartWorld() { SwitchCohort(1); }
void mc::StartShort() { SwitchCohort(2); }
void mc::StartAnimations() { SwitchCohort(3); }

const engine::ReceiverTable& mc::receivers() const {
  static const engine::ReceiverTable table = engine::ReceiverTable::Of<mc>({
      {"Restart", &mc::Restart},
      {"LevelUp", &mc::LevelUp},
      {"Revive", &mc::Revive},
      {"Fail", &mc::Fail},
      {"Win", &mc::Win},
      {"UpdateObjects", &mc::UpdateObjects},
      {"StartBase", &mc::StartBase},
      {"StartWorld", &mc::StartWorld},
      {"StartShort", &mc::StartShort},
      {"StartAnimations", &mc::StartAnimations},
  });
  return table;
}

}  // namespace game
