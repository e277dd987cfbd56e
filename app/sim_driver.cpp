// The headless driver ringfall-sim.
#include "app/sim_driver.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/autoplay.h"
#include "app/sim_script.h"
#include "app/state_report.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/android_bridge.h"
#include "engine/ui/lookup.h"

namespace app {

void AddCommonOptions(CLI::App& cli, CommonOptions& o) {
  cli.add_option("--scene", o.scene, "Scene to start: build-list name or index")
      ->capture_default_str();
  cli.add_option("--frames", o.frames, "Number of frames to run");
  cli.add_option("--seed", o.seed, "Seed of the random source");
  cli.add_option("--data-dir", o.dataDir, "Folder of the preference store");
  cli.add_option("--pref", o.prefs, "Store an integer preference before the first frame (KEY=INT)");
  cli.add_option("--pref-str", o.prefStrs,
                 "Store a text preference before the first frame (KEY=TEXT)");
  cli.add_option("--autoplay", o.autoplay, "Let a bot play: win (default) or lose")
      ->expected(0, 1)
      ->default_str("win");
}

std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv, CommonOptions& o) {
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    cli.exit(e);
    return 2;
  }
  o.autoplayOn = cli.count("--autoplay") > 0;
  if (o.autoplayOn && o.autoplay.empty()) o.autoplay = "win";
  return std::nullopt;
}

bool ParsePrefs(const CommonOptions& o, std::map<std::string, int>& ints,
                std::map<std::string, std::string>& texts, std::string& error) {
  for (auto& p : o.prefs) {
    size_t eq = p.find('=');
    if (eq == std::string::npos || eq == 0) {
      error = "--pref \"" + p + "\": expected KEY=INT";
      return false;
    }
    std::string value = p.substr(eq + 1);
    try {
      size_t used = 0;
      long long v = std::stoll(value, &used);
      if (used != value.size() || v < INT32_MIN || v > INT32_MAX) throw std::out_of_range("");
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
    texts[p.substr(0, eq)] = p.substr(eq + 1);
  }
  return true;
}

int ResolveScene(const std::string& scene, const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == scene) return static_cast<int>(i);
  try {
    size_t used = 0;
    int index = std::stoi(scene, &used);
    if (used == scene.size() && index >= 0 && index < static_cast<int>(names.size())) return index;
  } catch (...) {
  }
  return -1;
}

namespace {
nlohmann::json PrefsJson(const engine::PrefStore& store) {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [key, v] : store.values()) std::visit([&j, &key = key](auto& x) { j[key] = x; }, v);
  return j;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "ringfall-sim: %s\n", message.c_str());
  return 2;
}
}  // namespace

