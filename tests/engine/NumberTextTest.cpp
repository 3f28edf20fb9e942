#include "platform/core/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {
namespace {

// Every test leaves the process-wide separators as it found them.
class NumberTextTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = NumberFormat::Current(); }
  void TearDown() override { NumberFormat::Current() = saved_; }
  NumberFormat saved_;
};

TEST_F(NumberTextTest, RoundToIntTiesGoToEven) {
  struct Case {
    double in;
    int out;
  };
  const Case cases[] = {
      {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},   {-0.5, 0},        {-1.5, -2},      {-2.5, -2},
      {0.49, 0},  {0.51, 1},  {-0.51, -1}, {2.4999, 2}, {337.5, 338},    {336.5, 336},    {1e6 + 0.5, 1000000},
      {0.0, 0},   {-0.0, 0},  {7.0, 7},   {-7.0, -7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToInt(c.in), c.out) << "double " << c.in;
    EXPECT_EQ(RoundToInt(static_cast<float>(c.in)), c.out) << "float " << c.in;
  }
  EXPECT_EQ(RoundToInt(337.5f), 338);
}

TEST_F(NumberTextTest, RoundToIntClampsOutsideIntRange) {
  EXPECT_EQ(RoundToInt(3e9), INT_MAX);
  EXPECT_EQ(RoundToInt(-3e9), INT_MIN);
  EXPECT_EQ(RoundToInt(3e9f), INT_MAX);
  EXPECT_EQ(RoundToInt(-3e9f), INT_MIN);
  EXPECT_EQ(RoundToInt(2147483647.5), INT_MAX);  // the even neighbour lies outside
  EXPECT_EQ(RoundToInt(2147483646.5), 2147483646);
  EXPECT_EQ(RoundToInt(-2147483648.4), INT_MIN);
  EXPECT_EQ(RoundToInt(std::numeric_limits<double>::infinity()), INT_MAX);
  EXPECT_EQ(RoundToInt(-std::numeric_limits<float>::infinity()), INT_MIN);
  // The starting positions of a race are floats of this size: rounding keeps them exact.
  EXPECT_EQ(RoundToInt(static_cast<float>(395120000)), 395120000);
}

TEST_F(NumberTextTest, MapIsLinearWithoutClamping) {
  EXPECT_FLOAT_EQ(Map(0.25f, 0, 1, 0, 100), 25);
  EXPECT_FLOAT_EQ(Map(-0.1f, -0.1f, 0.6f, 9, -800), 9);
  EXPECT_FLOAT_EQ(Map(0.6f, -0.1f, 0.6f, 9, -800), -800);
  EXPECT_FLOAT_EQ(Map(2, 0, 1, 0, 10), 20);    // past the end
  EXPECT_FLOAT_EQ(Map(-1, 0, 1, 10, 20), 0);   // before the start
  EXPECT_FLOAT_EQ(Map(5, 10, 0, 0, 1), 0.5f);  // a falling input range
}

TEST_F(NumberTextTest, MapRoundsEveryStepToSinglePrecision) {
  // Computed in double and rounded once, this would give 0x1.ab22c8p+1 (3.33699918).
  const float s = -0x1.858794p-4f;
  EXPECT_EQ(Map(s, -0.1f, 0.6f, 9, -800), 0x1.ab22ccp+1f);
  EXPECT_EQ(Map(-0x1.7ced92p-4f, -0.1f, 0.6f, 9, -800), 0x1.d1ebap-1f);
}

