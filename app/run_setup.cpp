// The set-up shared by ringfall and ringfall-sim.
#include "app/run_setup.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>

#include "app/autoplay.h"
#include "app/replay.h"
#include "content/content.h"
#include "content/kit_objects.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/store.h"
#include "engine/platform/test_host.h"
#include "adkit/qx_reward_manager.h"
#include "game/ball.h"
#include "game/column.h"
#ifdef RINGFALL_WITH_JAVA
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/android/jni_bridge.h"
#endif

namespace app {

namespace {
// Whether `text` is exactly one decimal number of type T within [lo, hi].
template <class T>
std::string StrictIntegerProblem(const std::string& text, T lo, T hi) {
  // from_chars takes no leading spaces, plus sign or "0x", and stops at the first character it
  // cannot use, so the position it reports tells how much of the text was a number.
  T v{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, v);
  // "12x" stops before the x and "" yields no digits, so both end here. An overflowing run of
  // digits is consumed to its end and goes on to the range check instead.
  if (text.empty() || stop != end || error == std::errc::invalid_argument)
    return "not a whole number: " + text;
  // The overflow code has to be tested beside the bounds: from_chars leaves v at 0 on overflow,
  // and 0 may well lie inside [lo, hi].
  if (error == std::errc::result_out_of_range || v < lo || v > hi)
    return text + " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
  // CLI11 reads an empty string from a validator as success and other text as the error to show.
  return {};
}

// The lambda copies both bounds, because the validator is kept by the option and runs at parse
// time, long after this call has returned.
template <class T>
CLI::Validator StrictInteger(T lo, T hi) {
  return CLI::Validator(
      [lo, hi](std::string& text) { return StrictIntegerProblem<T>(text, lo, hi); },
      "INT in " + std::to_string(lo) + ".." + std::to_string(hi));
}
}  // namespace

// The check sees the raw text before CLI11 converts it, so "1e3" or "2.5" is refused here whatever
// the conversion would have made of it.
CLI::Option* AddIntegerOption(CLI::App& cli, const std::string& name, long long& value,
                              long long lo, long long hi, const std::string& description) {
  return cli.add_option(name, value, description)->check(StrictInteger<long long>(lo, hi));
}
CLI::Option* AddIntegerOption(CLI::App& cli, const std::string& name, int& value, int lo, int hi,
                              const std::string& description) {
  return cli.add_option(name, value, description)->check(StrictInteger<int>(lo, hi));
}
// An optional target keeps "no seed given" apart from "--seed 0"; SetUpRun relies on that to
// decide whether to seed the random source.
CLI::Option* AddIntegerOption(CLI::App& cli, const std::string& name,
                              std::optional<unsigned long long>& value,
                              const std::string& description) {
  // from_chars reads no minus sign into an unsigned type, so "-1" is refused.
  return cli.add_option(name, value, description)
      ->check(StrictInteger<unsigned long long>(0, ULLONG_MAX));
}

// The options hold references into `o`, so it must outlive the parse. Defaults shown in the help
// are captured now, so a caller that wants other ones has to set them in `o` before this call.
void AddCommonOptions(CLI::App& cli, CommonOptions& o) {
  cli.add_option("--scene", o.scene, "Scene to start: build-list name or index")
      ->capture_default_str();
  // The lower bound of 0 keeps -1 off the command line, so a negative value can only be a default
  // left in place.
  AddIntegerOption(cli, "--frames", o.frames, 0, LLONG_MAX, "Number of frames to run");
  AddIntegerOption(cli, "--seed", o.seed, "Seed of the random source");
  cli.add_option("--data-dir", o.dataDir, "Folder of the preference store");
  cli.add_option("--pref", o.prefs, "Store an integer preference before the first frame (KEY=INT)");
  cli.add_option("--pref-str", o.prefStrs,
                 "Store a text preference before the first frame (KEY=TEXT)");
  // The flag may stand without a value. ParseCommandLine therefore goes by how often the flag was
  // given, not by the text, to switch the bot on.
  cli.add_option("--autoplay", o.autoplay, "Let a bot play: win (default) or lose")
      ->expected(0, 1)
      ->default_str("win");
  cli.add_option("--host", o.host,
                 "Android host: none, test (scripted in C++) or java (the reference Java host in "
                 "an in-process Java VM)")
      ->check(CLI::IsMember({"none", "test", "java"}))
      ->capture_default_str();
  cli.add_option("--host-method", o.hostMethods, "A method the test host implements (repeatable)");
  // Since 0 is the least value taken, SetUpRun can read a negative hostReplyAfter as "flag not
  // given".
  AddIntegerOption(cli, "--host-reply-after", o.hostReplyAfter, 0, INT_MAX,
                   "The test host answers a ShowVideo request with the reply it was given, N "
                   "frames later");
  cli.add_option("--host-config", o.hostConfig,
                 "Settings of the Java host (JSON; see host/README.md)")
      ->check(CLI::ExistingFile);
  cli.add_flag("--kit-test", o.kitTest,
               "Put the ad kit's test panels into play for integrators (touch diagnostics with the "
               "simulated native-ad card, the pop-out drawer, the timed rest notice), as the "
               "stored setting kitTest=1 does");
  cli.add_option("--record", o.record,
                 "Write a replay of the run to this file, frame by frame as it goes");
}

// The help exception derives from ParseError, so its handler must come first; in the other order a
// request for help would end with status 2.
std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv, CommonOptions& o) {
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // exit() is called for the message it prints. Its own code, which differs by kind of error, is
    // dropped for the one status used for bad command lines.
    cli.exit(e);
    return 2;
  }
  o.autoplayOn = cli.count("--autoplay") > 0;
  if (o.autoplayOn && o.autoplay.empty()) o.autoplay = "win";
  return std::nullopt;
}

