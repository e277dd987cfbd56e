// The column `Base`: builds the level's stack of ring platforms from the stored level index (or
// runs the endless generator at the sixth level), inserts the revive block, and turns the column
// by horizontal drags with a decaying flick spin. One per game scene, reached through
// BaseSceneManager<Base>.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/not_copied.h"
#include "engine/core/object.h"
#include "engine/core/singleton.h"
#include "engine/core/task.h"

namespace engine {
class GameObject;
}

namespace game {

/// The column of platforms. Public fields are scene data (set by the scene builder); fields
/// marked internal are set only by the code.
class Base : public engine::BaseSceneManager<Base> {
 public:
  /// The level index that runs the endless generator instead of a built level.
  static constexpr int kEndlessLevel = 5;
  /// The most platforms the endless generator keeps.
  static constexpr size_t kMaxEndlessPlatforms = 50;

  Base() = default;
  Base(const Base&) = default;

  /// The ball's object; the endless generator reads its height.
  engine::Ref<engine::GameObject> playerTransform;
  /// Internal: how far below the ball the endless generator keeps platforms ready.
  float generateThreshold = 60.f;
  /// A drag step counts towards a flick when it exceeds this fraction of the screen width, and
  /// a release starts a spin when its own step exceeds this many pixels.
  float minSwipeDistX = 0.f;
  /// Degrees of turn for a drag across the full screen width.
  float rotateSpeed = 0.f;
  /// The column's turn about the vertical axis, in degrees.
  float currentAngle = 0.f;
  /// The spin left after a flick, in degrees per second.
  float currentAngleSpeed = 0.f;
  /// Internal: the pointer position of the last processed frame, in screen pixels.
  engine::Vec2 startPos{0.f};
  /// The cap on one frame's horizontal pointer travel, in pixels.
  float maxRotSpeed = 0.f;
  /// The height of the next platform; only decreases.
  float currentYOffset = 0.f;
  /// Every platform of the level, top to bottom, the finish platform last.
  std::vector<engine::Ref<engine::GameObject>> platforms;
  /// The height of the lowest platform of the list that still exists (the largest float when
  /// there is none).
  float LowestPlatformY() const;
  /// The height of the newest platform (the list's last), when it exists and its height is a
  /// number. The column is built downwards, so it is the lowest: a height at or above it is at
  /// or above every platform, without looking at each turned one.
  std::optional<float> NewestPlatformY() const;
  /// The central column object (a cylinder mesh two units tall centred on its origin).
  engine::Ref<engine::GameObject> mainBranch;
  /// Template of the safe block inserted on revive.
  engine::Ref<engine::GameObject> reviveBlock;
  /// Template of the finish platform.
  engine::Ref<engine::GameObject> finish;
  /// The four difficulty pools of platform templates.
  std::vector<engine::Ref<engine::GameObject>> begin, easy, mid, hard;
  /// Internal: the turn about the vertical axis given to the next platform, in degrees.
  float constructAngle = 0.f;
  /// Per level index: how many platforms come from each pool.
  std::vector<int32_t> beginCount, easyCount, midCount, hardCount;
  /// The level index read from the store; kept across scene reloads.
  static inline int32_t currentLevel = 0;
  /// Internal: the turn samples of the last frames of a drag, oldest first (at most 4).
  std::vector<float> speedHistory;

  /// Sets 60 frames per second, creates the empty sample list and builds the level.
  void Awake() override;
  /// Turns the column: input, spin decay, rotation.
  void Update() override;

  /// Builds the level for the stored level index, or starts the endless generator at index 5.
  /// A stored index without counts builds the last level that has counts (one error line); an
  /// empty pool is skipped (one error line).
  void CreateLevel();
  /// The endless generator: every 0.1 s of scaled time keeps platforms `generateThreshold`
  /// below the ball, at most 50, dropping the topmost with all its pieces (the ball's platform
  /// index moves up with the list, so it keeps naming the same platform).
  engine::Task GenerateInfiniteLevel();
  /// Inserts the revive block level with `platforms[index]`, turned 50 degrees in the world, and
  /// turns the column back to 0 on its next frame. An index outside the list is brought inside
  /// it (one error line).
  void Revive(int index);
  /// Reads the pointer: drag turns, flick samples and the spin set at release.
  void UpdateInput();

  /// One step of the endless generator (what each 0.1 s tick does).
  void GenerateStep();

 private:
  // Places `tpl` at (0, currentYOffset, 0) turned constructAngle in the world, under the column.
  void Place(engine::GameObject* tpl);
  // A random element of a pool; nullptr (with one error line per pool) when the pool is empty.
  engine::GameObject* PickFrom(const std::vector<engine::Ref<engine::GameObject>>& pool,
                               int poolIndex);
  // The count of a pool at a level index, 0 past the end of its list.
  static int32_t CountAt(const std::vector<int32_t>& counts, int level);

  // Runtime state (not scene data): the empty pools already reported.
  struct Runtime {
    bool emptyPoolReported[4] = {false, false, false, false};
  };
  engine::NotCopied<Runtime> rt_;
};

}  // namespace game
