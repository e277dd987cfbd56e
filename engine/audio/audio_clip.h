// Audio clips: named PCM buffers (sample rate, channel count, interleaved samples). Clips are
// shared, immutable data: a source refers to one, the mixer uploads it once by its id.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// A sound in memory. Samples are interleaved frames (left, right, left, ... for stereo) as
/// floats in -1..1.
class AudioClip {
 public:
  /// A clip of float samples; `channels` is 1 or 2 (other values are taken as 1, with a
  /// warning); a trailing partial frame is dropped.
  AudioClip(std::string name, int frequency, int channels, std::vector<float> samples);
  /// A clip of 16-bit samples, converted to floats.
  static std::shared_ptr<const AudioClip> FromInt16(std::string name, int frequency, int channels,
                                                    std::span<const int16_t> samples);
  /// A clip of `frames` sample frames whose samples `make` computes when they are first needed
  /// (a mixer uploads them): a run that never plays it never pays for it. `make` should give
  /// frames x channels samples; a different count is cut or padded with silence.
  AudioClip(std::string name, int frequency, int channels, int frames,
            std::function<std::vector<float>()> make);
  /// The same for samples that are made as 16-bit integers (kept that way, as most mixers take
  /// them): ToInt16 gives them without a float copy; data() converts on first call.
  static std::shared_ptr<const AudioClip> MadeAsInt16(
      std::string name, int frequency, int channels, int frames,
      std::function<std::vector<int16_t>()> make);
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  /// Sample frames per second.
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  /// Number of sample frames.
  int samples() const { return frames_; }
  /// Duration in seconds.
  float length() const { return frequency_ > 0 ? static_cast<float>(samples()) / frequency_ : 0.f; }
  /// The samples; a clip made on demand makes them on the first call.
  const std::vector<float>& data() const;
  /// The samples as 16-bit integers (what most mixers take). A clip made as 16-bit samples and
  /// not yet made makes them for this call only.
  std::vector<int16_t> ToInt16() const;
  /// Drops the samples of a clip made on demand once a device holds its own copy (they are
  /// made again if asked for); a clip given its samples keeps them.
  void ReleaseMade() const;
  /// Samples held in memory now (for a clip made on demand: none before it is made and after
  /// ReleaseMade).
  size_t heldSamples() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_.capacity();
  }
  /// How many clips made their samples on demand in this process.
  static int makeCount();
  /// A process-unique id, for the mixer's buffer cache.
  uint64_t id() const { return id_; }

 private:
  // Calls the 16-bit maker; the clip's mutex is held.
  std::vector<int16_t> MakeInt16Locked() const;

  std::string name_;
  int frequency_;
  int channels_;
  int frames_ = 0;
  uint64_t id_;
  std::function<std::vector<float>()> make_;
  std::function<std::vector<int16_t>()> make16_;
  mutable std::mutex mutex_;
  mutable std::vector<float> data_;
  mutable bool made_ = false;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
