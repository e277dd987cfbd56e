// The menu layer: sound switch, progress bar, settings, shop, leaderboard, revive offer and the
// wheel of fortune.
#include "game/menu.h"

#include <cmath>
#include <numbers>

#include "adkit/analytics_events.h"
#include "adkit/qx_ad_manager.h"
#include "adkit/qx_reward_manager.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/services.h"
#include "engine/core/store.h"
#include "engine/core/time.h"
#include "engine/platform/haptics.h"
#include "engine/platform/leaderboard.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/ball.h"
#include "game/column.h"
#include "game/stored_keys.h"

namespace game {
namespace {
// Drives the game scene's menu from button calls and a per-frame update. Update reads the ball's
// platform index and the column's platform list and turns them into one progress value for the
// bar, its colour and the travelling effect. Button handlers mostly switch panels, while the
// revive countdown and the wheel spin run as tasks spread over frames. The sound state lives in
// the stored preferences, so Start and the sound button both derive volume and icon from it. Scene
// references are checked before use, so a missing object skips its step.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (auto* o = object.get()) o->SetActive(active);
}
}  // namespace

void UI::PlayClick() {
  if (auto* c = click.get()) c->Play();
}

// An absent key counts as on, so the first press ever stores 0. A stored value other than 1, such
// as 2, reads as off, and the next press stores 1.
bool UI::SoundOn() {
  return !engine::Prefs::HasKey(StoredKeys::kSoundsOn) ||
         engine::Prefs::GetInt(StoredKeys::kSoundsOn) == 1;
}

void UI::ShowSoundState(bool on) {
  SetActive(soundOnIcon, on);
  SetActive(soundOffIcon, !on);
}

void UI::Start() {
  const bool on = SoundOn();
  engine::AudioListener::SetVolume(on ? 1.f : 0.f);
  ShowSoundState(on);
  SetActive(noadsButton, false);
}

void UI::Update() {
  mc* ball = mc::Instance();
  Base* base = Base::Instance();
  if (!ball || !base) return;
  const int count = static_cast<int>(base->platforms.size());
  // The first platform is 0 and the last is 1, hence count - 1: with 11 platforms, index 5 gives 5
  // / 10 = 0.5. Fewer than two platforms give 0, which avoids dividing by zero.
  const float p =
      count < 2 ? 0.f : static_cast<float>(ball->currentPlayformId) / static_cast<float>(count - 1);
  const engine::Color c = engine::Color::Lerp(colorStart, colorEnd, p);
  if (auto* bar = ball->progression.get()) {
    bar->SetFillAmount(p);
    bar->color = c;
  }
  if (auto* img = StartImage()) img->color = c;
  engine::Transform* start = pointStart.get();
  engine::Transform* end = pointEnd.get();
  engine::Camera* cam = engine::Camera::main();
  if (start && end && cam && psGrow) {
    engine::Vec3 a = start->position(), b = end->position();
    a.z += 1.f;
    b.z += 1.f;
    const engine::Vec3 wa = cam->ScreenToWorldPoint(a), wb = cam->ScreenToWorldPoint(b);
    // The clamp stops the small lead from carrying the effect past the bar's end: 0.5 becomes
    // 0.51, but 1 stays 1.
    const float t = engine::Clamp01(p + 0.01f);
    psGrow->transform().SetPosition(wa + (wb - wa) * t);
  }
  // Strictly above 0.7: with 11 platforms index 7 does not switch it on, index 8 does. Nothing in
  // this method switches it off again.
  if (p > 0.7f)
    if (auto* blim = blimAnimator.get()) blim->SetEnabled(true);
}

engine::ui::Image* UI::StartImage() {
  engine::Transform* start = pointStart.get();
  if (!start) return nullptr;
  engine::GameObject& o = start->gameObject();
  Found& f = startImage_;
  // A search that found no image is remembered too, so it is not repeated each frame until the
  // object or its stamp changes.
  if (f.on.get() != &o || f.stamp != o.componentStamp()) {
    f.on = &o;
    f.stamp = o.componentStamp();
    f.image = o.GetComponent<engine::ui::Image>();
  }
  return f.image.get();
}

void UI::Play() {
  // The ball calls this at every platform it passes; only the call that starts the run counts as
  // a level start.
  mc* ball = mc::Instance();
  if (ball && !ball->isGameStarted) {
    ball->isGameStarted = true;
    adkit::AnalyticsEvents::Send(adkit::AnalyticsEvents::kLevelStart, "level", Base::currentLevel);
  }
  SetActive(MM, false);
}

void UI::SettingsClicked() {
  // Read once before any switch, because restoreButton itself is changed below and the later lines
  // still need the old state.
  const bool visible = restoreButton && restoreButton->activeInHierarchy();
  SetActive(noadsButton, false);
  SetActive(restoreButton, !visible);
  SetActive(soundButton, !visible);
  SetActive(shopButton, visible);
  SetActive(gcButton, !visible);
  PlayClick();
}

void UI::SoundsClicked() {
  const bool on = !SoundOn();
  engine::Prefs::SetInt(StoredKeys::kSoundsOn, on ? 1 : 0);
  engine::AudioListener::SetVolume(on ? 1.f : 0.f);
  ShowSoundState(on);
  PlayClick();
}

void UI::ShopClicked() {
  adkit::QXADManager::ShowADOnPlay();
  if (auto* a = skinsComingSoon.get()) a->Play("Base Layer.comingSoon", 0, 0.f);
}

