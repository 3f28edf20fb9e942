#include "platform/core/FloatChars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace engine {
namespace {

std::string Library(float v) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string Printf(float v) {
  char buf[64];
  char* end = PrintfShortestFloatChars(buf, buf + sizeof buf, v);
  return end ? std::string(buf, end) : "<does not fit>";
}

// The browser build writes floats (dumps, number texts) with printf; its text must be the
// C++ library's exactly, or the same script dumps differently in a browser.
TEST(FloatChars, ShortestMatchesTheLibrary) {
  const float cases[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.3f, 1.5f, 2.0f / 3.0f, 100.0f, 1e7f, 1.25e7f, 123456789.0f,
                         1e-5f, 0.0001f, 0.001f, 3.4028235e38f, 1.17549435e-38f, 1e-45f, 16777216.0f,
                         -273.15f, 60.0f, 0.016666668f, 1e10f, 1e22f, 9.999999e-5f,
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  for (float v : cases) EXPECT_EQ(Printf(v), Library(v)) << "bits " << BitCast<uint32_t>(v);
  // Across the whole range, bit patterns at random (fixed seed).
  std::mt19937 rng(20);
  for (int i = 0; i < 20000; ++i) {
    float v = BitCast<float>(static_cast<uint32_t>(rng()));
    if (std::isnan(v)) continue;
    ASSERT_EQ(Printf(v), Library(v)) << "bits " << BitCast<uint32_t>(v);
  }
}

TEST(FloatChars, ScientificMatchesTheLibraryAndRefusesWhatDoesNotFit) {
  std::mt19937 rng(7);
  for (int i = 0; i < 5000; ++i) {
    float v = BitCast<float>(static_cast<uint32_t>(rng()));
    if (!std::isfinite(v)) continue;
    char a[64], b[64];
    auto lib = std::to_chars(a, a + sizeof a, v, std::chars_format::scientific, 6);
    char* end = PrintfScientificFloatChars(b, b + sizeof b, v, 6);
    ASSERT_TRUE(end);
    ASSERT_EQ(std::string(b, end), std::string(a, lib.ptr));
  }
  char small[3];
  EXPECT_EQ(PrintfShortestFloatChars(small, small + sizeof small, 0.125f), nullptr);
  EXPECT_EQ(PrintfScientificFloatChars(small, small + sizeof small, 1.0f, 6), nullptr);
}

}  // namespace
}  // namespace engine
