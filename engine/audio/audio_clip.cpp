// PCM clips.
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {
// Holds PCM clips whose samples are either given at construction or computed by a maker function
// when first asked for. The frame count is fixed at construction, so a clip's length is known
// before its samples exist, and a maker's output is cut or padded to fit. data(), ToInt16() and
// ReleaseMade() share one mutex and the made_ flag, which tells whether data_ can be read as it
// stands.
std::atomic<uint64_t> g_nextId{1};
std::atomic<int> g_makeCount{0};
}

AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<float> samples)
    : name_(std::move(name)),
      frequency_(std::max(1, frequency)),
      channels_(channels),
      id_(g_nextId++),
      data_(std::move(samples)),
      made_(true) {
  if (channels_ != 1 && channels_ != 2) {
    Log::Warning("AudioClip " + name_ + ": " + std::to_string(channels) +
                 " channels are not supported; the samples are taken as mono");
    channels_ = 1;
  }
  if (frequency <= 0)
    Log::Warning("AudioClip " + name_ + ": sample rate " + std::to_string(frequency) +
                 " is not valid; 1 Hz is used");
  // Relies on the corrected channels_, since 0 here would divide by zero. Seven stereo samples
  // lose 7 % 2 = 1, leaving 6 samples in 3 frames.
  data_.resize(data_.size() - data_.size() % channels_);
  frames_ = static_cast<int>(data_.size() / channels_);
}

AudioClip::AudioClip(std::string name, int frequency, int channels, int frames,
                     std::function<std::vector<float>()> make)
    : AudioClip(std::move(name), frequency, channels, std::vector<float>()) {
  frames_ = std::max(0, frames);
  make_ = std::move(make);
  // An empty maker leaves the clip marked as made, so data() never calls an empty function.
  made_ = !make_;
}

std::shared_ptr<const AudioClip> AudioClip::MadeAsInt16(
    std::string name, int frequency, int channels, int frames,
    std::function<std::vector<int16_t>()> make) {
  auto clip = std::make_shared<AudioClip>(std::move(name), frequency, channels, frames,
                                          std::function<std::vector<float>()>());
  clip->make16_ = std::move(make);
  clip->made_ = !clip->make16_;
  return clip;
}

namespace {
float FromInt16Sample(int16_t v) { return v / 32768.f; }
}  // namespace

// Keeps nothing: each call runs the maker again and counts it.
std::vector<int16_t> AudioClip::MakeInt16Locked() const {
  std::vector<int16_t> pcm = make16_();
  ++g_makeCount;
  pcm.resize(static_cast<size_t>(frames_) * channels_, 0);
  return pcm;
}

const std::vector<float>& AudioClip::data() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!made_) {
    if (make16_) {
      const std::vector<int16_t> pcm = MakeInt16Locked();
      data_.resize(pcm.size());
      std::transform(pcm.begin(), pcm.end(), data_.begin(), FromInt16Sample);
    } else {
      data_ = make_();
      ++g_makeCount;
      data_.resize(static_cast<size_t>(frames_) * channels_, 0.f);
    }
    // Set last, so if a maker throws, the next call tries again.
    made_ = true;
  }
  return data_;
}

void AudioClip::ReleaseMade() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Samples given at construction have no maker to bring them back, so they stay.
  if (!make_ && !make16_) return;
  // Swapped with an empty one: assigning {} would keep the buffer's memory.
  std::vector<float>().swap(data_);
  made_ = false;
}

// Counts maker runs, so a clip made again after ReleaseMade() counts twice.
int AudioClip::makeCount() { return g_makeCount; }

std::shared_ptr<const AudioClip> AudioClip::FromInt16(std::string name, int frequency, int channels,
                                                      std::span<const int16_t> samples) {
  std::vector<float> f(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) f[i] = FromInt16Sample(samples[i]);
  return std::make_shared<const AudioClip>(std::move(name), frequency, channels, std::move(f));
}

std::vector<int16_t> AudioClip::ToInt16() const {
  {
    // Made as 16-bit samples and not made yet: straight from the maker, no float copy.
    std::lock_guard<std::mutex> lock(mutex_);
    if (make16_ && !made_) return MakeInt16Locked();
  }
  // The lock above must be gone by now, as data() locks the same non-recursive mutex.
  const std::vector<float>& samples = data();
  // A sample of 1.0 scales to 32768, one past the int16_t range, and is clamped to 32767.
  std::vector<int16_t> out(samples.size());
  // The inverse of FromInt16, so 16-bit data survives a round trip exactly.
  for (size_t i = 0; i < samples.size(); ++i)
    out[i] = static_cast<int16_t>(std::clamp(std::lround(samples[i] * 32768.f), -32768L, 32767L));
  return out;
}

}  // namespace engine
