// The headless driver: runs the scenes frame by frame at a fixed frame time, fed by a script, an
// autoplay bot or nothing, and reports the final state as JSON.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace app {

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
};

/// Adds the shared flags to a command line.
void AddCommonOptions(CLI::App& cli, CommonOptions& options);
/// Parses the command line; returns the exit status when the process should stop (help shown or
/// a bad flag), or nullopt to run. Fills in the autoplay mode's default.
std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv, CommonOptions& options);
/// Parses "KEY=INT" and "KEY=TEXT" settings; on a bad one, returns false and sets `error`.
bool ParsePrefs(const CommonOptions& options, std::map<std::string, int>& ints,
                std::map<std::string, std::string>& texts, std::string& error);
/// The build index of "--scene NAME|INDEX" against the build list names, or -1.
int ResolveScene(const std::string& scene, const std::vector<std::string>& names);

/// Runs ringfall-sim with its command line; returns the process exit status.
int RunSim(int argc, char** argv);

}  // namespace app