// A key given twice keeps its last value, as the maps are written by subscript. After a failure
// the maps still hold the settings read before the bad one, so the caller must not use them.
bool ParsePrefs(const CommonOptions& o, std::map<std::string, int>& ints,
                std::map<std::string, std::string>& texts, std::string& error) {
  for (auto& p : o.prefs) {
    size_t eq = p.find('=');
    // The first '=' splits the setting, and an empty key as in "=5" is refused.
    if (eq == std::string::npos || eq == 0) {
      error = "--pref \"" + p + "\": expected KEY=INT";
      return false;
    }
    std::string value = p.substr(eq + 1);
    try {
      size_t used = 0;
      // stoll throws when there is no number or it does not fit 64 bits. "K=5x" converts but uses
      // 1 of 2 characters, and "K=3000000000" fits 64 bits but not 32; the throw below sends both
      // to the same handler, so these cases share one message.
      long long v = std::stoll(value, &used);
      if (used != value.size() || v < INT32_MIN || v > INT32_MAX) throw std::out_of_range("");
      if (!engine::PrefStore::IsValidText(p.substr(0, eq))) {
        error = "--pref: the key must be valid UTF-8";
        return false;
      }
      ints[p.substr(0, eq)] = static_cast<int>(v);
    } catch (...) {
      error = "--pref \"" + p + "\": \"" + value + "\" is not a 32-bit integer";
      return false;
    }
  }
  for (auto& p : o.prefStrs) {
    size_t eq = p.find('=');
    if (eq == std::string::npos || eq == 0) {
      error = "--pref-str \"" + p + "\": expected KEY=TEXT";
      return false;
    }
    // Key and text are checked in one go, and the message leaves the bytes out because they may
    // not be printable text. An empty text ("K=") is allowed, and "A=b=c" stores "b=c" under "A".
    if (!engine::PrefStore::IsValidText(p)) {
      error = "--pref-str: the key and the text must be valid UTF-8";
      return false;
    }
    texts[p.substr(0, eq)] = p.substr(eq + 1);
  }
  return true;
}

// Names are tried before numbers, so a scene called "2" wins over the scene at index 2. Among
// equal names the lowest index is returned.
int ResolveScene(const std::string& scene, const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == scene) return static_cast<int>(i);
  try {
    size_t used = 0;
    // stoi throws on text without a number and on overflow; both fall through to -1. "1x" is
    // turned down because only 1 of its 2 characters was used, and an index at or past the list's
    // size fails too.
    int index = std::stoi(scene, &used);
    if (used == scene.size() && index >= 0 && index < static_cast<int>(names.size())) return index;
  } catch (...) {
  }
  return -1;
}

