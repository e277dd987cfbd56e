// The background tune: a pentatonic melody on a triangle voice over a sine bass, 8 bars of 4/4
// at 92 beats per minute. A lower sample rate keeps the cost of synthesising it small; the voices
// are soft and low, where it loses nothing audible. It is mixed when a sound device first plays
// it, and kept in the engine's generated cache (keyed by a digest of this file and the
// synthesiser), so later starts load it instead.
#include "content/kit_music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/audio/synth.h"
#include "engine/core/generated_cache.h"

namespace content {

namespace {

constexpr int kRate = 22050;
// A digest of this file and the synthesiser (from the build): a change to either mixes the tune
// afresh instead of loading the old one.
constexpr uint32_t kDigest = RINGFALL_KIT_MUSIC_DIGEST;

engine::SynthBuilder Tune() {
  constexpr float kBpm = 92.f;
  auto n = [](int semitonesFromA4, float beats) {
    return engine::Note{semitonesFromA4 == -99 ? 0.f : engine::NoteFrequency(semitonesFromA4),
                        beats};
  };
  // C major pentatonic around C5 (3 semitones above A4).
  const std::vector<engine::Note> melody = {
      n(3, 1),  n(7, 1),  n(10, 1), n(12, 1),   n(10, 1.5f), n(7, 0.5f), n(5, 2),
      n(3, 1),  n(5, 1),  n(7, 1),  n(10, 1),   n(7, 3),     n(-99, 1),  n(12, 1),
      n(15, 1), n(12, 1), n(10, 1), n(7, 1.5f), n(10, 0.5f), n(12, 2),   n(10, 1),
      n(7, 1),  n(5, 1),  n(3, 1),  n(5, 1),    n(3, 2),     n(-99, 1),
  };
  const std::vector<engine::Note> bass = {
      n(-21, 4), n(-16, 4), n(-19, 4), n(-14, 4), n(-21, 4), n(-16, 4), n(-14, 4), n(-21, 4),
  };
  engine::SynthBuilder b(kRate);
  b.AddMelody(melody, kBpm,
              {engine::Waveform::Triangle, 0.f, 0.f, 0.f, 0.22f, {0.02f, 0.15f, 0.55f, 0.2f}});
  b.AddMelody(bass, kBpm,
              {engine::Waveform::Sine, 0.f, 0.f, 0.f, 0.28f, {0.05f, 0.3f, 0.6f, 0.4f}});
  b.PadTo(32.f * 60.f / kBpm);
  return b;
}

engine::AudioClipPtr MakeClip() {
  const engine::SynthBuilder tune = Tune();
  const int frames = tune.Build("kit_bgm")->samples();
  return engine::AudioClip::MadeAsInt16("kit_bgm", kRate, 1, frames, [tune, frames] {
    // Kept as 16-bit samples, what the mixer takes: half the size of floats, nothing lost.
    const std::vector<uint8_t> pcm = engine::GeneratedCache::OfCurrentEngine().LoadOrMake(
        "kit_bgm", kDigest,
        [&] {
          const std::vector<float> mixed = tune.Mix();
          std::vector<uint8_t> out(mixed.size() * sizeof(int16_t));
          for (size_t i = 0; i < mixed.size(); ++i) {
            const auto v = static_cast<int16_t>(
                std::clamp(std::lround(mixed[i] * 32768.f), -32768L, 32767L));
            std::memcpy(out.data() + i * sizeof(int16_t), &v, sizeof v);
          }
          return out;
        },
        static_cast<size_t>(frames) * sizeof(int16_t));
    std::vector<int16_t> samples(pcm.size() / sizeof(int16_t));
    if (!samples.empty())
      std::memcpy(samples.data(), pcm.data(), samples.size() * sizeof(int16_t));
    return samples;
  });
}

}  // namespace

engine::AudioClipPtr KitMusicClip() {
  static const engine::AudioClipPtr clip = MakeClip();
  return clip;
}

}  // namespace content