int RunSim(int argc, char** argv) {
  CLI::App cli("ringfall-sim: runs Ringfall headless at a fixed frame time", "ringfall-sim");
  CommonOptions common;
  common.frames = 0;
  AddCommonOptions(cli, common);
  float dt = 1.f / 60.f;
  std::string scriptFile, host = "none";
  std::vector<std::string> hostMethods;
  int replyAfter = -1;
  bool state = false;
  cli.add_option("--dt", dt, "Frame time in seconds")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  cli.add_option("--script", scriptFile, "Script of \"<frame> <command>\" lines")
      ->check(CLI::ExistingFile);
  cli.add_option("--host", host, "Android host: none or test")
      ->check(CLI::IsMember({"none", "test"}))
      ->capture_default_str();
  cli.add_option("--host-method", hostMethods, "A method the test host implements (repeatable)");
  cli.add_option("--host-reply-after", replyAfter,
                 "The test host answers a ShowVideo request with the reply it was given, N frames "
                 "later")
      ->check(CLI::NonNegativeNumber);
  cli.add_flag("--state", state, "Print the final state as JSON after the last frame");
  cli.footer(
      "Script commands (one per line, \"<frame> <command>\"):\n"
      "  pointer down|move|up X Y   key down|up KEY   tap NAME\n"
      "  host OBJECT METHOD [VALUE]   timescale S   load SCENE");
  if (auto stop = ParseCommandLine(cli, argc, argv, common)) return *stop;
  if (common.frames < 0) return UsageError("--frames must be >= 0");
  if (host != "test" && (!hostMethods.empty() || replyAfter >= 0))
    return UsageError("--host-method and --host-reply-after need --host test");

  std::map<std::string, int> ints;
  std::map<std::string, std::string> texts;
  std::string error;
  if (!ParsePrefs(common, ints, texts, error)) return UsageError(error);

  std::vector<ScriptCommand> script;
  if (!scriptFile.empty()) {
    std::ifstream in(scriptFile, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto parsed = ParseScript(buffer.str(), error);
    if (!parsed) return UsageError(error);
    script = std::move(*parsed);
  }

  engine::Log::ClearSinks();
  engine::Log::AddSink(engine::Log::ConsoleSink());
  engine::EngineConfig config;
  config.dataDir = engine::PrefStore::DataFolder(common.dataDir);
  engine::Engine engine(config);
  content::Register(engine);

  std::vector<std::string> names;
  for (auto& s : engine.scenes().buildList()) names.push_back(s.name);
  int sceneIndex = ResolveScene(common.scene, names);
  if (sceneIndex < 0)
    return UsageError("--scene \"" + common.scene + "\" is not in the build list");
  for (auto& c : script)
    if (c.kind == ScriptCommand::Kind::Load && ResolveScene(c.name, names) < 0)
      return UsageError("script: scene \"" + c.name + "\" is not in the build list");

  std::unique_ptr<engine::InputSource> bot;
  if (common.autoplayOn) {
    bot = MakeAutoplay(common.autoplay);
    if (!bot) return UsageError("--autoplay \"" + common.autoplay + "\" is not available");
    engine.SetInputSource(bot.get());
  }

  engine::TestHost* testHost = nullptr;
  if (host == "test") {
    auto h = std::make_unique<engine::TestHost>();
    for (auto& m : hostMethods) h->Implement(m);
    if (replyAfter >= 0) h->ReplyAfter("ShowVideo", replyAfter);
    testHost = h.get();
    engine::SetBridge(std::move(h));
  }

  if (common.seed) engine::Random::Seed(*common.seed);
  for (auto& [k, v] : ints) engine.prefs().SetInt(k, v);
  for (auto& [k, v] : texts) engine.prefs().SetString(k, v);
  engine.scenes().LoadNow(sceneIndex);

  // Taps release one frame after they press, at the same point.
  std::vector<std::pair<long long, glm::vec2>> releases;
  size_t next = 0;
  std::stable_sort(
      script.begin(), script.end(),
      [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
  for (long long frame = 0; frame < common.frames; ++frame) {
    for (auto it = releases.begin(); it != releases.end();) {
      if (it->first == frame) {
        engine.QueueInput({engine::InputEvent::Kind::PointerUp, it->second, engine::Key::Unknown});
        it = releases.erase(it);
      } else {
        ++it;
      }
    }
    for (; next < script.size() && script[next].frame == frame; ++next) {
      const ScriptCommand& c = script[next];
      switch (c.kind) {
        case ScriptCommand::Kind::Pointer:
          engine.QueueInput({c.inputKind, {c.x, c.y}, engine::Key::Unknown});
          break;
        case ScriptCommand::Kind::Key:
          engine.QueueInput({c.inputKind, {0, 0}, c.key});
          break;
        case ScriptCommand::Kind::Tap: {
          auto point = engine::ui::TapPointOf(c.name);
          if (!point) {
            engine::Log::Warning("tap: no active UI object named " + c.name);
            break;
          }
          engine.QueueInput({engine::InputEvent::Kind::PointerDown, *point, engine::Key::Unknown});
          engine.QueueInput({engine::InputEvent::Kind::PointerMove, *point, engine::Key::Unknown});
          releases.push_back({frame + 1, *point});
          break;
        }
        case ScriptCommand::Kind::Host:
          engine.PostHostMessage(c.name, c.method, c.value);
          break;
        case ScriptCommand::Kind::TimeScale:
          engine::Time::SetTimeScale(c.scale);
          break;
        case ScriptCommand::Kind::Load:
          engine.scenes().Load(ResolveScene(c.name, names));
          break;
      }
    }
    engine.Frame(dt);
  }

  if (state) {
    nlohmann::json j;
    j["frames"] = engine.clock().frameCount;
    j["time"] = engine.clock().time;
    j["timeScale"] = engine.clock().timeScale;
    j["activeScene"] = engine.scenes().active().name;
    j["prefs"] = PrefsJson(engine.prefs());
    nlohmann::json calls = nlohmann::json::array();
    if (testHost)
      for (auto& call : testHost->calls) {
        nlohmann::json entry = nlohmann::json::array({call.method});
        for (auto& a : call.args) entry.push_back(a);
        calls.push_back(entry);
      }
    j["hostCalls"] = calls;
    TowerState(j);
    RunState(j);
    OverlayState(j);
    std::cout << j.dump(2) << std::endl;
  }
  engine.SetInputSource(nullptr);
  engine::SetBridge(nullptr);
  return 0;
}

}  // namespace app
