// Tone synthesis and mixing onto a mono timeline.
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Builds mono clips from tones placed on a timeline. Add() only records where each tone starts and
// how many samples it lasts, and AddMelody() turns notes into such calls. The sound is computed in
// Mix(), which sums the tones in the order they were added; Build() defers that until the clip's
// samples are needed.
constexpr double kTwoPi = 6.283185307179586;

// The envelope level at `t` seconds into a tone of `duration` seconds: attack to 1, decay to
// the sustain level, hold, then release to 0 over the last `release` seconds.
float EnvelopeAt(const Envelope& e, float t, float duration) {
  // A release longer than the tone is cut to its duration, so the fade then starts at 0.
  float release = std::clamp(e.release, 0.f, duration);
  float releaseStart = duration - release;
  float level;
  if (e.attack > 0.f && t < e.attack) {
    level = t / e.attack;
  } else if (e.decay > 0.f && t < e.attack + e.decay) {
    level = 1.f - (1.f - e.sustain) * ((t - e.attack) / e.decay);
  } else {
    level = e.sustain;
  }
  // The inner call passes a release of 0, so it skips this branch and the recursion ends after one
  // level. With a duration of 1, a release of 0.2 and a level of 0.5 at 0.8 s, the level at 0.9 s
  // is 0.25.
  if (t >= releaseStart && release > 0.f) {
    // Release from wherever the envelope stands when it begins.
    float atStart = EnvelopeAt({e.attack, e.decay, e.sustain, 0.f}, releaseStart, duration);
    level = atStart * (1.f - (t - releaseStart) / release);
  }
  return std::max(0.f, level);
}

// The state must not be 0, which these shifts would keep at 0 forever; the constructor swaps a
// zero seed for 1.
uint64_t XorShift(uint64_t& s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}
}  // namespace

SynthBuilder::SynthBuilder(int sampleRate, uint64_t noiseSeed)
    : sampleRate_(std::max(1000, sampleRate)), noiseSeed_(noiseSeed ? noiseSeed : 1) {}

SynthBuilder& SynthBuilder::Add(const Tone& tone, float start) {
  // Written as a negation so that a NaN duration is turned away too.
  if (!(tone.duration > 0.f)) return *this;
  start = std::max(0.f, start);
  const size_t first = static_cast<size_t>(std::lround(start * sampleRate_));
  const size_t count = static_cast<size_t>(std::lround(tone.duration * sampleRate_));
  tones_.push_back({tone, first, count});
  length_ = std::max(length_, first + count);
  return *this;
}

std::vector<float> SynthBuilder::Mix() const {
  std::vector<float> mix(length_, 0.f);
  // Noise draws from one generator in the order the tones were added, as it always has.
  uint64_t noise = noiseSeed_;
  for (const Placed& placed : tones_) {
    const Tone& tone = placed.tone;
    double phase = 0.0;  // in cycles
    const float endF = tone.endFrequency > 0.f ? tone.endFrequency : tone.frequency;
    for (size_t i = 0; i < placed.count; ++i) {
      const float t = static_cast<float>(i) / sampleRate_;
      const float f = tone.frequency + (endF - tone.frequency) * (t / tone.duration);
      // Summing the phase step by step keeps the wave continuous while the frequency slides.
      phase += f / sampleRate_;
      const double p = phase - std::floor(phase);
      float v = 0.f;
      switch (tone.wave) {
        case Waveform::Sine:
          v = static_cast<float>(std::sin(kTwoPi * p));
          break;
        case Waveform::Square:
          v = p < tone.duty ? 1.f : -1.f;
          break;
        case Waveform::Triangle:
          // Runs from -1 at p = 0 up to 1 at 0.5 and back down.
          v = static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
          break;
        case Waveform::Saw:
          v = static_cast<float>(2.0 * p - 1.0);
          break;
        case Waveform::Noise:
          // The top 53 bits over 2^53 give 0..1, stretched to -1..1.
          v = static_cast<float>(XorShift(noise) >> 11) / static_cast<float>(1ull << 53) * 2.f -
              1.f;
          break;
      }
      // Stays within mix because Add() grew length_ to cover every tone's last sample.
      mix[placed.first + i] += v * tone.volume * EnvelopeAt(tone.envelope, t, tone.duration);
    }
  }
  // Clamped only after all tones are in, so peaks of opposite sign can cancel first.
  for (float& v : mix) v = std::clamp(v, -1.f, 1.f);
  return mix;
}

float SynthBuilder::AddMelody(const std::vector<Note>& notes, float bpm, const Tone& voice,
                              float start) {
  float beat = 60.f / std::max(1.f, bpm);
  float t = start;
  for (const Note& n : notes) {
    float len = n.beats * beat;
    // A note without a positive frequency is a rest: it adds no tone, but time still moves on.
    if (n.frequency > 0.f && len > 0.f) {
      Tone tone = voice;
      tone.frequency = n.frequency;
      tone.endFrequency = 0.f;
      // At 120 bpm a one-beat note takes 0.5 s and sounds for 0.45 s, leaving a gap before the
      // next.
      tone.duration = len * 0.9f;
      Add(tone, t);
    }
    t += std::max(0.f, len);
  }
  // Keeps the last gap or a closing rest in the length, so a melody started at the returned time
  // follows in tempo.
  PadTo(t);
  return t;
}

SynthBuilder& SynthBuilder::PadTo(float seconds) {
  const auto n = static_cast<size_t>(std::lround(std::max(0.f, seconds) * sampleRate_));
  length_ = std::max(length_, n);
  return *this;
}

float SynthBuilder::length() const { return static_cast<float>(length_) / sampleRate_; }

AudioClipPtr SynthBuilder::Build(std::string name) const {
  // The maker owns a copy of the builder, so tones added later do not change this clip.
  return std::make_shared<const AudioClip>(std::move(name), sampleRate_, 1,
                                           static_cast<int>(length_),
                                           [builder = *this] { return builder.Mix(); });
}

AudioClipPtr MakeTone(std::string name, const Tone& tone, int sampleRate) {
  return SynthBuilder(sampleRate).Add(tone).Build(std::move(name));
}

// Twelve semitones double the frequency: 12 gives 880 Hz, -12 gives 220 Hz.
float NoteFrequency(int semitonesFromA4) {
  return 440.f * std::pow(2.f, static_cast<float>(semitonesFromA4) / 12.f);
}

}  // namespace engine
