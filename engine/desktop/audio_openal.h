// Sound output: every audio source of the audio model plays through OpenAL with its clip, pitch,
// volume (listener volume included), loop, pause and stereo pan. Where no device can be opened
// the mixer stays silent after one information line, and the game runs on unchanged. Only
// audio_openal.cpp talks to OpenAL.
#pragma once

#include <memory>

#include "engine/core/engine.h"

namespace engine {

/// The mixer: mirrors the audio model into OpenAL voices once per frame.
class OpenAlMixer {
 public:
  OpenAlMixer();
  ~OpenAlMixer();
  OpenAlMixer(const OpenAlMixer&) = delete;
  OpenAlMixer& operator=(const OpenAlMixer&) = delete;

  /// Opens the default device; false (silent from then on) when there is none.
  bool Open();
  /// Brings every voice in line with the model: starts, restarts, pauses, stops, re-tunes.
  void Update();
  /// No device: nothing is played.
  bool silent() const;
  /// Voices that are playing in the device now (tests and diagnostics).
  int playingVoices() const;
  /// Closes the device and releases every voice and buffer.
  void Close();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

/// The engine system that runs the mixer in the draw phase. Without a mixer it does nothing.
class OpenAlAudioSystem : public System {
 public:
  OpenAlMixer* mixer = nullptr;
  void Draw() override {
    if (mixer) mixer->Update();
  }
  int order() const override { return 1100; }
};

}  // namespace engine
