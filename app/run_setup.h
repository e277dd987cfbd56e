// What ringfall and ringfall-sim share before their first frame: the common flags, the engine with
// its content, the Android host, the autoplay bot, the seed and the preferences given on the
// command line, and the start scene.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"

namespace CLI {
class App;
class Option;
}
namespace engine {
class TestHost;
class JniBridge;
}  // namespace engine

namespace app {

class ReplayRecorder;

/// Options shared by the headless driver and the desktop game.
struct CommonOptions {
  std::string scene = "0";
  std::string dataDir;
  long long frames = -1;  // -1: until closed (desktop) / 0 frames (headless)
  std::optional<unsigned long long> seed;
  std::vector<std::string> prefs;     // KEY=INT
  std::vector<std::string> prefStrs;  // KEY=TEXT
  std::string autoplay;               // the bot's mode when autoplayOn
  bool autoplayOn = false;
  std::string host = "none";  // none | test | java
  std::vector<std::string> hostMethods;
  int hostReplyAfter = -1;
  std::string hostConfig;  // the Java host's settings file
  /// The Java host keeps time in frames (headless: exact runs) instead of real time.
  bool hostFrameClock = false;
  /// The kit's test panels in play (`--kit-test`), whatever is stored.
  bool kitTest = false;
  std::string record;      // the replay file to write, empty for none
};

/// Adds the shared flags to a command line.
void AddCommonOptions(CLI::App& cli, CommonOptions& options);
/// Adds a whole-number flag read strictly: decimal digits with an optional leading minus and
/// nothing else (no fraction, exponent, spaces or "0x"), within [lo, hi]. Anything else makes
/// the command line bad (status 2), instead of being rounded or clamped to a number it did not say.
CLI::Option* AddIntegerOption(CLI::App& cli, const std::string& name, long long& value,
                              long long lo, long long hi, const std::string& description);
CLI::Option* AddIntegerOption(CLI::App& cli, const std::string& name, int& value, int lo, int hi,
                              const std::string& description);
CLI::Option* AddIntegerOption(CLI::App& cli, const std::string& name,
                              std::optional<unsigned long long>& value,
                              const std::string& description);
/// Parses the command line; returns the exit status when the process should stop (help shown or
/// a bad flag), or nullopt to run. Fills in the autoplay mode's default.
std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv, CommonOptions& options);
/// Parses "KEY=INT" and "KEY=TEXT" settings; on a bad one, returns false and sets `error`.
bool ParsePrefs(const CommonOptions& options, std::map<std::string, int>& ints,
                std::map<std::string, std::string>& texts, std::string& error);
/// The build index of "--scene NAME|INDEX" against the build list names, or -1.
int ResolveScene(const std::string& scene, const std::vector<std::string>& names);

/// A run set up from the common options, before its start scene is loaded.
struct Run {
  /// Writes the run down with `--record` (it outlives the engine, whose bridge reports to it).
  std::unique_ptr<ReplayRecorder> recorder;
  std::unique_ptr<engine::Engine> engine;
  /// The autoplay bot (the engine's input source), when asked for.
  std::unique_ptr<engine::InputSource> bot;
  /// The test host, owned by the engine, when `--host test`.
  engine::TestHost* testHost = nullptr;
  /// The bridge to the Java host, owned by the engine, when `--host java`.
  engine::JniBridge* javaHost = nullptr;
  int sceneIndex = 0;
  std::vector<std::string> sceneNames;
  /// The seed the run started from, and whether the kit's test panels were switched on.
  uint64_t seed = 0;
  bool kitTest = false;
  /// What the recording notes of how the run was asked for.
  std::vector<std::pair<std::string, std::string>> recordNotes;

  Run() = default;
  Run(Run&&) = default;
  Run& operator=(Run&&) = default;
  ~Run();
  /// Loads the start scene now; a recording starts here (the engine stands where the first frame
  /// begins: the screen placed, the store filled).
  void LoadStartScene();
  /// Writes the recording's end (a no-op without one); false when the replay could not be
  /// written completely.
  bool FinishRecording();
  /// Every call the host received, as [method, args...] arrays (empty without a recording host).
  std::vector<std::vector<std::string>> HostCalls() const;
  /// Every reply the Java host sent, as [object, operation, value] arrays (empty otherwise).
  std::vector<std::vector<std::string>> HostReplies() const;
  /// Before each frame of `dt` seconds: a Java host on the frame clock advances by `dt` and sends
  /// the replies that fall due (they reach the game in that frame).
  void BeforeFrame(float dt);
  /// Whether the Java host runs on the frame clock.
  bool hostFrameClock = false;
};

/// The first run flag (scene, frames, seed, stored values, bot, host, recording, data folder, and
/// `extra`) given on the command line beside `--replay`, which takes the run from its file;
/// flags in `allowed` may be given. nullopt when there is none.
std::optional<std::string> RunFlagBesideReplay(const CLI::App& cli,
                                               const std::vector<std::string>& extra,
                                               const std::vector<std::string>& allowed = {});

/// Puts what the game and the kit keep in statics across scene loads (the run's score and level,
/// the rewarded-video requests) back to where a fresh process has them, so a run set up in a
/// process that ran another (tests, benchmarks, a replay's re-simulation) starts the same way.
void ResetProcessState();

/// Sets up a run: console log, engine on the data folder, content, host, bot, seed and
/// preferences. On a bad option returns the exit status (2, after a line on standard error
/// naming `program`).
std::optional<int> SetUpRun(const CommonOptions& options, const std::string& program, Run& run);

}  // namespace app
