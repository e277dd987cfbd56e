// Haptics: a light and a medium impact. The device is the current engine's (`Engine::haptics`);
// `Haptics` is the static face the game calls. `NullHaptics` does nothing.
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

/// The current engine's haptics device; does nothing without an engine.
class Haptics {
 public:
  static void LightImpact();
  static void MediumImpact();
};

}  // namespace engine
