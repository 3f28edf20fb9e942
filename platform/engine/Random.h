#pragma once
#include <cstdint>

namespace engine {

// Seedable generator with the two draws the game uses. Same seed, same sequence, on every
// platform (no std:: distributions, whose results differ between standard libraries).
class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed) { Seed(seed); }
  void Seed(uint64_t seed);
  // Float in [a, b], both ends included.
  float Range(float a, float b);
  // Int in [a, b), b excluded; returns a when b <= a.
  int Range(int a, int b);
  uint32_t NextU32();

 private:
  uint64_t s_[2]{};
};

// Facade over the current engine's generator.
Random& Rand();

}  // namespace engine
