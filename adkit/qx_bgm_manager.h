// The background-music player "QX_BGM Manager": one looping clip for the whole program, switched
// on and off by two class-wide events, its on/off choice kept in the preference store.
#pragma once

#include "adkit/bgm_event.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace adkit {

/// The music manager. The first one created takes the role and survives scene loads; a later
/// duplicate destroys its own object.
class QX_BgmManager : public engine::Component {
 public:
  /// The manager that holds the single-instance role; the role is never given back.
  static inline engine::Ref<QX_BgmManager> instance;
  /// The audio source that plays the music, on the manager's own object (set by the manager).
  engine::Ref<engine::AudioSource> _aud;
  /// The music clip; empty keeps the audio source's own clip.
  engine::AudioClipPtr _backGroundMusic;
  /// Stored keys: the on/off choice (1 on, 0 off; absent counts as on) and the volume 0..10.
  static constexpr const char* BGM_TYPE = "BGM_TYPE";
  static constexpr const char* BGM_VOLUME_TYPE = "BGM_VOLUME_TYPE";
  /// Raising it switches the music on; raising BGM_OFF switches it off.
  static inline BGM_Event BGM_ON;
  static inline BGM_Event BGM_OFF;

  /// Logs "BGM 开启", stores 1 under "BGM_TYPE" and plays the music (a paused tune goes on where
  /// it stood).
  void BGM_Play();
  /// Logs "BGM 关闭", stores 0 under "BGM_TYPE" and pauses the music.
  void BGM_Stop();

  /// The editor step: zeroes the local placement, names the object "QX_BGM Manager" and gives it
  /// a looping audio source that keeps playing under the listener's pause.
  void Reset() override;
  /// Subscribes to both events and takes the single-instance role.
  void Awake() override;
  /// Sets the clip and switches the music as the store says, writing the choice back.
  void Start() override;
  /// Unsubscribes from both events.
  void OnDestroy() override;

  const engine::ReceiverTable& receivers() const override;
};

}  // namespace adkit
