// OpenAL voices for the audio model. Each enabled source gets a voice; clips are uploaded once
// per clip id into 16-bit buffers. A voice follows its source's play count (a new Play restarts),
// its state (held by the listener pause or paused: paused; stopped: stopped) and its settings.
// Opening the device and making a long clip's samples (music) take milliseconds, so both can run
// on a worker thread while the game starts: until the device is ready the mixer does nothing, and
// a voice whose clip is still being made waits for it; either then starts at the position its
// source has reached, so a sound asked for early joins in step a few frames later.
#include "engine/desktop/audio_openal.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr ALCint kMonoVoices = 28;
constexpr ALCint kStereoVoices = 4;
// Clips at least this long (music, ambience) are made on the worker; shorter ones (effects) at
// once, so an effect sounds in the frame that asked for it.
constexpr float kMadeAsideSeconds = 1.f;

struct Voice {
  Ref<AudioSource> owner;
  ALuint source = 0;
  uint64_t clipId = 0;
  uint64_t playCount = 0;
  bool seen = false;
};

struct Buffer {
  std::weak_ptr<const AudioClip> clip;
  ALuint id = 0;
  bool pending = false;  // its samples are being made on the worker
};

// A long clip's samples, made on the worker and uploaded by the main thread (all voice and
// buffer calls stay on the main thread).
struct Made {
  AudioClipPtr clip;
  std::vector<int16_t> pcm;
};

}  // namespace

struct OpenAlMixer::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::unordered_map<const AudioSource*, Voice> voices;
  std::unordered_map<uint64_t, Buffer> buffers;
  int frames = 0;

  // The worker: opens the device when asked to in the background, then makes the samples of
  // long clips in the order they were asked for.
  std::thread worker;
  std::mutex mutex;
  std::condition_variable wake;
  // The device is being opened on the worker; `device` and `context` are the worker's until it
  // clears this.
  std::atomic<bool> opening{false};
  bool stopping = false;
  std::deque<AudioClipPtr> toMake;
  std::vector<Made> made;
  std::atomic<bool> anyMade{false};

  bool OpenDevice() {
    device = alcOpenDevice(nullptr);
    // A casual game plays a handful of sounds at once; asking for fewer voices than the
    // library's default keeps the mixer's buffers small.
    // No effects are used, so no auxiliary sends either.
    const ALCint attributes[] = {ALC_MONO_SOURCES,
                                 kMonoVoices,
                                 ALC_STEREO_SOURCES,
                                 kStereoVoices,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 0,
                                 0};
    if (device) context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
      if (context) alcDestroyContext(context);
      if (device) alcCloseDevice(device);
      context = nullptr;
      device = nullptr;
      Log::Info("Audio: no sound device; the game runs silent");
      return false;
    }
    alListenerf(AL_GAIN, 1.f);
    return true;
  }

  void StartWorker() {
    if (!worker.joinable()) worker = std::thread([this] { Work(); });
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex);
    if (opening) {
      lock.unlock();
      OpenDevice();
      lock.lock();
      opening = false;
    }
    for (;;) {
      wake.wait(lock, [&] { return stopping || !toMake.empty(); });
      if (stopping) return;
      AudioClipPtr clip = std::move(toMake.front());
      toMake.pop_front();
      lock.unlock();
      std::vector<int16_t> pcm = clip->ToInt16();
      // The 16-bit copy is what the device gets; the clip need not keep its own.
      clip->ReleaseMade();
      lock.lock();
      made.push_back(Made{std::move(clip), std::move(pcm)});
      anyMade = true;
    }
  }

  // True once there is a device (never while one is being opened in the background).
  bool Ready() const { return !opening && context; }

  void StopWorker() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
      toMake.clear();
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    stopping = false;
    opening = false;
    made.clear();
    anyMade = false;
  }

  ALuint Upload(const AudioClip& clip, const std::vector<int16_t>& pcm) {
    if (pcm.empty()) return 0;
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 ALsizei(pcm.size() * sizeof(int16_t)), clip.frequency());
    if (alGetError() != AL_NO_ERROR) {
      Log::Warning("Audio: clip \"" + clip.name() + "\" cannot be played");
      alDeleteBuffers(1, &id);
      id = 0;
    }
    return id;
  }

  // Uploads what the worker has made since the last frame.
  void TakeMade() {
    if (!anyMade) return;
    std::vector<Made> ready;
    {
      std::lock_guard<std::mutex> lock(mutex);
      ready.swap(made);
      anyMade = false;
    }
    for (Made& m : ready) {
      auto it = buffers.find(m.clip->id());
      if (it == buffers.end()) continue;
      it->second.id = Upload(*m.clip, m.pcm);
      it->second.pending = false;
    }
  }

  // The clip's buffer; 0 when it cannot be played, or, with `pending` set, while its samples
  // are still being made.
  ALuint BufferFor(const AudioClipPtr& clip, bool& pending) {
    pending = false;
    auto it = buffers.find(clip->id());
    if (it != buffers.end()) {
      pending = it->second.pending;
      return it->second.id;
    }
    if (clip->length() >= kMadeAsideSeconds) {
      buffers[clip->id()] = Buffer{clip, 0, true};
      {
        std::lock_guard<std::mutex> lock(mutex);
        toMake.push_back(clip);
      }
      StartWorker();
      wake.notify_all();
      pending = true;
      return 0;
    }
    const ALuint id = Upload(*clip, clip->ToInt16());
    // The device holds the samples now; a clip made on demand need not keep them.
    clip->ReleaseMade();
    buffers[clip->id()] = Buffer{clip, id};
    return id;
  }

  void Drop(Voice& v) {
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
  }

  void Sync(AudioSource& s, Voice& v) {
    ALuint source = v.source;
    const uint64_t clipId = s.clip ? s.clip->id() : 0;
    if (clipId != v.clipId) {
      bool pending = false;
      const ALuint b = s.clip ? BufferFor(s.clip, pending) : 0;
      // Until its samples are made the voice stays as it is; the next frames look again.
      if (pending) return;
      alSourceStop(source);
      alSourcei(source, AL_BUFFER, 0);
      v.clipId = clipId;
      if (b) alSourcei(source, AL_BUFFER, ALint(b));
      v.playCount = 0;
    }
    alSourcef(source, AL_GAIN, s.effectiveVolume());
    // A pitch of zero would be refused by the device; the model stops time for such a source.
    alSourcef(source, AL_PITCH, std::clamp(s.pitch, 0.01f, 8.f));
    alSourcei(source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    alSource3f(source, AL_POSITION, std::clamp(s.panStereo, -1.f, 1.f), 0.f, 0.f);

    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    switch (s.state()) {
      case AudioSourceState::Playing:
        if (s.playCount() != v.playCount) {
          v.playCount = s.playCount();
          alSourceStop(source);
          alSourceRewind(source);
          alSourcef(source, AL_SEC_OFFSET, s.time());
          if (s.isAdvancing()) alSourcePlay(source);
        } else if (!s.isAdvancing()) {
          if (state == AL_PLAYING) alSourcePause(source);
        } else if (state == AL_PAUSED) {
          alSourcePlay(source);
        }
        break;
      case AudioSourceState::Paused:
        if (state == AL_PLAYING) alSourcePause(source);
        break;
      case AudioSourceState::Stopped:
        if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(source);
        v.playCount = s.playCount();
        break;
    }
  }
};

