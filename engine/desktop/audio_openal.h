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

  /// Opens the default device now; false (silent from then on) when there is none.
  bool Open() override;
  /// Opens the default device on a worker thread and returns at once, so a start need not wait
  /// for it. Until the device is ready `Update` plays nothing and the mixer reads as silent; then
  /// every source still playing in the model starts at the position it has reached.
  void OpenInBackground();
  /// A device is being opened in the background.
  bool opening() const;
  /// Clips a second long or longer (music) are made and converted on the worker: a voice waits
  /// for its clip and then starts where its source is by then; shorter clips play at once.
  void Update() override;
  bool silent() const override;
  int playingVoices() const override;
  void Close() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
