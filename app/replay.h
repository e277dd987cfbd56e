// Replays of runs: a recorder that writes what every frame takes in to a replay file as the run
// goes (through the engine's frame tap and a wrapper around the Android bridge), a player that
// runs the engine again from such a file with nothing else fed in, and the state digest that says
// whether the two runs agree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/replay_file.h"
#include "engine/core/engine.h"
#include "engine/core/frame_tap.h"
#include "engine/platform/android_bridge.h"

namespace app {

/// The game's version as replays name it.
inline constexpr const char* kGameVersion = "Ringfall 1";
/// Frames between two state checkpoints in a recording (5 s at 60 frames a second).
inline constexpr uint64_t kCheckpointFrames = 300;

/// A digest of the run's state: the clock, the stored values, every scene object's name, flags and
/// placement, the labels' texts, the ball and the run's statics. Reads only.
uint64_t StateDigest(engine::Engine& engine);
/// The digest a replay records and a verification compares: the state's, mixed with `intake`,
/// the digest of everything the run took in so far (so a changed input is found even where the
/// game would end in the same state).
uint64_t RunDigest(engine::Engine& engine, uint64_t intake);
/// Which way the ball's run stands now: failed (restart menu up), won (win menu up) or neither.
ReplayOutcome CurrentOutcome();
/// A digest as it is printed: 16 hex digits.
std::string DigestText(uint64_t digest);

/// Writes a run down. Made before the run's bridge is set (it wraps it); `Start` writes the header
/// once the engine stands where the first frame begins; every frame is appended when it ends and
/// `Finish` writes the end. A run that stops without `Finish` leaves a replay of every frame up
/// to the last one written. The recorder outlives the engine's bridge (which reports to it);
/// after `Finish` it no longer touches the engine.
class ReplayRecorder final : public engine::FrameTap {
 public:
  ReplayRecorder() = default;
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  /// Creates (or empties) the file; false with `error` when it cannot be written.
  bool Create(const std::string& path, std::string& error);
  /// A bridge that passes every call to `inner` and writes down its answers.
  std::unique_ptr<engine::AndroidBridge> Wrap(std::unique_ptr<engine::AndroidBridge> inner);
  /// Writes the header from the engine as it stands (seed, screen, store) and becomes the
  /// engine's frame tap. `scene` is the start scene's name, `kitTest` the kit-test switch.
  void Start(engine::Engine& engine, uint64_t seed, const std::string& scene, bool kitTest,
             std::vector<std::pair<std::string, std::string>> notes);
  /// What the driver does between frames; it takes effect in the next frame.
  void TimeScale(float scale) { pending_.timeScale = scale; }
  void Load(int sceneIndex) { pending_.loads.push_back(sceneIndex); }
  /// Writes the end (the run's outcome and digest) and stops recording.
  void Finish(engine::Engine& engine);
  /// The replay so far as a score report passes it along: "<frames>:<16 hex digits>", a digest
  /// of every byte written.
  std::string ReplayDigest() const;
  bool failed() const { return failed_; }

  void FrameStart(float& realDeltaTime) override;
  void Lifecycle(engine::HostLifecycle::State& state) override;
  void CoverArrivals(engine::HostCover::Arrivals& arrivals) override;
  void HostMessages(std::vector<engine::HostMessage>& due) override;
  void InputEvents(std::vector<engine::InputEvent>& events) override;
  void FrameEnd() override;

  /// Called by the bridge wrapper with each answer. Only the game's calls are written down:
  /// those made inside a frame or while the start scene loads (`Start` to `Started`), not the
  /// driver's own between frames (a host clock it advances, say).
  void Answer(BridgeAnswer answer);
  /// The start scene has loaded.
  void Started() { armed_ = false; }

