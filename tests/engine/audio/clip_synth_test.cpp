// PCM clips and the synthesiser: conversions, lengths, channel checks, waveforms, envelopes,
// melodies and repeatable noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"

using namespace engine;

TEST(AudioClip, FramesLengthAndSixteenBitConversion) {
  const int16_t pcm[] = {0, 16384, -32768, 32767, 100, -100};
  auto clip = AudioClip::FromInt16("beep", 2, 2, pcm);
  EXPECT_EQ(clip->name(), "beep");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->samples(), 3);
  EXPECT_FLOAT_EQ(clip->length(), 1.5f);
  EXPECT_FLOAT_EQ(clip->data()[1], 0.5f);
  EXPECT_FLOAT_EQ(clip->data()[2], -1.f);
  std::vector<int16_t> back = clip->ToInt16();
  EXPECT_EQ(back[1], 16384);
  EXPECT_EQ(back[3], 32767);
  EXPECT_EQ(back[4], 100);
  auto other = AudioClip::FromInt16("b", 2, 1, pcm);
  EXPECT_NE(clip->id(), other->id());
}

TEST(AudioClip, BadChannelCountsAndPartialFramesAreMadeSafe) {
  LogCapture log;
  AudioClip surround("odd", 100, 6, std::vector<float>(10, 0.f));
  EXPECT_EQ(surround.channels(), 1);
  EXPECT_EQ(surround.samples(), 10);
  EXPECT_EQ(log.Count("channels are not supported"), 1);
  AudioClip stereo("s", 100, 2, std::vector<float>(7, 0.f));
  EXPECT_EQ(stereo.samples(), 3);
  EXPECT_EQ(stereo.data().size(), 6u);
  AudioClip noRate("r", 0, 1, std::vector<float>(4, 0.f));
  EXPECT_EQ(noRate.frequency(), 1);
  EXPECT_FLOAT_EQ(noRate.length(), 4.f);
}

namespace {
int ZeroCrossings(const std::vector<float>& d, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i)
    if ((d[i - 1] < 0.f) != (d[i] < 0.f)) ++n;
  return n;
}
float Peak(const std::vector<float>& d) {
  float p = 0.f;
  for (float v : d) p = std::max(p, std::fabs(v));
  return p;
}
}  // namespace

// A clip made on demand makes its samples when first asked (cut or padded to its length), gives
// their memory back when released once a device holds them, and makes them again if asked
// afterwards; a clip given its samples keeps them.
TEST(AudioClip, AClipMadeOnDemandLetsGoOfItsSamplesWhenReleased) {
  struct Case {
    size_t made;
  };
  for (const Case c : {Case{8}, Case{3}, Case{20}}) {
    SCOPED_TRACE(c.made);
    int calls = 0;
    AudioClip clip("tune", 4, 2, 4, [&] {
      ++calls;
      return std::vector<float>(c.made, 0.25f);
    });
    EXPECT_EQ(clip.heldSamples(), 0u);
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(clip.data().size(), 8u);
    EXPECT_FLOAT_EQ(clip.data()[0], 0.25f);
    EXPECT_FLOAT_EQ(clip.data()[7], c.made >= 8 ? 0.25f : 0.f);
    EXPECT_GE(clip.heldSamples(), 8u);
    EXPECT_EQ(clip.ToInt16().size(), 8u);
    EXPECT_EQ(calls, 1);
    clip.ReleaseMade();
    EXPECT_EQ(clip.heldSamples(), 0u);
    EXPECT_EQ(clip.data().size(), 8u);  // made again
    EXPECT_EQ(calls, 2);
  }
  // Made as 16-bit samples: the mixer's copy comes straight from the maker, with no float copy
  // held; floats are made only when asked for, and released again.
  int made16 = 0;
  auto pcm = AudioClip::MadeAsInt16("pcm", 4, 1, 4, [&] {
    ++made16;
    return std::vector<int16_t>{16384, -32768, 7};  // one short: padded with silence
  });
  EXPECT_EQ(pcm->ToInt16(), (std::vector<int16_t>{16384, -32768, 7, 0}));
  EXPECT_EQ(pcm->heldSamples(), 0u);
  ASSERT_EQ(pcm->data().size(), 4u);
  EXPECT_FLOAT_EQ(pcm->data()[0], 0.5f);
  EXPECT_FLOAT_EQ(pcm->data()[1], -1.f);
  EXPECT_EQ(pcm->ToInt16(), (std::vector<int16_t>{16384, -32768, 7, 0}));  // the same from floats
  EXPECT_EQ(made16, 2);
  pcm->ReleaseMade();
  EXPECT_EQ(pcm->heldSamples(), 0u);

  AudioClip given("beep", 4, 1, std::vector<float>(6, 0.5f));
  given.ReleaseMade();
  EXPECT_EQ(given.heldSamples(), 6u);
  EXPECT_FLOAT_EQ(given.data()[5], 0.5f);
}

