// Test twins of the haptics and leaderboard services: they count what they were asked for, and
// the leaderboard's sign-in outcome can be chosen. Install them with `Engine::SetHaptics` and
// `Engine::SetLeaderboard`.
#pragma once

#include "engine/platform/haptics.h"
#include "engine/platform/leaderboard.h"

namespace engine {

/// Counts the impacts it was asked for.
class TestHaptics final : public HapticsDevice {
 public:
  void LightImpact() override { ++light_; }
  void MediumImpact() override { ++medium_; }
  int lightCount() const { return light_; }
  int mediumCount() const { return medium_; }

 private:
  int light_ = 0, medium_ = 0;
};

/// A local user whose sign-in succeeds when told so; counts views and keeps the last score.
class TestLeaderboard final : public LeaderboardService {
 public:
  bool IsSignedIn() const override { return signedIn_; }
  std::string LocalUserName() const override { return signedIn_ ? "Player" : ""; }
  void SignIn(const std::function<void(bool)>& completion) override {
    signedIn_ = signInSucceeds_;
    if (completion) completion(signedIn_);
  }
  void ShowView() override { ++views_; }
  void ReportScore(long long score) override { lastScore_ = score; }
  void ReportScoreWithReplay(long long score, const std::string& replayDigest) override {
    lastScore_ = score;
    lastReplayDigest_ = replayDigest;
  }

  /// Makes later sign-ins succeed (or fail).
  void SetSignInSucceeds(bool succeeds) { signInSucceeds_ = succeeds; }
  int viewCount() const { return views_; }
  long long lastReportedScore() const { return lastScore_; }
  /// The replay digest the last score report carried.
  const std::string& lastReplayDigest() const { return lastReplayDigest_; }

 private:
  bool signInSucceeds_ = false, signedIn_ = false;
  int views_ = 0;
  long long lastScore_ = 0;
  std::string lastReplayDigest_;
};

}  // namespace engine