namespace {
#ifdef RINGFALL_WITH_JAVA
constexpr const char* kJavaHostClass = "com.brindlewood.host.ReferenceHost";

// Starts the Java VM with the reference host's jar and launches the host with its settings.
std::unique_ptr<engine::JniBridge> StartJavaHost(engine::Engine& e, const std::string& settings,
                                                 bool frameClock, std::string& error) {
  // The environment variable overrides the jar path built into the program; set but empty counts
  // as not set.
  const char* jar = std::getenv("RINGFALL_HOST_JAR");
  const std::string classPath = jar && *jar ? jar : RINGFALL_HOST_JAR;
  // RINGFALL_CHECK_JNI=1 has the VM check every JNI call (its reports go to standard error).
  const char* check = std::getenv("RINGFALL_CHECK_JNI");
  // Not just "1" but any non-empty value other than "0" turns the checks on.
  const bool checkJni = check && *check && std::string(check) != "0";
  JavaVM_* vm = engine::StartDesktopJavaVm(classPath, error, checkJni);
  if (!vm) return nullptr;
  try {
    // The bridge stays in this function's hands until the launch has succeeded, so a failure on
    // the way destroys it and the caller gets null with `error` filled in.
    auto bridge = std::make_unique<engine::JniBridge>(vm, e);
    engine::JavaHandle host = bridge->OpenClass(kJavaHostClass);
    // A relative settings path is resolved here against the current working directory. No settings
    // stays an empty string, since making that absolute would not give an empty path.
    std::string path = settings.empty() ? "" : std::filesystem::absolute(settings).string();
    try {
      bridge->CallStatic(host, "launch",
                         {path, std::string(frameClock ? "frames" : "real")});
    } catch (...) {
      // The class handle has to be given back on the failing path as well. The rethrow then lets
      // the outer handler turn a BridgeError into `error`; exceptions of other types leave the
      // function.
      bridge->Release(host);
      throw;
    }
    bridge->Release(host);
    return bridge;
  } catch (const engine::BridgeError& ex) {
    error = std::string("the Java host did not start: ") + ex.what();
    return nullptr;
  }
}
#endif
}  // namespace

// Members are destroyed in reverse order of declaration, so the bot goes before the engine that
// holds a plain pointer to it. The engine check covers a moved-from run and one whose set-up
// stopped before the engine was made.
Run::~Run() {
  // The bot dies with the run: the engine must not poll it afterwards.
  if (engine) engine->SetInputSource(nullptr);
  // The result is lost here, so a caller that must know whether the replay was written completely
  // calls FinishRecording itself first, as RunSim does.
  FinishRecording();
}

// Needs a run that SetUpRun accepted: sceneIndex is used as a subscript without a check. The
// recorder is told before and after the load, so it sees the engine on both sides of it.
void Run::LoadStartScene() {
  if (recorder) recorder->Start(*engine, seed, sceneNames[sceneIndex], kitTest, recordNotes);
  engine->scenes().LoadNow(sceneIndex);
  if (recorder) recorder->Started();
}

// The answer follows the order of this list, not that of the command line. count() throws for a
// flag the parser does not know, so `cli` must carry the common options and those in `extra`. A
// new common flag that shapes a run has to be added to the list too, or it would be silently
// ignored beside --replay.
std::optional<std::string> RunFlagBesideReplay(const CLI::App& cli,
                                               const std::vector<std::string>& extra,
                                               const std::vector<std::string>& allowed) {
  std::vector<std::string> flags = {"--scene",       "--frames",      "--seed",
                                    "--pref",        "--pref-str",    "--autoplay",
                                    "--host",        "--host-method", "--host-reply-after",
                                    "--host-config", "--record",      "--data-dir",
                                    "--kit-test"};
  flags.insert(flags.end(), extra.begin(), extra.end());
  for (const std::string& flag : flags)
    if (cli.count(flag) > 0 && std::find(allowed.begin(), allowed.end(), flag) == allowed.end())
      return flag;
  return std::nullopt;
}

