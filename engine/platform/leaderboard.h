// The leaderboard service: the local user, its signed-in flag, sign-in with a completion callback,
// the built-in view and score reports (with the digest of the run's replay when it is recorded).
// The service is the current engine's (`Engine::leaderboard`); the game calls it through the
// static face `Leaderboard` (engine/core/services.h). `NullLeaderboard` has
// a user that is never signed in: sign-in completes at once with failure and the view shows
// nothing.
#pragma once

#include <functional>
#include <string>

namespace engine {

/// A leaderboard backend.
class LeaderboardService {
 public:
  virtual ~LeaderboardService() = default;
  virtual bool IsSignedIn() const = 0;
  /// The signed-in user's name; empty when not signed in.
  virtual std::string LocalUserName() const = 0;
  /// Signs the local user in and calls `completion` with the outcome (at once on the desktop).
  virtual void SignIn(const std::function<void(bool)>& completion) = 0;
  /// Opens the built-in leaderboard view.
  virtual void ShowView() = 0;
  virtual void ReportScore(long long score) = 0;
  /// A score report that carries the digest of the recorded replay of the run that made it
  /// (empty when the run is not recorded), so a server can ask for that replay and re-simulate
  /// the claim. A service that cannot pass the digest on reports the score alone.
  virtual void ReportScoreWithReplay(long long score, const std::string& replayDigest) {
    (void)replayDigest;
    ReportScore(score);
  }
};

/// No service: never signed in.
class NullLeaderboard final : public LeaderboardService {
 public:
  bool IsSignedIn() const override { return false; }
  std::string LocalUserName() const override { return ""; }
  void SignIn(const std::function<void(bool)>& completion) override {
    if (completion) completion(false);
  }
  void ShowView() override {}
  void ReportScore(long long) override {}
};

}  // namespace engine
