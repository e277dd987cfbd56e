// Audio clips: named PCM buffers (sample rate, channel count, interleaved samples). Clips are
// shared, immutable data: a source refers to one, the mixer uploads it once by its id.
#pragma once

#include <cstdint>
#include <memory>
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

  const std::string& name() const { return name_; }
  /// Sample frames per second.
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  /// Number of sample frames.
  int samples() const { return static_cast<int>(data_.size() / channels_); }
  /// Duration in seconds.
  float length() const { return frequency_ > 0 ? static_cast<float>(samples()) / frequency_ : 0.f; }
  const std::vector<float>& data() const { return data_; }
  /// The samples as 16-bit integers (what most mixers take).
  std::vector<int16_t> ToInt16() const;
  /// A process-unique id, for the mixer's buffer cache.
  uint64_t id() const { return id_; }

 private:
  std::string name_;
  int frequency_;
  int channels_;
  std::vector<float> data_;
  uint64_t id_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
