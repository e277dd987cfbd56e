// The background tune: a pentatonic melody on a triangle voice over a sine bass, 8 bars of 4/4
// at 92 beats per minute. A lower sample rate keeps the start-up cost of synthesising it small;
// the voices are soft and low, where it loses nothing audible. It is made on a worker thread as
// the program starts.
#include "content/kit_music.h"

#include <future>
#include <vector>

#include "engine/audio/synth.h"

namespace content {

namespace {

engine::AudioClipPtr Synthesise() {
  constexpr float kBpm = 92.f;
  constexpr int kRate = 22050;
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
  return b.Build("kit_bgm");
}

// Started by PrepareKitMusic, or by the first use; lives as long as the process.
const std::shared_future<engine::AudioClipPtr>& MusicJob() {
  static const std::shared_future<engine::AudioClipPtr> job =
      std::async(std::launch::async, Synthesise).share();
  return job;
}

}  // namespace

void PrepareKitMusic() { MusicJob(); }

engine::AudioClipPtr KitMusicClip() { return MusicJob().get(); }

}  // namespace content
