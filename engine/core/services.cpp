// The static faces of the platform services: each forwards to the current engine's instance, and
// does nothing (or reports the null service's answer) without an engine.
#include "engine/core/services.h"

#include "engine/core/engine.h"

namespace engine {

void Haptics::LightImpact() {
  if (Engine::HasCurrent()) Engine::Current().haptics().LightImpact();
}
void Haptics::MediumImpact() {
  if (Engine::HasCurrent()) Engine::Current().haptics().MediumImpact();
}

namespace {
LeaderboardService& Board() {
  if (Engine::HasCurrent()) return Engine::Current().leaderboard();
  static NullLeaderboard none;
  return none;
}
}  // namespace

bool Leaderboard::IsSignedIn() { return Board().IsSignedIn(); }
std::string Leaderboard::LocalUserName() { return Board().LocalUserName(); }
void Leaderboard::SignIn(const std::function<void(bool)>& completion) {
  Board().SignIn(completion);
}
void Leaderboard::ShowView() { Board().ShowView(); }
namespace {
std::function<std::string()>& DigestSource() {
  static std::function<std::string()> source;
  return source;
}
}  // namespace

void Leaderboard::ReportScore(long long score) {
  Board().ReportScoreWithReplay(score, DigestSource() ? DigestSource()() : std::string());
}
void Leaderboard::SetReplayDigestSource(std::function<std::string()> source) {
  DigestSource() = std::move(source);
}

AndroidBridge& Bridge() {
  if (Engine::HasCurrent()) return Engine::Current().bridge();
  // Stateless, so one shared instance serves every caller outside an engine.
  static NullBridge none;
  return none;
}

void SetBridge(std::unique_ptr<AndroidBridge> bridge) {
  if (Engine::HasCurrent()) Engine::Current().SetBridge(std::move(bridge));
}

}  // namespace engine
