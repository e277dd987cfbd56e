// Audio sources and the listener. A source plays one clip (loop, pitch, volume, mute); the model
// advances its play position each frame by real time x pitch, ends a non-looping clip at its end,
// and holds sources while the listener is paused unless they ignore the pause. The mixer backend
// reads `AudioSource::All()` and each source's state, volume and position, and changes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/detail/registry_slot.h"
#include "engine/core/not_copied.h"

namespace engine {

/// What a source is doing.
enum class AudioSourceState { Stopped, Playing, Paused };

/// A sound emitter component.
class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  bool loop = false;
  /// Playback rate: 2 plays twice as fast and an octave higher. Taken as at least 0.
  float pitch = 1.f;
  /// 0..1 (values outside are clamped when read by effectiveVolume()).
  float volume = 1.f;
  bool mute = false;
  /// Plays the clip each time the component is enabled on an active object.
  bool playOnAwake = true;
  /// Keeps playing while the listener is paused (music under a pause panel); a host cover holds
  /// it all the same.
  bool ignoreListenerPause = false;
  /// Ignores the listener's volume.
  bool ignoreListenerVolume = false;
  /// -1 (left) .. 1 (right).
  float panStereo = 0.f;

  /// Plays the clip from its start; playing a playing source restarts it. Without a clip, or on
  /// a disabled source or inactive object, it logs a warning and does nothing.
  void Play();
  /// Holds the position; UnPause or Play continue (Play from the start).
  void Pause();
  /// Continues a paused source where it stood.
  void UnPause();
  /// Stops and rewinds.
  void Stop();

  /// Playing and not paused (a source held by the listener pause still counts as playing).
  bool isPlaying() const { return rt_.state == AudioSourceState::Playing; }
  AudioSourceState state() const { return rt_.state; }
  /// Playing now and audible in time: not held by a host cover (which holds every source) or by
  /// the listener pause (which holds the sources that do not ignore it).
  bool isAdvancing() const;
  /// Play position in seconds and in sample frames.
  float time() const;
  void SetTime(float seconds);
  int timeSamples() const;
  /// Increases on every Play, so the mixer can tell a restart from a continued play.
  uint64_t playCount() const { return rt_.playCount; }
  /// The gain the mixer should use: volume (clamped to 0..1) x listener volume, 0 when muted.
  float effectiveVolume() const;

  /// Moves the play position by `realDeltaTime` x pitch (the audio system calls this each
  /// frame); a non-looping clip that reaches its end stops.
  void Advance(float realDeltaTime);

  /// Every enabled source on an active object, in no fixed order. The list is the engine's own:
  /// walk it without enabling or disabling any of its members meanwhile (copy it first if the walk
  /// may do so).
  static const std::vector<AudioSource*>& All();
  /// Fills `out` (cleared first) with the sources of All() that are playing.
  static void CollectPlaying(std::vector<AudioSource*>& out);

  AudioSource() = default;
  AudioSource(const AudioSource&) = default;
  ~AudioSource() override;
  void OnEnable() override;
  void OnDisable() override;

  const ReceiverTable& receivers() const override;

 private:
  struct Runtime {
    AudioSourceState state = AudioSourceState::Stopped;
    double position = 0.0;  // seconds into the clip
    uint64_t playCount = 0;
  };
  NotCopied<Runtime> rt_;
  detail::RegistrySlot slot_;
};

/// The listener: global volume and pause of every source, kept per engine. The component marks
/// where the listener stands (the mixer places the listener at the first enabled one).
class AudioListener : public Component {
 public:
  /// Global volume 0..1 (1 at start).
  static float volume();
  static void SetVolume(float volume);
  /// Global pause: sources that do not ignore it hold their position.
  static bool pause();
  static void SetPause(bool paused);
  /// The first enabled listener component, or nullptr.
  static AudioListener* current();

  AudioListener() = default;
  AudioListener(const AudioListener&) = default;
  ~AudioListener() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
