// Audio sources and the listener: play from the start (twice restarts), pause, stop, looping and
// the end of a clip, pitch, the listener's volume and pause, and the source list for the mixer.
#include "engine/audio/audio_source.h"

#include <gmock/gmock.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

using namespace engine;

namespace {
// A silent clip of `seconds` at 1000 Hz, so positions are easy to read in samples.
AudioClipPtr Clip(float seconds, const char* name = "clip") {
  // The sample count is the length times 1000, so a 0.5 s clip has 500 zero samples and one sample
  // lasts a millisecond.
  return std::make_shared<const AudioClip>(name, 1000, 1,
                                           std::vector<float>(static_cast<size_t>(seconds * 1000)));
}

// Gives each test its own engine with a scene already loaded. Tests make sources through Source,
// move time on with Frames in steps of 1/60 s, and then read state and position back from the
// source.
class AudioTest : public ::testing::Test {
 protected:
  AudioTest() : engine_(EngineConfig::InMemory()) {
    // The build list has to be set before LoadNow, which picks the scene by its index in that
    // list; both scenes have empty build functions.
    engine_.scenes().SetBuildList({{"launcher", [] {}}, {"game", [] {}}});
    engine_.scenes().LoadNow(0);
  }
  void Frames(int n) { engine_.Run(n, 1.f / 60.f); }
  AudioSource* Source(const char* name, AudioClipPtr clip, bool playOnAwake = false) {
    // The fields are set in the callback, not after AddComponent returns, because play on awake
    // must find its clip and flag in place: a source made with the flag is expected to be playing
    // before any frame has run.
    return GameObject::Create(name)->AddComponent<AudioSource>([&](AudioSource& s) {
      s.clip = std::move(clip);
      s.playOnAwake = playOnAwake;
    });
  }
  Engine engine_;
};
}  // namespace

TEST_F(AudioTest, PlayingTwiceRestartsFromTheStart) {
  AudioSource* s = Source("splash", Clip(2.f));
  s->Play();
  Frames(30);
  // 30 frames of 1/60 s make 0.5 s, which is sample 500 at 1000 Hz. The time is compared with a
  // tolerance because it is a sum of rounded steps.
  EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
  EXPECT_EQ(s->timeSamples(), 500);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.f);
  // isPlaying is true both before and after the second Play, so the count and the rewound time are
  // what show the restart.
  EXPECT_EQ(s->playCount(), 2u);
  Frames(6);
  EXPECT_NEAR(s->time(), 0.1f, 1e-4f);
}

TEST_F(AudioTest, ClipEndStopsANonLoopingSourceAndWrapsALoopingOne) {
  AudioSource* once = Source("once", Clip(0.5f));
  AudioSource* loop = Source("loop", Clip(0.5f));
  loop->loop = true;
  once->Play();
  loop->Play();
  // 29 frames reach 0.483 s, just short of the 0.5 s clip, and two more reach 0.517 s. The test
  // does not look at frame 30, where rounding would decide whether the end was reached.
  Frames(29);
  EXPECT_TRUE(once->isPlaying());
  Frames(2);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_EQ(once->state(), AudioSourceState::Stopped);
  EXPECT_FLOAT_EQ(once->time(), 0.f);
  EXPECT_TRUE(loop->isPlaying());
  // The loop carries the overshoot over: 31/60 s less the clip's 30/60 s leaves 1/60 s, not 0.
  EXPECT_NEAR(loop->time(), 1.f / 60.f, 1e-4f);
}

TEST_F(AudioTest, PitchScalesHowFastThePositionMoves) {
  AudioSource* fast = Source("pass", Clip(5.f));
  fast->pitch = 2.f;
  AudioSource* still = Source("still", Clip(5.f));
  still->pitch = -1.f;  // taken as 0
  fast->Play();
  still->Play();
  Frames(30);
  EXPECT_NEAR(fast->time(), 1.f, 1e-4f);
  EXPECT_FLOAT_EQ(still->time(), 0.f);
  // A source that does not move never reaches the end of its clip, so it goes on counting as
  // playing.
  EXPECT_TRUE(still->isPlaying());
}

TEST_F(AudioTest, PauseHoldsUnPauseContinuesStopRewinds) {
  AudioSource* s = Source("music", Clip(5.f));
  s->UnPause();  // not paused: nothing
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  Frames(30);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->state(), AudioSourceState::Paused);
  Frames(30);
  // The 30 paused frames add nothing, so the position is still 0.5 s and the next 30 frames bring
  // it to 1 s.
  EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
  s->UnPause();
  Frames(30);
  EXPECT_NEAR(s->time(), 1.f, 1e-4f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.f);
  s->Pause();  // stopped: stays stopped
  EXPECT_EQ(s->state(), AudioSourceState::Stopped);
}

TEST_F(AudioTest, ListenerPauseHoldsSourcesExceptThoseThatIgnoreIt) {
  AudioSource* sfx = Source("sfx", Clip(5.f));
  AudioSource* music = Source("music", Clip(5.f));
  music->ignoreListenerPause = true;
  sfx->Play();
  music->Play();
  AudioListener::SetPause(true);
  Frames(30);
  EXPECT_TRUE(sfx->isPlaying());  // held, not stopped
  // A listener pause leaves the source's own state alone, so isPlaying stays true and isAdvancing
  // is the one to ask whether the position moves.
  EXPECT_FALSE(sfx->isAdvancing());
  EXPECT_FLOAT_EQ(sfx->time(), 0.f);
  EXPECT_NEAR(music->time(), 0.5f, 1e-4f);
  AudioListener::SetPause(false);
  Frames(30);
  // The held source resumes from 0 and does not catch up on the 0.5 s it missed.
  EXPECT_NEAR(sfx->time(), 0.5f, 1e-4f);
}

