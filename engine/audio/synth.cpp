// Tone synthesis and mixing onto a mono timeline.
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr double kTwoPi = 6.283185307179586;

// The envelope level at `t` seconds into a tone of `duration` seconds: attack to 1, decay to
// the sustain level, hold, then release to 0 over the last `release` seconds.
float EnvelopeAt(const Envelope& e, float t, float duration) {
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
  if (t >= releaseStart && release > 0.f) {
    // Release from wherever the envelope stands when it begins.
    float atStart = EnvelopeAt({e.attack, e.decay, e.sustain, 0.f}, releaseStart, duration);
    level = atStart * (1.f - (t - releaseStart) / release);
  }
  return std::max(0.f, level);
}

uint64_t XorShift(uint64_t& s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}
}  // namespace

SynthBuilder::SynthBuilder(int sampleRate, uint64_t noiseSeed)
    : sampleRate_(std::max(1000, sampleRate)), noise_(noiseSeed ? noiseSeed : 1) {}

SynthBuilder& SynthBuilder::Add(const Tone& tone, float start) {
  if (!(tone.duration > 0.f)) return *this;
  start = std::max(0.f, start);
  size_t first = static_cast<size_t>(std::lround(start * sampleRate_));
  size_t count = static_cast<size_t>(std::lround(tone.duration * sampleRate_));
  if (mix_.size() < first + count) mix_.resize(first + count, 0.f);
  double phase = 0.0;  // in cycles
  float endF = tone.endFrequency > 0.f ? tone.endFrequency : tone.frequency;
  for (size_t i = 0; i < count; ++i) {
    float t = static_cast<float>(i) / sampleRate_;
    float f = tone.frequency + (endF - tone.frequency) * (t / tone.duration);
    phase += f / sampleRate_;
    double p = phase - std::floor(phase);
    float v = 0.f;
    switch (tone.wave) {
      case Waveform::Sine:
        v = static_cast<float>(std::sin(kTwoPi * p));
        break;
      case Waveform::Square:
        v = p < tone.duty ? 1.f : -1.f;
        break;
      case Waveform::Triangle:
        v = static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
        break;
      case Waveform::Saw:
        v = static_cast<float>(2.0 * p - 1.0);
        break;
      case Waveform::Noise:
        v = static_cast<float>(XorShift(noise_) >> 11) / static_cast<float>(1ull << 53) * 2.f - 1.f;
        break;
    }
    mix_[first + i] += v * tone.volume * EnvelopeAt(tone.envelope, t, tone.duration);
  }
  return *this;
}

float SynthBuilder::AddMelody(const std::vector<Note>& notes, float bpm, const Tone& voice,
                              float start) {
  float beat = 60.f / std::max(1.f, bpm);
  float t = start;
  for (const Note& n : notes) {
    float len = n.beats * beat;
    if (n.frequency > 0.f && len > 0.f) {
      Tone tone = voice;
      tone.frequency = n.frequency;
      tone.endFrequency = 0.f;
      tone.duration = len * 0.9f;
      Add(tone, t);
    }
    t += std::max(0.f, len);
  }
  PadTo(t);
  return t;
}

SynthBuilder& SynthBuilder::PadTo(float seconds) {
  size_t n = static_cast<size_t>(std::lround(std::max(0.f, seconds) * sampleRate_));
  if (mix_.size() < n) mix_.resize(n, 0.f);
  return *this;
}

float SynthBuilder::length() const { return static_cast<float>(mix_.size()) / sampleRate_; }

AudioClipPtr SynthBuilder::Build(std::string name) const {
  std::vector<float> out(mix_.size());
  for (size_t i = 0; i < mix_.size(); ++i) out[i] = std::clamp(mix_[i], -1.f, 1.f);
  return std::make_shared<const AudioClip>(std::move(name), sampleRate_, 1, std::move(out));
}

AudioClipPtr MakeTone(std::string name, const Tone& tone, int sampleRate) {
  return SynthBuilder(sampleRate).Add(tone).Build(std::move(name));
}

float NoteFrequency(int semitonesFromA4) {
  return 440.f * std::pow(2.f, static_cast<float>(semitonesFromA4) / 12.f);
}

}  // namespace engine