OpenAlMixer::OpenAlMixer() : impl_(std::make_unique<Impl>()) {}
OpenAlMixer::~OpenAlMixer() { Close(); }

bool OpenAlMixer::Open() {
  Close();
  return impl_->OpenDevice();
}

void OpenAlMixer::OpenInBackground() {
  Close();
  Impl& d = *impl_;
  d.opening = true;
  d.StartWorker();
}

bool OpenAlMixer::opening() const { return impl_->opening; }

void OpenAlMixer::Close() {
  Impl& d = *impl_;
  d.StopWorker();
  if (!d.context) return;
  for (auto& [_, v] : d.voices) d.Drop(v);
  d.voices.clear();
  for (auto& [_, b] : d.buffers)
    if (b.id) alDeleteBuffers(1, &b.id);
  d.buffers.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(d.context);
  alcCloseDevice(d.device);
  d.context = nullptr;
  d.device = nullptr;
}

bool OpenAlMixer::silent() const { return !impl_->Ready(); }

int OpenAlMixer::playingVoices() const {
  if (!impl_->Ready()) return 0;
  int n = 0;
  for (auto& [_, v] : impl_->voices) {
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) ++n;
  }
  return n;
}

void OpenAlMixer::Update() {
  Impl& d = *impl_;
  if (!d.Ready()) return;
  d.TakeMade();
  for (auto& [_, v] : d.voices) v.seen = false;
  for (AudioSource* s : AudioSource::All()) {
    // Only sources that sound (or hold a paused position) need a voice.
    if (s->state() == AudioSourceState::Stopped && !d.voices.count(s)) continue;
    auto it = d.voices.find(s);
    // The address may belong to a new source after the old one died: start afresh.
    if (it != d.voices.end() && it->second.owner.get() != s) {
      d.Drop(it->second);
      d.voices.erase(it);
      it = d.voices.end();
    }
    if (it == d.voices.end()) {
      Voice v;
      v.owner = s;
      alGenSources(1, &v.source);
      if (alGetError() != AL_NO_ERROR) continue;  // out of voices: this source stays quiet
      alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
      it = d.voices.emplace(s, v).first;
    }
    d.Sync(*s, it->second);
    // A stopped source gives its voice back.
    it->second.seen = s->state() != AudioSourceState::Stopped;
  }
  // Sources that stopped, were disabled or were destroyed fall silent.
  for (auto it = d.voices.begin(); it != d.voices.end();) {
    if (!it->second.seen) {
      d.Drop(it->second);
      it = d.voices.erase(it);
    } else {
      ++it;
    }
  }
  if (++d.frames % 300 == 0)
    for (auto it = d.buffers.begin(); it != d.buffers.end();) {
      if (it->second.clip.expired() && !it->second.pending) {
        bool used = false;
        for (auto& [_, v] : d.voices) used |= v.clipId == it->first;
        if (!used) {
          if (it->second.id) alDeleteBuffers(1, &it->second.id);
          it = d.buffers.erase(it);
          continue;
        }
      }
      ++it;
    }
}

}  // namespace engine
