// Sound output: the backend that mixes what the audio model holds into a device once per frame.
// `NullAudioOutput` is the headless twin: always silent, plays nothing.
#pragma once

namespace engine {

/// A sound device fed from the audio model. The engine calls `Update` in its draw phase, after
/// the model has advanced its sources.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  /// Opens the default device; false (silent from then on) when there is none.
  virtual bool Open() = 0;
  /// Brings the device in line with the model: starts, restarts, pauses, stops, re-tunes.
  virtual void Update() = 0;
  /// No device: nothing is played.
  virtual bool silent() const = 0;
  /// Voices playing in the device now (tests and diagnostics).
  virtual int playingVoices() const = 0;
  /// Closes the device and releases what it held.
  virtual void Close() = 0;
};

/// No device at all.
class NullAudioOutput final : public AudioOutput {
 public:
  bool Open() override { return false; }
  void Update() override {}
  bool silent() const override { return true; }
  int playingVoices() const override { return 0; }
  void Close() override {}
};

}  // namespace engine
