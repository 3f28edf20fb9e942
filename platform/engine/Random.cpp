#include "platform/engine/Random.h"

namespace engine {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(uint64_t seed) {
  s_[0] = SplitMix(seed);
  s_[1] = SplitMix(seed);
}

uint32_t Random::NextU32() {
  // xorshift128+
  uint64_t s1 = s_[0];
  const uint64_t s0 = s_[1];
  s_[0] = s0;
  s1 ^= s1 << 23;
  s_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return static_cast<uint32_t>((s_[1] + s0) >> 32);
}

float Random::Range(float a, float b) {
  // 24 bits of fraction over [0, 1] inclusive, so both ends can come up.
  double u = static_cast<double>(NextU32() >> 8) / static_cast<double>((1u << 24) - 1);
  return static_cast<float>(a + (static_cast<double>(b) - a) * u);
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  uint64_t r = (static_cast<uint64_t>(NextU32()) << 32 | NextU32()) % span;
  return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(r));
}

}  // namespace engine
