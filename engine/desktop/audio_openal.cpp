// OpenAL voices for the audio model. Each enabled source gets a voice; clips are uploaded once
// per clip id into 16-bit buffers. A voice follows its source's play count (a new Play restarts),
// its state (held by the listener pause or paused: paused; stopped: stopped) and its settings.
#include "engine/desktop/audio_openal.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr ALCint kMonoVoices = 28;
constexpr ALCint kStereoVoices = 4;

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
};

}  // namespace

struct OpenAlMixer::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::unordered_map<const AudioSource*, Voice> voices;
  std::unordered_map<uint64_t, Buffer> buffers;
  int frames = 0;

  ALuint BufferFor(const AudioClipPtr& clip) {
    auto it = buffers.find(clip->id());
    if (it != buffers.end()) return it->second.id;
    std::vector<int16_t> pcm = clip->ToInt16();
    if (pcm.empty()) return 0;
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 ALsizei(pcm.size() * sizeof(int16_t)), clip->frequency());
    if (alGetError() != AL_NO_ERROR) {
      Log::Warning("Audio: clip \"" + clip->name() + "\" cannot be played");
      alDeleteBuffers(1, &id);
      id = 0;
    }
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
      alSourceStop(source);
      alSourcei(source, AL_BUFFER, 0);
      v.clipId = clipId;
      if (s.clip)
        if (ALuint b = BufferFor(s.clip)) alSourcei(source, AL_BUFFER, ALint(b));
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
  Impl& d = *impl_;
  d.device = alcOpenDevice(nullptr);
  // A casual game plays a handful of sounds at once; asking for fewer voices than the library's
  // default keeps the mixer's buffers small.
  // No effects are used, so no auxiliary sends either.
  const ALCint attributes[] = {ALC_MONO_SOURCES,
                               kMonoVoices,
                               ALC_STEREO_SOURCES,
                               kStereoVoices,
                               ALC_MAX_AUXILIARY_SENDS,
                               0,
                               0};
  if (d.device) d.context = alcCreateContext(d.device, attributes);
  if (!d.context || !alcMakeContextCurrent(d.context)) {
    if (d.context) alcDestroyContext(d.context);
    if (d.device) alcCloseDevice(d.device);
    d.context = nullptr;
    d.device = nullptr;
    Log::Info("Audio: no sound device; the game runs silent");
    return false;
  }
  alListenerf(AL_GAIN, 1.f);
  return true;
}

void OpenAlMixer::Close() {
  Impl& d = *impl_;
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

bool OpenAlMixer::silent() const { return impl_->context == nullptr; }

int OpenAlMixer::playingVoices() const {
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
  if (!d.context) return;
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
      if (it->second.clip.expired()) {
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
