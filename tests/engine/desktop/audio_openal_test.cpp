// The OpenAL mixer: the model's sources become device voices (play, restart, pause, listener
// pause, stop, disable); without a device the game runs silent after one line; the wave driver
// proves that a sound really was mixed. Each device test runs in a fresh process, because the
// sound library reads its driver settings once per process.
#include "engine/desktop/audio_openal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace {

engine::AudioClipPtr Beep(float seconds = 0.5f) {
  engine::Tone tone;
  tone.frequency = 440.f;
  tone.duration = seconds;
  tone.volume = 0.8f;
  tone.envelope = {0.001f, 0.001f, 1.f, 0.001f};
  return engine::MakeTone("beep", tone);
}

engine::EngineConfig InMemory() {
  engine::EngineConfig c;
  c.inMemoryPrefs = true;
  return c;
}

// The engine owns its sound output; the rig keeps a reference to it.
engine::OpenAlMixer& Install(engine::Engine& e) {
  auto mixer = std::make_unique<engine::OpenAlMixer>();
  engine::OpenAlMixer& ref = *mixer;
  e.SetAudioOutput(std::move(mixer));
  return ref;
}

struct Rig {
  engine::Engine engine{InMemory()};
  engine::OpenAlMixer& mixer;
  engine::AudioSource* source = nullptr;
  Rig() : mixer(Install(engine)) {
    engine.scenes().SetBuildList({{"test", [] {}}});
    engine.scenes().LoadNow(0);
    auto* o = engine::GameObject::Create("speaker");
    source = o->AddComponent<engine::AudioSource>([](engine::AudioSource& s) {
      s.clip = Beep();
      s.playOnAwake = false;
    });
  }
};

class AudioOpenAl : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(AudioOpenAl, VoicesFollowTheSourcesOfTheModel) {
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "null", 1);
        Rig rig;
        if (!rig.mixer.Open()) std::exit(10);
        rig.engine.Frame(1 / 60.f);
        if (rig.mixer.playingVoices() != 0) std::exit(11);
        rig.source->Play();
        rig.engine.Frame(1 / 60.f);
        if (rig.mixer.playingVoices() != 1) std::exit(12);
        rig.source->Pause();
        rig.engine.Frame(1 / 60.f);
        if (rig.mixer.playingVoices() != 0) std::exit(13);
        rig.source->UnPause();
        rig.engine.Frame(1 / 60.f);
        if (rig.mixer.playingVoices() != 1) std::exit(14);
        // The listener pause holds every source that does not ignore it.
        engine::AudioListener::SetPause(true);
        rig.engine.Frame(1 / 60.f);
        if (rig.mixer.playingVoices() != 0) std::exit(15);
        rig.source->ignoreListenerPause = true;
        rig.engine.Frame(1 / 60.f);
        if (rig.mixer.playingVoices() != 1) std::exit(16);
        engine::AudioListener::SetPause(false);
        rig.source->Stop();
        rig.engine.Frame(1 / 60.f);
        if (rig.mixer.playingVoices() != 0) std::exit(17);
        rig.source->loop = true;
        rig.source->Play();
        rig.engine.Frame(1 / 60.f);
        rig.source->SetEnabled(false);
        rig.engine.Frame(1 / 60.f);
        if (rig.mixer.playingVoices() != 0) std::exit(18);
        rig.source->SetEnabled(true);
        rig.source->Play();
        rig.engine.Frame(1 / 60.f);
        engine::Destroy(&rig.source->gameObject());
        rig.engine.Frame(1 / 60.f);
        rig.engine.Frame(1 / 60.f);
        if (rig.mixer.playingVoices() != 0) std::exit(19);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Without a sound device the game runs silent, whether the device is opened at once or on the
