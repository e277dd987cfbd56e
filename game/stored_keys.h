// The preference keys of the game (tower, ball, camera, menus), with their stored type and the
// value the game uses when a key is absent. Other subsystems (music, screenshots, the ad bridge)
// keep their own keys next to their code.
#pragma once

#include <array>
#include <string_view>

namespace game {

/// Names of the game's stored keys. Use these instead of spelling the texts at each call.
namespace StoredKeys {
/// int, absent = 0: the level index the column is built for; written after a win.
inline constexpr const char* kCurrentLevel = "currentLevel";
/// int, absent = 0: the best run score; written by a fail that beats it.
inline constexpr const char* kBestScore = "bestScore";
/// int, absent = 0: the coin balance; written on every change, read back at every scene load.
inline constexpr const char* kCurrency = "currency";
/// int, absent = 0: how many decorations are owned.
inline constexpr const char* kCurrentObjectLevel = "currentObjectLevel";
/// int, absent = the ball's in-memory count: restarts so far; written by a restart.
inline constexpr const char* kSessionsCount = "sessionsCount";
/// string: the cohort name stored by the variant switches right after wiping the store.
inline constexpr const char* kCohort = "PellamKit_Cohort";
/// int, absent = sound on: 1 means on, any other stored value means off.
inline constexpr const char* kSoundsOn = "soundsOn";
}  // namespace StoredKeys

/// The kind of value a key holds.
enum class StoredKeyType { Int, String };

/// One row of the table: the key, its type and the value used while it is absent (ints only).
struct StoredKey {
  std::string_view name;
  StoredKeyType type;
  int absentValue;
};

/// Every key the game reads or writes, in a fixed order.
inline constexpr std::array<StoredKey, 7> kStoredKeys{{
    {StoredKeys::kCurrentLevel, StoredKeyType::Int, 0},
    {StoredKeys::kBestScore, StoredKeyType::Int, 0},
    {StoredKeys::kCurrency, StoredKeyType::Int, 0},
    {StoredKeys::kCurrentObjectLevel, StoredKeyType::Int, 0},
    {StoredKeys::kSessionsCount, StoredKeyType::Int, 0},
    {StoredKeys::kCohort, StoredKeyType::String, 0},
    {StoredKeys::kSoundsOn, StoredKeyType::Int, 1},
}};

}  // namespace game
