// PCM clips.
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {
std::atomic<uint64_t> g_nextId{1};
}

AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<float> samples)
    : name_(std::move(name)),
      frequency_(std::max(1, frequency)),
      channels_(channels),
      data_(std::move(samples)),
      id_(g_nextId++) {
  if (channels_ != 1 && channels_ != 2) {
    Log::Warning("AudioClip " + name_ + ": " + std::to_string(channels) +
                 " channels are not supported; the samples are taken as mono");
    channels_ = 1;
  }
  if (frequency <= 0)
    Log::Warning("AudioClip " + name_ + ": sample rate " + std::to_string(frequency) +
                 " is not valid; 1 Hz is used");
  data_.resize(data_.size() - data_.size() % channels_);
}

std::shared_ptr<const AudioClip> AudioClip::FromInt16(std::string name, int frequency, int channels,
                                                      std::span<const int16_t> samples) {
  std::vector<float> f(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) f[i] = samples[i] / 32768.f;
  return std::make_shared<const AudioClip>(std::move(name), frequency, channels, std::move(f));
}

std::vector<int16_t> AudioClip::ToInt16() const {
  std::vector<int16_t> out(data_.size());
  // The inverse of FromInt16, so 16-bit data survives a round trip exactly.
  for (size_t i = 0; i < data_.size(); ++i)
    out[i] = static_cast<int16_t>(std::clamp(std::lround(data_[i] * 32768.f), -32768L, 32767L));
  return out;
}

}  // namespace engine
