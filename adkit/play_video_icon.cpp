// The video icon and its class-wide show/hide event.
#include "adkit/play_video_icon.h"

namespace adkit {

void PlayVideoIcon::ShowVideoIcon(bool type) {
  if (!ShowPlayerVideoIcon.empty()) ShowPlayerVideoIcon.Raise(type);
}

void PlayVideoIcon::OnEnable() {
  // Without an icon there is nothing to show: the component stays unsubscribed.
  if (engine::GameObject* icon = _chi.get()) {
    ShowPlayerVideoIcon.Add(icon, &engine::GameObject::SetActive);
    subscribed_ = icon;
  }
}

void PlayVideoIcon::OnDisable() {
  if (!subscribed_) return;
  ShowPlayerVideoIcon.Remove(subscribed_, &engine::GameObject::SetActive);
  subscribed_ = nullptr;
}

void PlayVideoIcon::Start() {
  if (engine::GameObject* icon = _chi.get()) icon->SetActive(false);
}

void PlayVideoIcon::Reset() {
  if (gameObject().name() != "QX_PlayVideoIconManager")
    gameObject().SetName("QX_PlayVideoIconManager");
  engine::Transform& t = transform();
  _chi = t.childCount() > 0 ? &t.GetChild(0)->gameObject() : nullptr;
}

}  // namespace adkit