 private:
  void Write(const std::string& bytes);
  int fd_ = -1;
  std::string path_;
  bool failed_ = false, finished_ = false, armed_ = false;
  engine::Engine* engine_ = nullptr;
  ReplayEncoder encoder_;
  ReplayFrame pending_;
  std::string buffer_;
  uint64_t intake_ = 0xcbf29ce484222325ull;
  ReplayOutcome outcome_ = ReplayOutcome::None;
  engine::HostLifecycle::State lifecycle_;
  uint64_t frames_ = 0, written_ = 0;
  uint64_t hash_ = 0xcbf29ce484222325ull;  // FNV-1a of every byte written
  int width_ = 0, height_ = 0;
};

/// Runs the engine again from a replay. `Open` checks the whole file; `SetUp` builds the run's
/// engine (in-memory store with the recorded values, seed, screen, a bridge that answers as the
/// recorded one did) and makes the player its frame tap.
class ReplayPlayer final : public engine::FrameTap {
 public:
  explicit ReplayPlayer(std::string bytes) : bytes_(std::move(bytes)), reader_(bytes_) {}
  /// Removes the replay's data folder: the engine from `SetUp` must be gone by then.
  ~ReplayPlayer() override;
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;
  /// False with `error` when the file cannot be taken.
  bool Open(ReplayError& error);
  const ReplaySummary& summary() const { return summary_; }
  /// The engine to run the replay on; null with `error` when this build cannot run it (its scene
  /// is not in the build list, or no scratch folder can be made). Its data folder is a fresh
  /// one under the temporary folder holding the recorded data files, removed with the player;
  /// `folderName` names the game's cache folder (the desktop keeps its compiled shaders there).
  std::unique_ptr<engine::Engine> SetUp(std::string& error, const std::string& folderName = "");
  /// Loads the start scene, once the engine stands where the recorded run's first frame began
  /// (a window, when there is one, is open).
  void Begin(engine::Engine& engine);
  /// Reads the next frame and does what the driver did before it (time scale, loads). False
  /// when the replay has no more frames. Run `engine.Frame(frameTime)` after it.
  bool Advance(engine::Engine& engine, float& frameTime);
  uint64_t framesPlayed() const { return played_; }
  /// The first frame whose checkpoint disagreed with the re-simulation, 0 when none did.
  uint64_t firstDifference() const { return firstDifference_; }
  uint64_t checkpointsMatched() const { return checkpoints_; }
  /// Sees the live input events of each frame before the recorded ones replace them (the
  /// watching window's own keys).
  std::function<void(const std::vector<engine::InputEvent>&)> onLiveInput;

  void FrameStart(float& realDeltaTime) override;
  void Lifecycle(engine::HostLifecycle::State& state) override;
  void CoverArrivals(engine::HostCover::Arrivals& arrivals) override;
  void HostMessages(std::vector<engine::HostMessage>& due) override;
  void InputEvents(std::vector<engine::InputEvent>& events) override;
  void FrameEnd() override;

  /// The next recorded answer of the bridge, or nullopt when this frame holds no more.
  std::optional<BridgeAnswer> NextAnswer();

 private:
  std::string bytes_;
  std::filesystem::path scratch_;
  ReplayReader reader_;
  ReplaySummary summary_;
  ReplayFrame frame_;
  size_t nextAnswer_ = 0;
  bool preloaded_ = false;
  int startScene_ = 0, width_ = 0, height_ = 0;
  engine::HostLifecycle::State lifecycle_;
  uint64_t played_ = 0, firstDifference_ = 0, checkpoints_ = 0;
  uint64_t intake_ = 0xcbf29ce484222325ull;
  engine::Engine* engine_ = nullptr;

 public:
  /// The digest of what the re-simulation took in so far (`RunDigest`).
  uint64_t intake() const { return intake_; }
};

/// Re-simulates the replay file at `path` headless and compares it with its recorded end (or,
/// for a replay without one, its checkpoints up to its last frame). Prints one line; returns
/// 0 when they agree, 1 when they differ, 2 when the file cannot be taken. `seconds`, when not
/// null, gets the re-simulation's wall time.
int VerifyReplay(const std::string& path, double* seconds = nullptr);

}  // namespace app
