// The video icon: shown or hidden, on every enabled icon component, by the class-wide
// `PlayVideoIcon::ShowVideoIcon`.
#pragma once

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace adkit {

/// A class-wide event with one bool argument `type`: ordered (object, operation) subscriptions.
using PlayerVideoIconEvent = engine::ClassEvent<bool>;

/// Shows its icon `_chi` for `ShowVideoIcon(true)` and hides it for false, while it is enabled.
/// The icon starts hidden.
class PlayVideoIcon : public engine::Component {
 public:
  PlayVideoIcon() = default;
  /// A copy keeps the icon (pointing into the copy when it lies inside it); it is not subscribed.
  PlayVideoIcon(const PlayVideoIcon& other) : Component(other), _chi(other._chi) {}

  /// Every enabled icon component's show/hide, in the order they were enabled.
  static inline PlayerVideoIconEvent ShowPlayerVideoIcon;
  /// The icon: normally the first child (the editor step fills it).
  engine::Ref<engine::GameObject> _chi;

  /// Raises `ShowPlayerVideoIcon` with `type`, when anything is subscribed.
  static void ShowVideoIcon(bool type);

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  /// The editor step: names the object "QX_PlayVideoIconManager" and takes its first child.
  void Reset() override;

 private:
  engine::GameObject* subscribed_ = nullptr;  // the icon subscribed while enabled, as a key only
};

}  // namespace adkit