bool Run::FinishRecording() {
  if (!recorder || !engine) return true;
  recorder->Finish(*engine);
  // Asked after Finish, so a failure while writing the end counts as well.
  return !recorder->failed();
}

#ifdef RINGFALL_WITH_JAVA
namespace {
// A record of the Java host (a static method returning a JSON array of arrays of texts).
std::vector<std::vector<std::string>> JavaHostRecord(engine::JniBridge& bridge,
                                                     const char* method) {
  std::vector<std::vector<std::string>> out;
  engine::JavaHandle host = 0;
  try {
    host = bridge.OpenClass(kJavaHostClass);
    std::string text = bridge.CallStaticText(host, method);
    // Each row is converted to a vector of texts, which throws if the row has another shape. The
    // rows read before it stay in `out`, so a broken record gives a shorter result and a log line
    // rather than ending the run.
    for (auto& row : nlohmann::json::parse(text)) out.push_back(row);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Java host: its record ") + method + " cannot be read: " +
                       e.what());
  }
  // The handle is still 0 when the class could not be opened, and then there is nothing to
  // release.
  if (host) bridge.Release(host);
  return out;
}
}  // namespace
#endif

void Run::BeforeFrame(float dt) {
#ifdef RINGFALL_WITH_JAVA
  // A Java host on real time keeps its own clock, and the other hosts have none to advance here.
  if (!javaHost || !hostFrameClock) return;
  char seconds[32];
  // Seventeen significant digits carry a double through text without loss, so the host receives
  // exactly the frame time the engine gets. The longest such text, with sign, point and exponent,
  // fits the 32 bytes.
  std::snprintf(seconds, sizeof seconds, "%.17g", static_cast<double>(dt));
  engine::JavaHandle host = 0;
  try {
    host = javaHost->OpenClass(kJavaHostClass);
    javaHost->CallStatic(host, "advance", {std::string(seconds)});
  } catch (const engine::BridgeError& e) {
    engine::Log::Error(std::string("Java host: its clock cannot advance: ") + e.what());
  }
  if (host) javaHost->Release(host);
#else
  (void)dt;
#endif
}

std::vector<std::vector<std::string>> Run::HostReplies() const {
#ifdef RINGFALL_WITH_JAVA
  if (javaHost) return JavaHostRecord(*javaHost, "repliesJson");
#endif
  return {};
}

// Reads the hosts through plain pointers into objects the engine owns, so it must be called while
// the run's engine is alive. A test-host call is flattened with the method first: method M with
// arguments a and b becomes [M, a, b].
std::vector<std::vector<std::string>> Run::HostCalls() const {
  std::vector<std::vector<std::string>> out;
#ifdef RINGFALL_WITH_JAVA
  if (javaHost) return JavaHostRecord(*javaHost, "callsJson");
#endif
  if (testHost)
    for (auto& call : testHost->calls) {
      std::vector<std::string> entry{call.method};
      entry.insert(entry.end(), call.args.begin(), call.args.end());
      out.push_back(std::move(entry));
    }
  return out;
}

// These values are shared by the whole process, so setting up a second run while another is being
// played would wipe the first one's score and level.
void ResetProcessState() {
  game::mc::score = 0;
  game::Base::currentLevel = 0;
  adkit::QXRewardManager::ResetRequests();
}

