// Haptics: a light and a medium impact. The device is the current engine's (`Engine::haptics`);
// the game calls it through the static face `Haptics` (engine/core/services.h). `NullHaptics`
// does nothing.
#pragma once

namespace engine {

/// A vibration device.
class HapticsDevice {
 public:
  virtual ~HapticsDevice() = default;
  virtual void LightImpact() = 0;
  virtual void MediumImpact() = 0;
};

/// No vibration.
class NullHaptics final : public HapticsDevice {
 public:
  void LightImpact() override {}
  void MediumImpact() override {}
};

}  // namespace engine
