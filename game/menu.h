// The menu component `UI` of the game scene: sound switch, progress bar, start menu, settings
// group, shop button, leaderboard, the revive offer with its countdown, and the wheel of fortune.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/not_copied.h"
#include "engine/core/object.h"
#include "engine/core/singleton.h"
#include "engine/core/task.h"

namespace engine {
class GameObject;
class Transform;
class ParticleSystem;
class AudioSource;
class Animator;
namespace ui {
class Text;
class Image;
}  // namespace ui
}  // namespace engine

namespace game {

/// The menu layer. All fields are scene data; one per game scene, reached through
/// BaseSceneManager<UI>.
class UI : public engine::BaseSceneManager<UI> {
 public:
  UI() = default;
  UI(const UI&) = default;

  /// The settings group: sound, restore and leaderboard buttons; restoreButton is the group's
  /// visibility probe.
  engine::Ref<engine::GameObject> soundButton;
  /// The sound switch's two looks (children of soundButton): exactly one is shown, the one that
  /// matches the stored state, from the start and after every press.
  engine::Ref<engine::GameObject> soundOnIcon;
  engine::Ref<engine::GameObject> soundOffIcon;
  engine::Ref<engine::GameObject> restoreButton;
  engine::Ref<engine::GameObject> gcButton;
  /// Hidden at start and on every settings press.
  engine::Ref<engine::GameObject> noadsButton;
  /// Shown exactly when a settings press hides the group.
  engine::Ref<engine::GameObject> shopButton;
  /// Plays "Base Layer.comingSoon" when the shop is pressed.
  engine::Ref<engine::Animator> skinsComingSoon;
  /// The start menu, hidden when play starts.
  engine::Ref<engine::GameObject> MM;
  /// The wheel-of-fortune panel.
  engine::Ref<engine::GameObject> SpinWheel;
  /// The revive offer panel and its countdown indicator (fill amount).
  engine::Ref<engine::GameObject> reviveBlock;
  engine::Ref<engine::ui::Image> filledImage;
  /// Progress-bar colours at no progress and at full progress.
  engine::Color colorStart{1, 1, 1, 1};
  engine::Color colorEnd{1, 1, 1, 1};
  /// The bar's two ends (UI elements, positions in screen pixels); pointStart carries an image.
  engine::Ref<engine::Transform> pointStart;
  engine::Ref<engine::Transform> pointEnd;
  /// Switched on once the progress passes 0.7.
  engine::Ref<engine::Animator> blimAnimator;
  /// The effect that travels along the bar, one hundredth ahead of the progress.
  engine::Ref<engine::ParticleSystem> psGrow;
  engine::Ref<engine::AudioSource> click;
  // The wheel of fortune.
  engine::Ref<engine::GameObject> fortuneSpinButtonRounded;
  engine::Ref<engine::GameObject> spinWheelRounded;
  engine::Ref<engine::GameObject> prizeBGRounded;
  engine::Ref<engine::ui::Text> prizeMoneyTextRounded;
  engine::Ref<engine::AudioSource> prizeSound;
  /// Internal: how many times the rate-us prompt was asked for in this scene load (the prompt
  /// itself shows nothing).
  int32_t rateUsRequests = 0;

  /// Coins per wheel sector; sector k sits under the pointer at a z turn of 45 x k degrees.
  static constexpr int32_t kPrizes[8] = {500, 100, 50, 200, 300, 100, 75, 50};

  void Start() override;
  void Update() override;

  /// Starts the run (the ball's isGameStarted, and the "level_start" event when the run was not
  /// started yet) and hides the start menu. Called again at every platform passed, it changes
  /// nothing more.
  void Play();
  void SettingsClicked();
  void SoundsClicked();
  /// Whether the stored state is sound on (absent or 1).
  static bool SoundOn();
  /// Asks for the play advertisement and plays the coming-soon animation.
  void ShopClicked();
  /// Starts the revive countdown.
  void ShowRevive();
  /// The revive countdown task: panel shown, indicator emptying over 4 s of scaled time.
  engine::Task reviveTask();
  /// Asks the host for a rewarded video whose reward revives the ball. A reply that the video
  /// will not pay (no fill, closed early, failed to show) ends the offer at once.
  void Revive();
  void ReviveSuccessful(bool success);
  /// Withdraws this menu's rewarded-video request if it is still pending: its reward could
  /// revive no ball of this scene any more.
  void OnDestroy() override;
  void ShowGC();
  void BuyNoAds();
  void RestorePurchases();
  void StartRateUs();
  void ShowRateUs();
  /// Opens the wheel panel.
  void WheelofFortune();
  /// Starts the spin task.
  void Spin();
  /// The spin: 2 s turn to a random sector, prize panel, count-up, payment, scene reload.
  engine::Task SpinTask();

  const engine::ReceiverTable& receivers() const override;

 private:
  void PlayClick();
  void ShowSoundState(bool on);
  /// Ends the revive offer now: its countdown stops and the panel hides.
  void EndReviveOffer();
  /// The image on pointStart, looked for again only when that object's components change.
  engine::ui::Image* StartImage();
  engine::TaskId reviveTask_ = 0;
  int reviveRequest_ = 0;
  struct Found {
    engine::Ref<engine::GameObject> on;  // the object searched; empty once it is gone
    uint64_t stamp = 0;                  // its component stamp at the search
    engine::Ref<engine::ui::Image> image;
  };
  engine::NotCopied<Found> startImage_;
};

}  // namespace game