// Checks that need no engine come first, so a bad flag combination or preference leaves nothing
// behind. Later failures return with `run` partly filled; the caller should drop it, and its
// destructor detaches the bot and ends the recording. On success the start scene is still to be
// loaded with LoadStartScene.
std::optional<int> SetUpRun(const CommonOptions& o, const std::string& program, Run& run) {
  auto usage = [&](const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
    return 2;
  };
  if (o.host != "test" && (!o.hostMethods.empty() || o.hostReplyAfter >= 0))
    return usage("--host-method and --host-reply-after need --host test");
  if (o.host != "java" && !o.hostConfig.empty()) return usage("--host-config needs --host java");
#ifndef RINGFALL_WITH_JAVA
  if (o.host == "java")
    return usage("--host java: this build has no JNI bridge (no JDK was found)");
#endif
  std::map<std::string, int> ints;
  std::map<std::string, std::string> texts;
  std::string error;
  if (!ParsePrefs(o, ints, texts, error)) return usage(error);

  // Sinks belong to the process, so without clearing them a second run would print its log lines
  // twice.
  engine::Log::ClearSinks();
  engine::Log::AddSink(engine::Log::ConsoleSink());
  engine::EngineConfig config;
  config.folderName = content::kFolderName;
  config.dataDir = engine::PrefStore::DataFolder(config.folderName, o.dataDir);
  config.resourceDir = content::ResourceFolder();
  run.engine = std::make_unique<engine::Engine>(config);
  engine::Engine& e = *run.engine;
  content::Register(e);
  content::SetKitTestSwitch(o.kitTest);
  run.kitTest = o.kitTest;
  for (auto& s : e.scenes().buildList()) run.sceneNames.push_back(s.name);
  run.sceneIndex = ResolveScene(o.scene, run.sceneNames);
  if (run.sceneIndex < 0) return usage("--scene \"" + o.scene + "\" is not in the build list");

  if (o.autoplayOn) {
    // The bot belongs to the run while the engine gets a plain pointer; that is why the destructor
    // detaches it.
    run.bot = MakeAutoplay(o.autoplay);
    if (!run.bot) return usage("--autoplay \"" + o.autoplay + "\" is not available");
    e.SetInputSource(run.bot.get());
  }
  // By now the scene and bot names have been accepted, so a typo in either returns before the
  // recorder is handed the file name.
  if (!o.record.empty()) {
    run.recorder = std::make_unique<ReplayRecorder>();
    if (!run.recorder->Create(o.record, error)) return usage(error);
  }
  std::unique_ptr<engine::AndroidBridge> bridge;
  if (o.host == "test") {
    auto host = std::make_unique<engine::TestHost>();
    for (auto& m : o.hostMethods) host->Implement(m);
    if (o.hostReplyAfter >= 0) host->ReplyAfter("ShowVideo", o.hostReplyAfter);
    // The pointer is taken before ownership moves on. Moving a unique_ptr does not move the
    // object, so the pointer stays good for as long as the engine keeps the bridge.
    run.testHost = host.get();
    bridge = std::move(host);
  }
#ifdef RINGFALL_WITH_JAVA
  if (o.host == "java") {
    std::string problem;
    auto java = StartJavaHost(e, o.hostConfig, o.hostFrameClock, problem);
    if (!java) return usage("--host java: " + problem);
    run.javaHost = java.get();
    run.hostFrameClock = o.hostFrameClock;
    bridge = std::move(java);
  }
#endif
  ResetProcessState();
  // A recorded run's bridge answers are written down too.
  if (run.recorder) bridge = run.recorder->Wrap(std::move(bridge));
  if (bridge) e.SetBridge(std::move(bridge));
  // A recording always names its seed: the given one, else the one the source starts from.
  run.seed = o.seed.value_or(engine::Random::kDefaultSeed);
  // With neither a seed nor a recording the random source is left as it stands, and run.seed just
  // names the default.
  if (o.seed || run.recorder) engine::Random::Seed(run.seed);
  run.recordNotes = {{"program", program},
                     {"host", o.host},
                     {"autoplay", o.autoplayOn ? o.autoplay : "off"}};
  // A setting the store refuses (one that would grow it past its limit) stops the run before it
  // starts, and the file keeps what it held: none of the other settings is written either.
  for (auto& [k, v] : ints)
    if (!e.prefs().SetInt(k, v)) {
      e.prefs().Abandon();
      return usage("--pref " + k + ": the store refused it (see the line above)");
    }
  for (auto& [k, v] : texts)
    if (!e.prefs().SetString(k, v)) {
      e.prefs().Abandon();
      return usage("--pref-str " + k + ": the store refused it (see the line above)");
    }
  return std::nullopt;
}

}  // namespace app
