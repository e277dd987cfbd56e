// The ball controller `mc`: the upward kick after every bounce, the drag that grows with depth,
// passes, the combo, smashes, shattering, pop-ups, the labels, the shop, fail, win, revive and the
// cohort switches. One per game scene, reached through BaseSceneManager<mc>.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <deque>
#include <vector>

#include "engine/core/not_copied.h"
#include "engine/core/object.h"
#include "engine/core/singleton.h"
#include "engine/core/task.h"
#include "game/game_types.h"

namespace engine {
class GameObject;
class ParticleSystem;
class AudioSource;
class Animator;
class Material;
class Rigidbody;
struct PhysicsMaterial;
struct Collision;
namespace ui {
class Text;
class Image;
}  // namespace ui
}  // namespace engine

namespace game {

/// The ball. Public fields are scene data (set by the scene builder); fields marked internal
/// are set only by the code.
class mc : public engine::BaseSceneManager<mc> {
 public:
  mc();
  mc(const mc&) = default;

  /// Played on every contact, with the particle systems of the objects below its own: it sits on
  /// an object of its own, not above the smash burst.
  engine::Ref<engine::ParticleSystem> psSplash;
  /// Splash-mark templates left where the ball bounces.
  std::vector<engine::Ref<engine::GameObject>> decal;
  /// The most splash marks kept at once: placing one more removes the oldest still there. A run
  /// leaves marks on the rings it passes, far above the ball long before this many; only a ball
  /// bouncing on one ring for a long time (the start menu) reaches it.
  static constexpr size_t kMaxDecals = 64;
  /// The piece of the last contact; empty at the start and after each platform passed.
  engine::Ref<engine::GameObject> currentPlatform;
  /// Not 0: the ball bounces and repeated contacts with one piece are harmless. 0: no bounce,
  /// and touching the same piece again fails the run. Never changed by the code.
  int32_t scoreNow = 3;
  engine::Ref<engine::ui::Text> scoreNowText;
  /// The run's score, kept across scene reloads; cleared only by Restart.
  static inline int32_t score = 0;
  engine::Ref<engine::ui::Text> scoreText;
  engine::Ref<engine::ui::Text> levelUpText;
  /// The ball's physics material; its bounciness is set every frame.
  std::shared_ptr<engine::PhysicsMaterial> mat;
  /// The level-up button, shown while the next decoration is affordable.
  engine::Ref<engine::GameObject> AnimatedButton;
  engine::Ref<engine::GameObject> restartMenu;
  engine::Ref<engine::GameObject> winMenu;
  /// Template of the effect spawned where a platform is passed or smashed.
  engine::Ref<engine::GameObject> psPickup;
  /// Template of the marker that springs up after a win.
  engine::Ref<engine::GameObject> finishTemplate;
  /// Internal: the count of restarts, mirrored in "sessionsCount".
  int32_t sessionsCount = 0;
  /// Decoration objects that coins unlock, in unlock order.
  std::vector<engine::Ref<engine::GameObject>> objects;
  /// Prices: entry k is the price of objects[k]; the entry at objects.size() is the price shown
  /// once everything is owned. A missing entry counts as not affordable.
  std::vector<int32_t> currencyList;
  /// How many decorations are owned ("currentObjectLevel").
  int32_t currentObjectLevel = 0;
  engine::Ref<engine::ui::Text> restartPercentage;
  /// The body's linear drag at the top and at the bottom of the level.
  float startDrag = 0.f;
  float finalDrag = 0.5f;
  /// Given to the pieces of a smashed platform.
  std::shared_ptr<engine::Material> mcMat;
  engine::Ref<engine::ui::Image> LevelPassedPin;
  engine::Ref<engine::ui::Image> progression;
  engine::Ref<engine::ui::Text> levelFrom;
  engine::Ref<engine::ui::Text> levelTo;
  engine::Ref<engine::ui::Text> newRecord;
  engine::Ref<engine::ui::Text> best;
  engine::Ref<engine::ui::Text> levelText;
  engine::Ref<engine::ParticleSystem> extraSplash;
  engine::Ref<engine::ParticleSystem> psBurn;
  engine::Ref<engine::ParticleSystem> psBurn1;
  /// The pass sound (pitched by the combo), the bounce sound and the fail sound.
  engine::Ref<engine::AudioSource> pass;
  engine::Ref<engine::AudioSource> splash;
  engine::Ref<engine::AudioSource> death;
  /// Index into Base's `platforms` of the next platform to pass.
  int32_t currentPlayformId = 0;
  /// Internal: asks for the upward kick after the frame.
  bool setUpvelocity = false;
  /// The ball's animation player (its squash state "Base Layer.Splash").
  engine::Ref<engine::Animator> anim;
  /// False from a fail or a win until a revive.
  bool isActive = true;
  /// The combo: the points the next clean pass earns.
  int32_t scoreInRow = 1;
  engine::Ref<engine::GameObject> plusTemplate;
  engine::Ref<engine::GameObject> plusAwesomeTemplate;
  /// The best-score display.
  engine::Ref<engine::GameObject> bestUI;
  /// The UI canvas object the pop-ups are placed under.
  engine::Ref<engine::GameObject> canvas;
  /// The run has started (set by UI::Play).
  bool isGameStarted = false;
  /// Internal: the revive offer was made in this scene load.
  bool reviveShown = false;
  /// The coin balance; read from "currency" before the first frame of every scene load.
  int32_t currency = 0;
  engine::Ref<engine::ui::Text> currencyText;
  /// The run's variant; GAME_ANIM from the creation hook on.
  GameType gameId = GameType::GAME_NORMAL;
  /// Internal: the cohort names of the four variants.
  std::array<std::string, 4> versionNames;

