// Audio sources' play state and position, the listener's volume and pause, and the audio system
// that advances every source once per frame.
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/detail/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {
using SourceRegistry = detail::ComponentRegistry<AudioSource, false>;

// Per-engine listener settings; advances the sources in the draw phase, before any mixer (whose
// order is 0 or more) reads them.
struct AudioModel : System {
  float volume = 1.f;
  bool paused = false;
  std::vector<AudioListener*> listeners;
  void Draw() override {
    float dt = Engine::Current().clock().unscaledDeltaTime;
    for (AudioSource* s : SourceRegistry::Items()) s->Advance(dt);
  }
  int order() const override { return -100; }
};

// The model for writers: made on first use. Readers use FindModel, which never makes it, since
// a system made while the engine walks its systems would disturb that walk.
AudioModel* Model() {
  return Engine::HasCurrent() ? &Engine::Current().system<AudioModel>() : nullptr;
}
AudioModel* FindModel() {
  return Engine::HasCurrent() ? Engine::Current().findSystem<AudioModel>() : nullptr;
}
}  // namespace

// ----- AudioSource -----

void AudioSource::Play() {
  if (!clip) {
    Log::Warning("AudioSource.Play: " + (attached() ? name() : std::string("a new source")) +
                 " has no clip");
    return;
  }
  // A source that is off is not mixed and not advanced; letting it "play" would report a sound
  // that nobody hears and that never ends.
  if (attached() && !isActiveAndEnabled()) {
    Log::Warning("AudioSource.Play: " + name() + " is disabled or inactive; nothing plays");
    return;
  }
  rt_.state = AudioSourceState::Playing;
  rt_.position = 0.0;
  ++rt_.playCount;
}

void AudioSource::Pause() {
  if (rt_.state == AudioSourceState::Playing) rt_.state = AudioSourceState::Paused;
}

void AudioSource::UnPause() {
  if (rt_.state == AudioSourceState::Paused) rt_.state = AudioSourceState::Playing;
}

void AudioSource::Stop() {
  rt_.state = AudioSourceState::Stopped;
  rt_.position = 0.0;
}

bool AudioSource::isAdvancing() const {
  // A host cover (the advertisement has the speaker), the activity in the background or a lost
  // audio focus hold every sound of the game, music included; the listener pause holds only the
  // sources that do not ignore it.
  if (Engine::HasCurrent() && Engine::Current().soundHeld()) return false;
  return isPlaying() && (ignoreListenerPause || !AudioListener::pause());
}

float AudioSource::time() const { return static_cast<float>(rt_.position); }

void AudioSource::SetTime(float seconds) {
  float len = clip ? clip->length() : 0.f;
  rt_.position = std::clamp(seconds, 0.f, len);
}

int AudioSource::timeSamples() const {
  if (!clip) return 0;
  return std::min(clip->samples(), static_cast<int>(rt_.position * clip->frequency()));
}

float AudioSource::effectiveVolume() const {
  if (mute) return 0.f;
  float v = std::clamp(volume, 0.f, 1.f);
  return ignoreListenerVolume ? v : v * AudioListener::volume();
}

void AudioSource::Advance(float realDeltaTime) {
  if (!isAdvancing()) return;
  if (!clip) {
    Stop();
    return;
  }
  double len = clip->length();
  rt_.position += static_cast<double>(std::max(0.f, realDeltaTime)) * std::max(0.f, pitch);
  if (rt_.position < len) return;
  if (loop && len > 0.0) {
    rt_.position = std::fmod(rt_.position, len);
  } else {
    Stop();
  }
}

const std::vector<AudioSource*>& AudioSource::All() { return SourceRegistry::Items(); }

void AudioSource::CollectPlaying(std::vector<AudioSource*>& out) {
  out.clear();
  for (AudioSource* s : All())
    if (s->isPlaying()) out.push_back(s);
}

void AudioSource::OnEnable() {
  SourceRegistry::Get().Add(this, slot_);
  Model();
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  SourceRegistry::Get().Remove(this, slot_);
  // A disabled source is silent; enabling it again plays from the start if it plays on awake.
  Stop();
}

AudioSource::~AudioSource() { SourceRegistry::Forget(this, slot_); }

const ReceiverTable& AudioSource::receivers() const {
  static const ReceiverTable table =
      ReceiverTable::Of<AudioSource>({{"Play", &AudioSource::Play},
                                      {"Pause", &AudioSource::Pause},
                                      {"UnPause", &AudioSource::UnPause},
                                      {"Stop", &AudioSource::Stop}});
  return table;
}

// ----- AudioListener -----

float AudioListener::volume() {
  AudioModel* m = FindModel();
  return m ? m->volume : 1.f;
}
void AudioListener::SetVolume(float v) {
  if (AudioModel* m = Model()) m->volume = std::clamp(v, 0.f, 1.f);
}
bool AudioListener::pause() {
  AudioModel* m = FindModel();
  return m && m->paused;
}
void AudioListener::SetPause(bool paused) {
  if (AudioModel* m = Model()) m->paused = paused;
}
AudioListener* AudioListener::current() {
  AudioModel* m = FindModel();
  return m && !m->listeners.empty() ? m->listeners.front() : nullptr;
}
void AudioListener::OnEnable() {
  if (AudioModel* m = Model()) m->listeners.push_back(this);
}
void AudioListener::OnDisable() {
  if (AudioModel* m = FindModel()) std::erase(m->listeners, this);
}
AudioListener::~AudioListener() {
  if (AudioModel* m = FindModel()) std::erase(m->listeners, this);
}

}  // namespace engine