TEST(Synth, ToneHasItsLengthFrequencyAndPeak) {
  Tone t;
  t.wave = Waveform::Sine;
  t.frequency = 440.f;
  t.duration = 0.5f;
  t.volume = 0.4f;
  t.envelope = {0.f, 0.f, 1.f, 0.f};
  AudioClipPtr clip = MakeTone("a4", t, 8000);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(clip->samples(), 4000);
  EXPECT_NEAR(Peak(clip->data()), 0.4f, 1e-3f);
  // 440 cycles per second: 2 crossings per cycle over 0.5 s.
  EXPECT_NEAR(ZeroCrossings(clip->data(), 0, 4000), 440, 2);
}

TEST(Synth, EnvelopeRisesAndFallsToSilence) {
  Tone t;
  t.wave = Waveform::Square;
  t.frequency = 100.f;
  t.duration = 1.f;
  t.volume = 1.f;
  t.envelope = {0.1f, 0.1f, 0.5f, 0.2f};
  auto d = MakeTone("env", t, 1000)->data();
  auto level = [&](size_t i) { return std::fabs(d[i]); };
  EXPECT_NEAR(level(50), 0.5f, 0.02f);    // half way up the attack
  EXPECT_NEAR(level(100), 1.f, 0.02f);    // the peak
  EXPECT_NEAR(level(400), 0.5f, 0.02f);   // sustain
  EXPECT_NEAR(level(900), 0.25f, 0.02f);  // half way through the release
  EXPECT_LT(level(999), 0.01f);
}

TEST(Synth, SlideMovesThePitch) {
  Tone t;
  t.frequency = 200.f;
  t.endFrequency = 600.f;
  t.duration = 1.f;
  t.envelope = {0.f, 0.f, 1.f, 0.f};
  auto d = MakeTone("slide", t, 16000)->data();
  int early = ZeroCrossings(d, 0, 1600), late = ZeroCrossings(d, 14400, 16000);
  EXPECT_NEAR(early, 2 * 0.1 * 220, 3);  // about 220 Hz in the first tenth
  EXPECT_NEAR(late, 2 * 0.1 * 580, 3);   // about 580 Hz in the last
}

TEST(Synth, MelodyLaysNotesOnBeatsAndMixesAreClamped) {
  SynthBuilder b(1000);
  Tone voice;
  voice.volume = 0.9f;
  float end =
      b.AddMelody({{NoteFrequency(0), 1.f}, {0.f, 1.f}, {NoteFrequency(3), 2.f}}, 120.f, voice);
  EXPECT_FLOAT_EQ(end, 2.f);  // 4 beats at 120 bpm
  EXPECT_FLOAT_EQ(b.length(), 2.f);
  auto clip = b.Build("tune");
  EXPECT_EQ(clip->samples(), 2000);
  // The rest is silent.
  EXPECT_EQ(Peak(std::vector<float>(clip->data().begin() + 600, clip->data().begin() + 1000)), 0.f);
  // Loud tones on top of each other do not leave -1..1.
  SynthBuilder loud(1000);
  Tone t;
  t.wave = Waveform::Square;
  t.volume = 1.f;
  loud.Add(t).Add(t).Add(t, 0.05f);
  EXPECT_LE(Peak(loud.Build("loud")->data()), 1.f);
  EXPECT_NEAR(NoteFrequency(12), 880.f, 1e-3f);
  EXPECT_NEAR(NoteFrequency(-12), 220.f, 1e-3f);
}

TEST(Synth, NoiseRepeatsForTheSameSeed) {
  Tone t;
  t.wave = Waveform::Noise;
  t.duration = 0.1f;
  auto a = SynthBuilder(8000, 42).Add(t).Build("n")->data();
  auto b = SynthBuilder(8000, 42).Add(t).Build("n")->data();
  auto c = SynthBuilder(8000, 43).Add(t).Build("n")->data();
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_GT(Peak(a), 0.2f);
}

TEST(Synth, PadToGivesALoopItsExactLengthAndBadTonesAddNothing) {
  SynthBuilder b(1000);
  Tone zero;
  zero.duration = 0.f;
  b.Add(zero).PadTo(1.5f);
  EXPECT_EQ(b.Build("pad")->samples(), 1500);
}