TEST_F(AudioTest, SoundRunsOnRealTimeWhileGameTimeIsFrozen) {
  AudioSource* s = Source("click", Clip(5.f));
  s->Play();
  // Scale 0 stops scaled game time, yet the source must still cover the full 0.5 s.
  Time::SetTimeScale(0.f);
  Frames(30);
  Time::SetTimeScale(1.f);
  EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
}

TEST_F(AudioTest, EffectiveVolumeCombinesVolumeMuteAndListenerVolume) {
  AudioSource* s = Source("s", Clip(1.f));
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
  s->volume = 0.5f;
  EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.5f);
  AudioListener::SetVolume(0.5f);
  // The two volumes multiply: 0.5 x 0.5 = 0.25. Ignoring the listener brings back the source's own
  // 0.5.
  EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.25f);
  s->ignoreListenerVolume = true;
  EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.5f);
  s->mute = true;
  EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.f);
  s->mute = false;
  s->volume = 3.f;
  // The volume of 3 is limited to 1. The listener's 0.5 plays no part, since ignoreListenerVolume
  // is still set.
  EXPECT_FLOAT_EQ(s->effectiveVolume(), 1.f);
  AudioListener::SetVolume(-2.f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.f);
}

// Ends with the volume at 0 and the pause on, without resetting them; the next test, with a new
// engine, expects the defaults.
TEST_F(AudioTest, ListenerSettingsBelongToTheEngine) {
  AudioListener::SetVolume(0.f);
  AudioListener::SetPause(true);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.f);
}
// Shows a reset only when it runs after the test above in the same process; run alone, it just
// checks the defaults.
TEST_F(AudioTest, ListenerSettingsStartFreshWithEachEngine) {
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
  EXPECT_FALSE(AudioListener::pause());
}

TEST_F(AudioTest, PlayOnAwakeDisableAndTheSourceListForTheMixer) {
  AudioSource* bgm = Source("bgm", Clip(5.f), true);
  AudioSource* idle = Source("idle", Clip(5.f));
  EXPECT_TRUE(bgm->isPlaying());
  EXPECT_FALSE(idle->isPlaying());
  EXPECT_THAT(AudioSource::All(), ::testing::UnorderedElementsAre(bgm, idle));
  std::vector<AudioSource*> playing;
  AudioSource::CollectPlaying(playing);
  // All lists idle sources too, while CollectPlaying picks out those that are playing.
  EXPECT_THAT(playing, ::testing::ElementsAre(bgm));
  // Disabling silences and unlists; enabling plays again from the start.
  Frames(30);
  bgm->gameObject().SetActive(false);
  EXPECT_FALSE(bgm->isPlaying());
  EXPECT_THAT(AudioSource::All(), ::testing::ElementsAre(idle));
  bgm->gameObject().SetActive(true);
  EXPECT_TRUE(bgm->isPlaying());
  // The source had played for 0.5 s before it was disabled, so 0 here means a new start and not a
  // resume.
  EXPECT_FLOAT_EQ(bgm->time(), 0.f);
  Destroy(&bgm->gameObject());
  // The list is read only after a frame has run, so the test does not require Destroy to take
  // effect at once.
  Frames(1);
  EXPECT_THAT(AudioSource::All(), ::testing::ElementsAre(idle));
}

TEST_F(AudioTest, PlayWithoutAClipWarnsAndStaysStopped) {
  LogCapture log;
  AudioSource* s = Source("empty", nullptr, true);  // no clip: play on awake does nothing
  EXPECT_EQ(log.lines.size(), 0u);
  s->Play();
  EXPECT_TRUE(log.Has("W AudioSource.Play: empty has no clip"));
  EXPECT_FALSE(s->isPlaying());
  s->gameObject().SendMessage("Play");
  // SendMessage reaches Play by name and takes the same path, so the warning is logged a second
  // time.
  EXPECT_EQ(log.Count("has no clip"), 2);
}

TEST_F(AudioTest, SetTimeIsClampedToTheClip) {
  AudioSource* s = Source("s", Clip(1.f));
  s->SetTime(0.25f);
  // Setting the time works on a source that has never played: 0.25 s is sample 250. Times outside
  // the clip go to its nearest end.
  EXPECT_EQ(s->timeSamples(), 250);
  s->SetTime(7.f);
  EXPECT_FLOAT_EQ(s->time(), 1.f);
  s->SetTime(-1.f);
  EXPECT_FLOAT_EQ(s->time(), 0.f);
}

TEST_F(AudioTest, ListenerComponentMarksWhereTheListenerStands) {
  // There is no current listener until a component exists, and disabling that component gives the
  // place up again.
  EXPECT_EQ(AudioListener::current(), nullptr);
  auto* cam = GameObject::Create("cam")->AddComponent<AudioListener>();
  EXPECT_EQ(AudioListener::current(), cam);
  cam->SetEnabled(false);
  EXPECT_EQ(AudioListener::current(), nullptr);
}

TEST_F(AudioTest, PlayOnASourceThatIsOffWarnsAndDoesNothing) {
  AudioSource* s = Source("death", Clip(1.f));
  s->gameObject().SetActive(false);
  LogCapture log;
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(log.Has("W AudioSource.Play: death is disabled or inactive; nothing plays"));
  // With the object active again, the disabled component is the only thing left that can refuse
  // the next Play.
  s->gameObject().SetActive(true);
  s->SetEnabled(false);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  s->SetEnabled(true);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
}
