// Sound output: every audio source of the audio model plays through OpenAL with its clip, pitch,
// volume (listener volume included), loop, pause and stereo pan. Where no device can be opened
// the mixer stays silent after one information line, and the game runs on unchanged. Only
// audio_openal.cpp talks to OpenAL.
#pragma once

#include <memory>

#include "engine/platform/audio_output.h"

namespace engine {

/// The mixer: mirrors the audio model into OpenAL voices once per frame. Give it to the engine
/// with `Engine::SetAudioOutput`.
class OpenAlMixer final : public AudioOutput {
 public:
  OpenAlMixer();
  ~OpenAlMixer() override;
  OpenAlMixer(const OpenAlMixer&) = delete;
  OpenAlMixer& operator=(const OpenAlMixer&) = delete;

  bool Open() override;
  void Update() override;
  bool silent() const override;
  int playingVoices() const override;
  void Close() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
