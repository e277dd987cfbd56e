// The static faces of the platform services: each reaches the current engine's instance
// (`Engine::haptics`, `Engine::leaderboard`, `Engine::bridge`) and, without an engine, does
// nothing or answers as the service's null twin does. Game and kit code call these; the
// interfaces and twins themselves live in engine/platform/.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/android_bridge.h"

namespace engine {

/// The current engine's haptics device; does nothing without an engine.
class Haptics {
 public:
  static void LightImpact();
  static void MediumImpact();
};

/// The current engine's leaderboard service; without an engine, the null one.
class Leaderboard {
 public:
  static bool IsSignedIn();
  static std::string LocalUserName();
  static void SignIn(const std::function<void(bool)>& completion);
  static void ShowView();
  /// Reports the score, with the replay digest of the run when one is being recorded.
  static void ReportScore(long long score);
  /// Where score reports get the replay digest from (a recorder sets it; null: none).
  static void SetReplayDigestSource(std::function<std::string()> source);
};

/// The current engine's bridge (`Engine::bridge`); without an engine, the null one.
AndroidBridge& Bridge();
/// Gives the current engine this bridge (`Engine::SetBridge`; null: the null one). Without an
/// engine the bridge is dropped.
void SetBridge(std::unique_ptr<AndroidBridge> bridge);

}  // namespace engine