void UI::ShowRevive() { reviveTask_ = StartTask(reviveTask()); }

// A stopped countdown never reaches its own hiding step, so the panel is hidden here. Clearing the
// id keeps a second call from stopping the same task again.
void UI::EndReviveOffer() {
  if (reviveTask_) StopTask(reviveTask_);
  reviveTask_ = 0;
  SetActive(reviveBlock, false);
}

engine::Task UI::reviveTask() {
  SetActive(reviveBlock, true);
  float remaining = 4.f;
  do {
    remaining -= engine::Time::deltaTime();
    // The factor maps the 4 seconds to a full indicator: 3 seconds left give 0.75.
    if (auto* fill = filledImage.get()) fill->SetFillAmount(remaining * 0.25f);
    co_await engine::NextFrame();
  } while (remaining > 0.f);
  SetActive(reviveBlock, false);
}

void UI::Revive() {
  // The replies may come after this menu is gone, so they capture a Ref and test it instead of
  // holding a bare this.
  engine::Ref<UI> self = this;
  reviveRequest_ = adkit::QXADManager::RequestRewardedVideo(
      [self] {
        UI* ui = self.get();
        if (!ui) return;  // the scene that asked was unloaded meanwhile
        ui->PlayClick();
        SetActive(ui->reviveBlock, false);
        ui->ReviveSuccessful(true);
      },
      [self](const std::string&) {
        // No reward is coming: the player need not wait out the countdown.
        if (UI* ui = self.get()) ui->EndReviveOffer();
      });
}

void UI::OnDestroy() { adkit::QXRewardManager::Cancel(reviveRequest_); }

void UI::ReviveSuccessful(bool success) {
  if (!success) return;
  SetActive(reviveBlock, false);
  if (mc* ball = mc::Instance()) ball->Revive();
}

void UI::ShowGC() {
  engine::Leaderboard::ShowView();
  PlayClick();
}

void UI::BuyNoAds() { PlayClick(); }
void UI::RestorePurchases() { PlayClick(); }
void UI::StartRateUs() { ++rateUsRequests; }
void UI::ShowRateUs() {}

void UI::WheelofFortune() { SetActive(SpinWheel, true); }

void UI::Spin() { StartTask(SpinTask()); }

engine::Task UI::SpinTask() {
  SetActive(fortuneSpinButtonRounded, false);
  float time2 = 0.f;
  // The sector also indexes kPrizes below, so it must stay within 0 to 7.
  const int32_t prizeSector = engine::Random::Range(0, 8);
  // Sixteen extra sectors add two full turns without changing where the wheel stops: sector 3
  // gives 19 x 45 = 855 degrees, which is 720 + 135.
  const float angle = static_cast<float>(prizeSector + 16) * 45.f;
  // The sine reaches 1 at 2 seconds, so the wheel starts fast and slows to a stop; after 1 second
  // it has made about 71% of the turn. The curve is flat there, so a last frame slightly past 2
  // seconds barely moves it.
  while (time2 < 2.f) {
    time2 += engine::Time::deltaTime();
    if (auto* wheel = spinWheelRounded.get())
      wheel->transform().SetLocalEulerAngles(
          {0.f, 0.f, angle * std::sin(time2 * 0.25f * std::numbers::pi_v<float>)});
    co_await engine::NextFrame();
  }
  co_await engine::WaitSeconds{0.5};
  SetActive(prizeBGRounded, true);
  if (auto* s = prizeSound.get()) s->Play();
  co_await engine::WaitSeconds{0.5};
  if (auto* t = prizeMoneyTextRounded.get()) t->gameObject().SetActive(true);
  const int32_t prize = kPrizes[prizeSector];
  // The timer is reused for the one-second count-up. A prize of 300 shows +150 at half a second,
  // and the clamp makes the last text the exact prize.
  time2 = 0.f;
  do {
    time2 += engine::Time::deltaTime();
    if (auto* t = prizeMoneyTextRounded.get())
      t->SetText("+" + std::to_string(
                           static_cast<int>(static_cast<float>(prize) * engine::Clamp01(time2))));
    co_await engine::NextFrame();
  } while (time2 < 1.f);
  // Paid once, after the count-up and before the reload. Without a ball nothing is paid, but the
  // scene still reloads.
  if (mc* ball = mc::Instance()) ball->AddMoney(prize);
  co_await engine::WaitSeconds{1.5};
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

// Lets these methods be found by name. The table is built on the first call and shared by later
// ones; a method not listed, such as ReviveSuccessful, cannot be reached through it.
const engine::ReceiverTable& UI::receivers() const {
  static const engine::ReceiverTable table = engine::ReceiverTable::Of<UI>({
      {"Play", &UI::Play},
      {"SettingsClicked", &UI::SettingsClicked},
      {"SoundsClicked", &UI::SoundsClicked},
      {"ShopClicked", &UI::ShopClicked},
      {"ShowRevive", &UI::ShowRevive},
      {"Revive", &UI::Revive},
      {"ShowGC", &UI::ShowGC},
      {"BuyNoAds", &UI::BuyNoAds},
      {"RestorePurchases", &UI::RestorePurchases},
      {"StartRateUs", &UI::StartRateUs},
      {"ShowRateUs", &UI::ShowRateUs},
      {"WheelofFortune", &UI::WheelofFortune},
      {"Spin", &UI::Spin},
  });
  return table;
}

}  // namespace game
