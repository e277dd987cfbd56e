// The launcher's background music as the sound device hears it: OpenAL Soft's wave driver mixes
// into a file, so a started launcher must leave its tune in it, and a start with the music
// switched off must leave silence.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/desktop/audio_openal.h"

namespace {

namespace fs = std::filesystem;

// Runs the launcher for about 0.8 s in a child process with the wave driver and returns the
// loudest sample it recorded (-1 when no file was written).
double LauncherPeak(bool musicOn, const std::string& tag) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* inherited = std::getenv("RINGFALL_MUSIC_TEST_DIR");
  const std::string name =
      inherited ? inherited : "ringfall_music_test_" + std::to_string(::getpid());
  setenv("RINGFALL_MUSIC_TEST_DIR", name.c_str(), 1);
  const fs::path dir = fs::temp_directory_path() / name;
  fs::create_directories(dir);
  const fs::path wav = dir / (tag + ".wav"), conf = dir / (tag + ".conf");
  fs::remove(wav);
  std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        engine::Log::ClearSinks();
        engine::EngineConfig config;
        config.inMemoryPrefs = true;
        engine::Engine e(config);
        content::Register(e);
        auto owned = std::make_unique<engine::OpenAlMixer>();
        engine::OpenAlMixer& mixer = *owned;
        if (!mixer.Open()) std::exit(10);
        e.SetAudioOutput(std::move(owned));
        if (!musicOn) e.prefs().SetInt("BGM_TYPE", 0);
        e.scenes().LoadNow(0);
        for (int i = 0; i < 48; ++i) {
          e.Frame(1 / 60.f);
          std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        mixer.Close();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  std::ifstream in(wav, std::ios::binary);
  if (!in) return -1;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 64) return -1;
  const int16_t bits = *reinterpret_cast<const int16_t*>(&bytes[34]);
  const std::string all(bytes.begin(), bytes.end());
  const size_t data = all.find("data");
  if (data == std::string::npos) return -1;
  double peak = 0;
  for (size_t i = data + 8; i + 4 <= bytes.size(); i += bits / 8) {
    double v = 0;
    if (bits == 16)
      v = std::abs(*reinterpret_cast<const int16_t*>(&bytes[i])) / 32768.0;
    else if (bits == 32)
      v = std::abs(*reinterpret_cast<const float*>(&bytes[i]));
    peak = std::max(peak, v);
  }
  return peak;
}

TEST(LauncherMusic, TheTunePlaysThroughTheSoundDeviceAndStaysSilentWhenSwitchedOff) {
  const double on = LauncherPeak(true, "on");
  const double off = LauncherPeak(false, "off");
  ASSERT_GE(on, 0) << "no WAV was written";
  ASSERT_GE(off, 0) << "no WAV was written";
  EXPECT_GT(on, 0.02) << "the launcher's music is not heard";
  EXPECT_LT(off, 0.001) << "music played although it was switched off";
  if (const char* d = std::getenv("RINGFALL_MUSIC_TEST_DIR"))
    fs::remove_all(fs::temp_directory_path() / d);
}

}  // namespace
