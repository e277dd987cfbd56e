// A small synthesiser that makes PCM clips from code: tones (sine, square, triangle, saw, noise)
// with a pitch slide and an attack-decay-sustain-release envelope, laid on a timeline and mixed.
// Content code builds its click, bounce, pass, fail and prize sounds and its music with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

/// Attack, decay and release in seconds; sustain as a level 0..1 of the peak.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.05f;
};

/// One tone: `duration` includes the release.
struct Tone {
  Waveform wave = Waveform::Sine;
  /// Start frequency in Hz; the pitch slides to `endFrequency` over the tone (0 = no slide).
  float frequency = 440.f;
  float endFrequency = 0.f;
  float duration = 0.2f;
  /// Peak amplitude 0..1.
  float volume = 0.5f;
  Envelope envelope;
  /// Share of the period that a square wave is high.
  float duty = 0.5f;
};

/// A note of a melody: frequency in Hz (0 is a rest) and length in beats.
struct Note {
  float frequency = 0.f;
  float beats = 1.f;
};

/// Lays tones on a mono timeline and makes a clip of it. The clip's samples are mixed when
/// they are first needed (a mixer uploads them), not when it is built: a run without a sound
/// device synthesises nothing.
class SynthBuilder {
 public:
  explicit SynthBuilder(int sampleRate = 44100, uint64_t noiseSeed = 1);

  /// Adds a tone starting at `start` seconds; the timeline grows to hold it.
  SynthBuilder& Add(const Tone& tone, float start = 0.f);
  /// Adds a melody: each note a tone of `voice` with the note's frequency, lasting its beats at
  /// `bpm` (a slightly shorter tone, so notes are heard apart). Returns the end time.
  float AddMelody(const std::vector<Note>& notes, float bpm, const Tone& voice, float start = 0.f);
  /// Makes the timeline at least `seconds` long (a looping tune needs an exact length).
  SynthBuilder& PadTo(float seconds);
  /// The clip of the timeline, clamped to -1..1 (mixed on first use).
  AudioClipPtr Build(std::string name) const;
  /// The timeline's samples, mixed now.
  std::vector<float> Mix() const;

  float length() const;
  int sampleRate() const { return sampleRate_; }

 private:
  struct Placed {
    Tone tone;
    size_t first, count;  // in samples
  };
  int sampleRate_;
  uint64_t noiseSeed_;
  std::vector<Placed> tones_;
  size_t length_ = 0;  // in samples
};

/// One tone as a clip.
AudioClipPtr MakeTone(std::string name, const Tone& tone, int sampleRate = 44100);
/// The frequency of a note `semitones` above A4 (440 Hz); negative goes below.
float NoteFrequency(int semitonesFromA4);

}  // namespace engine
