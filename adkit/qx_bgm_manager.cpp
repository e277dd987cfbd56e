// The music manager: single instance, kept across scene loads, playing and pausing its audio
// source as the music events say.
#include "adkit/qx_bgm_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/store.h"

namespace adkit {

void QX_BgmManager::Reset() {
  transform().SetLocalPosition({0.f, 0.f, 0.f});
  transform().SetLocalScale({1.f, 1.f, 1.f});
  transform().SetLocalRotation(engine::Quat(1.f, 0.f, 0.f, 0.f));
  if (gameObject().name() != "QX_BGM Manager") gameObject().SetName("QX_BGM Manager");
  engine::AudioSource* source = GetComponent<engine::AudioSource>();
  // An existing source is reused, so repeating the step does not stack up sources.
  if (!source) source = gameObject().AddComponent<engine::AudioSource>();
  _aud = source;
  source->loop = true;
  source->ignoreListenerPause = true;
}

void QX_BgmManager::Awake() {
  _aud = GetComponent<engine::AudioSource>();
  BGM_ON.Add(this, &QX_BgmManager::BGM_Play);
  BGM_OFF.Add(this, &QX_BgmManager::BGM_Stop);
  if (instance && instance.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(&gameObject());
}

void QX_BgmManager::Start() {
  // A duplicate on its way out must not restart the surviving manager's tune.
  if (instance.get() != this) return;
  // The clip has to be in place before the event below makes BGM_Play start the source.
  if (_backGroundMusic)
    if (auto* source = _aud.get()) source->clip = _backGroundMusic;
  if (engine::Prefs::GetInt(BGM_TYPE, 1) == 1)
    BGM_ON.Raise();
  else
    BGM_OFF.Raise();
}

void QX_BgmManager::OnDestroy() {
  // A refused duplicate passes here too; it subscribed in Awake before its check, so both entries
  // must be taken out again.
  BGM_ON.Remove(this, &QX_BgmManager::BGM_Play);
  BGM_OFF.Remove(this, &QX_BgmManager::BGM_Stop);
}

void QX_BgmManager::BGM_Play() {
  engine::Log::Info("BGM 开启");
  engine::Prefs::SetInt(BGM_TYPE, 1);
  // The choice is already stored by now, so it is kept even without a source. A source that is
  // already playing matches neither branch, so raising BGM_ON twice does not call Play again.
  engine::AudioSource* source = _aud.get();
  if (!source) return;
  if (source->state() == engine::AudioSourceState::Paused)
    source->UnPause();
  else if (!source->isPlaying())
    source->Play();
}

void QX_BgmManager::BGM_Stop() {
  engine::Log::Info("BGM 关闭");
  engine::Prefs::SetInt(BGM_TYPE, 0);
  // Pausing instead of stopping leaves the source in the state that BGM_Play resumes with UnPause.
  if (auto* source = _aud.get()) source->Pause();
}

const engine::ReceiverTable& QX_BgmManager::receivers() const {
  static const engine::ReceiverTable table = engine::ReceiverTable::Of<QX_BgmManager>(
      {{"BGM_Play", &QX_BgmManager::BGM_Play}, {"BGM_Stop", &QX_BgmManager::BGM_Stop}});
  return table;
}

}  // namespace adkit