// mixer's worker during the start: sources still play (on the model's clock), nothing is voiced,
// and the log says so in one line.
TEST_F(AudioOpenAl, NoDeviceRunsSilentWithOneInformationLine) {
  for (const bool inBackground : {false, true}) {
    SCOPED_TRACE(inBackground ? "opened in the background" : "opened at once");
    EXPECT_EXIT(
        {
          setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
          engine::LogCapture log;
          Rig rig;
          if (inBackground) {
            rig.mixer.OpenInBackground();
          } else if (rig.mixer.Open()) {
            std::exit(10);
          }
          rig.source->loop = true;
          rig.source->Play();
          for (int i = 0; i < 600 && rig.mixer.opening(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            rig.engine.Frame(1 / 60.f);
          }
          rig.engine.Run(30);
          if (rig.mixer.opening() || !rig.mixer.silent()) std::exit(11);
          if (!rig.source->isPlaying() || rig.mixer.playingVoices() != 0) std::exit(12);
          if (log.lines.size() != 1 || !log.Has("I Audio: no sound device; the game runs silent"))
            std::exit(13);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// A start opens the device on the mixer's worker: what the model plays before it is ready
// sounds once it is, a long clip (made on the worker) joins a few frames later, and a short one
// asked for once the device is there plays in the frame that asked.
TEST_F(AudioOpenAl, SoundsAskedBeforeTheDeviceIsReadyPlayOnceItIs) {
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "null", 1);
        Rig rig;
        auto* music = engine::GameObject::Create("music")->AddComponent<engine::AudioSource>(
            [](engine::AudioSource& s) {
              s.clip = Beep(3.f);
              s.loop = true;
              s.playOnAwake = false;
            });
        rig.mixer.OpenInBackground();
        music->Play();
        rig.engine.Frame(1 / 60.f);
        // Frames go on while the device opens and the long clip is made; give both ten seconds.
        int frames = 0;
        while (rig.mixer.playingVoices() < 1 && frames < 600) {
          std::this_thread::sleep_for(std::chrono::milliseconds(16));
          rig.engine.Frame(1 / 60.f);
          ++frames;
        }
        if (rig.mixer.opening() || rig.mixer.silent()) std::exit(10);
        if (rig.mixer.playingVoices() != 1) std::exit(11);
        rig.source->Play();
        rig.engine.Frame(1 / 60.f);
        if (rig.mixer.playingVoices() != 2) std::exit(12);
        music->Stop();
        rig.engine.Frame(1 / 60.f);
        if (rig.mixer.playingVoices() != 1) std::exit(13);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The wave driver mixes into a file: a played tone leaves non-silent samples, at the volume the
// source and the listener give it.
TEST_F(AudioOpenAl, WaveDriverRecordsWhatWasPlayed) {
  // One folder per run, shared with the child process that the check re-runs this test in.
  const char* inherited = std::getenv("RINGFALL_AUDIO_TEST_DIR");
  const std::string name =
      inherited ? inherited : "ringfall_audio_test_" + std::to_string(::getpid());
  setenv("RINGFALL_AUDIO_TEST_DIR", name.c_str(), 1);
  const auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  const auto wav = dir / "out.wav";
  const auto conf = dir / "alsoft.conf";
  std::filesystem::remove(wav);
  {
    std::ofstream c(conf);
    c << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";
  }
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        Rig rig;
        if (!rig.mixer.Open()) std::exit(10);
        rig.source->volume = 0.5f;
        engine::AudioListener::SetVolume(0.5f);
        rig.source->Play();
        // The wave driver mixes in real time; give it the tone's length.
        for (int i = 0; i < 40; ++i) {
          rig.engine.Frame(1 / 60.f);
          std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        rig.mixer.Close();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  std::ifstream in(wav, std::ios::binary);
  ASSERT_TRUE(in) << "no WAV was written";
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 1000u);
  // Past the header: the loudest sample shows the tone, scaled by 0.5 x 0.5 (and the driver's own
  // format: 16-bit or float).
  std::string fmt(bytes.begin() + 8, bytes.begin() + 12);
  EXPECT_EQ(fmt, "WAVE");
  int16_t bits = *reinterpret_cast<const int16_t*>(&bytes[34]);
  double peak = 0;
  std::string all(bytes.begin(), bytes.end());
  size_t data = all.find("data");
  ASSERT_NE(data, std::string::npos);
  for (size_t i = data + 8; i + 4 <= bytes.size(); i += bits / 8) {
    double v = 0;
    if (bits == 16)
      v = std::abs(*reinterpret_cast<const int16_t*>(&bytes[i])) / 32768.0;
    else if (bits == 32)  // float samples (plain or extensible format)
      v = std::abs(*reinterpret_cast<const float*>(&bytes[i]));
    peak = std::max(peak, v);
  }
  EXPECT_GT(peak, 0.05);
  EXPECT_LT(peak, 0.4);
  std::filesystem::remove_all(dir);
}

}  // namespace