TEST_F(NumberTextTest, IntText) {
  EXPECT_EQ(IntText(0), "0");
  EXPECT_EQ(IntText(395120000), "395120000");
  EXPECT_EQ(IntText(-42), "-42");
  EXPECT_EQ(IntText(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(IntText(INT64_MAX), "9223372036854775807");
  NumberFormat::Current().groupSeparator = " ";
  EXPECT_EQ(IntText(12345), "12345");  // never grouped
}

TEST_F(NumberTextTest, DecimalTextUsesSevenSignificantDigits) {
  struct Case {
    float in;
    const char* out;
  };
  const Case cases[] = {
      {200.0f, "200"},
      {10.5f, "10.5"},
      {18.56f, "18.56"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {-3.25f, "-3.25"},
      {43.11f, "43.11"},
      {930850.0f, "930850"},
      {7.33f, "7.33"},
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.3333333"},
      {2.0f / 3.0f, "0.6666667"},
      {123456.789f, "123456.8"},
      {1234567.0f, "1234567"},
      {12345678.0f, "1.234568E+07"},
      {1e7f, "1E+07"},
      {9999999.0f, "9999999"},
      {0.00001f, "1E-05"},
      {0.0001f, "0.0001"},
      {0.000123f, "0.000123"},
      {-2.5e-7f, "-2.5E-07"},
      {-0.5f, "-0.5"},
      {static_cast<float>(1234) / 100.0f, "12.34"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecimalText(c.in), c.out) << c.in;
}

TEST_F(NumberTextTest, DecimalTextUsesTheCurrentDecimalSeparator) {
  NumberFormat::Current().decimalSeparator = ",";
  EXPECT_EQ(DecimalText(10.5f), "10,5");
  EXPECT_EQ(DecimalText(-0.25f), "-0,25");
  EXPECT_EQ(DecimalText(0.0001f), "0,0001");
  EXPECT_EQ(DecimalText(12345678.0f), "1,234568E+07");
  EXPECT_EQ(DecimalText(930850.0f), "930850");
  NumberFormat::Current().groupSeparator = ".";
  EXPECT_EQ(DecimalText(1234567.0f), "1234567");  // no grouping
}

TEST_F(NumberTextTest, DecimalTextOfNonFiniteValuesIsReadable) {
  EXPECT_EQ(DecimalText(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(DecimalText(std::numeric_limits<float>::infinity()), "Infinity");
  EXPECT_EQ(DecimalText(-std::numeric_limits<float>::infinity()), "-Infinity");
}

TEST_F(NumberTextTest, GroupedTextGroupsInThrees) {
  struct Case {
    int64_t in;
    const char* out;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {100000, "100,000"},
      {395120000, "395,120,000"},
      {-1, "-1"},
      {-999, "-999"},
      {-1234, "-1,234"},
      {-100000, "-100,000"},
      {INT64_MAX, "9,223,372,036,854,775,807"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(GroupedText(c.in), c.out) << c.in;
}

TEST_F(NumberTextTest, GroupedTextUsesTheCurrentGroupSeparator) {
  NumberFormat::Current().groupSeparator = " ";
  EXPECT_EQ(GroupedText(395120000), "395 120 000");
  EXPECT_EQ(GroupedText(-1234), "-1 234");
  EXPECT_EQ(GroupedText(999), "999");
  // A separator of several bytes (a narrow no-break space) is kept whole.
  NumberFormat::Current().groupSeparator = "\xE2\x80\xAF";
  EXPECT_EQ(GroupedText(1234567), "1\xE2\x80\xAF" "234\xE2\x80\xAF" "567");
}

TEST_F(NumberTextTest, CurrentFormatIsInvariantByDefault) {
  EXPECT_EQ(NumberFormat::Current().decimalSeparator, ".");
  EXPECT_EQ(NumberFormat::Current().groupSeparator, ",");
  // One shared instance: a change is seen by every later call.
  NumberFormat::Current().groupSeparator = "'";
  EXPECT_EQ(GroupedText(1000), "1'000");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(NumberTextTest, EachLocaleGroupsAndSeparatesDecimalsItsOwnWay) {
  const std::string nnbsp = "\xE2\x80\xAF";
  struct Case {
    const char* code;
    std::string grouped, decimal;
  };
  const Case cases[] = {
      {"en", "398,661,052", "7.33"},  {"ja", "398,661,052", "7.33"}, {"ko", "398,661,052", "7.33"},
      {"zh", "398,661,052", "7.33"},  {"zh-TW", "398,661,052", "7.33"}, {"ar", "398,661,052", "7.33"},
      {"de", "398.661.052", "7,33"},  {"es", "398.661.052", "7,33"}, {"pt", "398.661.052", "7,33"},
      {"fr", "398" + nnbsp + "661" + nnbsp + "052", "7,33"},
      {"ru", "398" + nnbsp + "661" + nnbsp + "052", "7,33"},
      {"xx", "398,661,052", "7.33"},
  };
  for (const Case& c : cases) {
    NumberFormat::Current() = NumberFormat::ForCode(c.code);
    EXPECT_EQ(GroupedText(398661052), c.grouped) << c.code;
    EXPECT_EQ(DecimalText(7.33f), c.decimal) << c.code;
    EXPECT_EQ(IntText(398661052), "398661052") << c.code;
  }
}

}  // namespace
}  // namespace engine
