// The one global random source, seedable so headless runs repeat.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  /// The seed the source starts from when nobody seeds it.
  static constexpr uint64_t kDefaultSeed = 0x52494e47u;
  static void Seed(uint64_t seed);
  /// An integer in [min, max); returns min when max <= min.
  static int Range(int min, int max);
  /// A real in [min, max], both ends included.
  static float Range(float min, float max);
  /// A real in [0, 1].
  static float Value();
  /// The raw 64-bit draw the others are made from.
  static uint64_t Next();
};

}  // namespace engine
