// Placement triggers placed in scenes: `ShowADOnPlay` and `ShowADOnAnyWhere` make every button and
// toggle of the loaded scenes request their placement; `ShowADOnFinish` requests the finish
// placement each time it is enabled.
#pragma once

#include "engine/core/component.h"

namespace adkit {

/// At its first frame, adds a listener requesting "ShowADOnPlay" to every button and toggle of
/// the loaded scenes (inactive and persistent ones included). Controls made later are not wired.
class ShowADOnPlay : public engine::Component {
 public:
  void Start() override;
  /// The editor step: zeroes the placement and names the object "ShowADOnPlay".
  void Reset() override;
};

/// The same with the anywhere placement, "ShowADOnAnyWhere".
class ShowADOnAnyWhere : public engine::Component {
 public:
  void Start() override;
  /// The editor step: zeroes the placement and names the object "ShowADOnAnyWhere".
  void Reset() override;
};

/// Requests "ShowADOnFinish" each time it is enabled, the first time included.
class ShowADOnFinish : public engine::Component {
 public:
  void OnEnable() override;
};

}  // namespace adkit