  // ----- Hooks -----
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // ----- Contact rules and effects -----
  /// Smashes the platform at currentPlayformId; does nothing when that index is outside
  /// Base's `platforms`.
  void ForceDestroy();
  /// The platforms smashed since the scene loaded (effects that mark a smash watch it: it grows
  /// at each smash, also at one that comes while the last smash's burst still plays).
  int smashes() const { return rt_.smashes; }
  /// The shatter task of one platform: its pieces fly out and tumble for one second, then the
  /// pieces and the platform are deactivated (nothing is destroyed).
  engine::Task destroyLayerTask(engine::Ref<engine::GameObject> layer);
  /// The pop-up task: "+n" under the canvas for 0.95 s, with the extra pop-up at 3u and 5u.
  engine::Task plusTask(int plusScore);

  // ----- Score, shop and outcome -----
  /// Adds `money` (negative to pay) to the balance and stores it under "currency".
  void AddMoney(int money);
  /// Shows the owned decorations, the level-up button and the next price.
  void UpdateObjects();
  /// Buys the next decoration; at the end of the list opens the shop instead, charging nothing.
  void LevelUp();
  void SocialAuthenticate();
  void AuthCallback(bool success);
  void ReportScore(float value);
  /// Ends the run on a hazard: stops the ball, shows the restart menu and the percentage,
  /// stores a new best, and at the first fail of the scene load offers a revive.
  void Fail();
  /// Ends the run at the finish: asks for the finish advertisement and starts NextLevel.
  void Win();
  /// Stores the next level, raises the marker column, shows the win menu, reloads the scene.
  engine::Task NextLevel();
  /// Counts the session, clears the score and reloads the scene.
  void Restart();
  engine::Task AddMoneyRestartTask();
  /// Puts the ball back above a safe block inserted at the platform passed last.
  void Revive();

  // ----- Cohort switches: wipe the store, store the cohort name, reload -----
  void StartBase();
  void StartWorld();
  void StartShort();
  void StartAnimations();

  const engine::ReceiverTable& receivers() const override;

  /// The level's point unit u = Base::currentLevel + 1.
  static int Unit();
  /// A run of passes worth more than this (3u) smashes the platform the ball lands on, hazard
  /// pieces included.
  static int SmashThreshold() { return 3 * Unit(); }
  /// A run worth more than this (2u) sets the ball burning.
  static int BurnThreshold() { return 2 * Unit(); }
  /// The bounciness of the ball's physics material while the run counts (0 once it is lost);
  /// the game scene gives the collider's material the same.
  static constexpr float kBounciness = 0.9f;
  /// The upward speed a bounce kicks the ball to, in the late step after the contact.
  static constexpr float kKickSpeed = 60.f;
  /// How far below the lowest platform's origin a ball in play fails the run (a ring is 1.5
  /// thick above its origin; the ball's radius is about 0.9).
  static constexpr float kFloorDepth = 3.f;
  /// Whether a ball at height `y` is below the column's floor: `kFloorDepth` under the lowest
  /// platform.
  bool BelowTheFloor(float y) const;
  /// The ball's rigid body (looked up once), null when it has none.
  engine::Rigidbody* body() const;

 private:
  void PlaceDecal();
  void Squash();
  /// A bounce's kick and feedback: a medium (`strong`) or light vibration, the splash sound when
  /// `splashSound`, the kick up at the late step and the squash.
  void BounceBack(bool strong, bool splashSound);
  void SwitchCohort(int index);
  int platformCount() const;
  engine::GameObject* PlatformAt(int index) const;

  // Runtime caches (not scene data).
  struct Runtime {
    engine::Ref<engine::Rigidbody> body;
    int shownScoreNow = -1, shownScore = -1, shownCurrency = -1;
    // The frame and the ring of the last contact (a seam's second piece is the same bounce).
    int64_t bounceFrame = -1;
    engine::Ref<engine::GameObject> bounceRing;
    // The splash marks placed, oldest first, at most `kMaxDecals`.
    std::deque<engine::Ref<engine::GameObject>> decals;
    int smashes = 0;
  };
  engine::NotCopied<Runtime> rt_;
};

}  // namespace game
