// The log: a bounded ring that counts what it dropped, reads since the last take, and errors
// echoed to stderr once per cause.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"

using namespace engine;

namespace {

int Occurrences(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST(LogTest, ARepeatedErrorIsEchoedOncePerCause) {
  LogSink sink;
  sink.echoErrors = true;
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < 100; ++frame) {
    sink.Write(LogLevel::Error, "audio: voice 7 out of range");
    sink.Write(LogLevel::Error, "no scene named 'x'");
  }
  sink.Write(LogLevel::Error, "audio: voice 8 out of range");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Occurrences(err, "audio: voice 7 out of range"), 1) << err;
  EXPECT_EQ(Occurrences(err, "no scene named 'x'"), 1) << err;
  EXPECT_EQ(Occurrences(err, "audio: voice 8 out of range"), 1) << err;
  // Every line is still kept for the readers of the log.
  EXPECT_EQ(sink.Lines().size(), 201u);
}

TEST(LogTest, TheRingKeepsTheNewestLinesAndCountsTheRest) {
  LogSink sink;
  sink.echoErrors = false;
  const size_t cap = LogSink::kCapacity;
  for (size_t i = 0; i < 10; ++i) sink.Write(LogLevel::Debug, "early " + std::to_string(i));
  auto first = sink.TakeNew();
  ASSERT_EQ(first.size(), 10u);
  EXPECT_EQ(first.back().text, "early 9");
  EXPECT_TRUE(sink.TakeNew().empty());

  for (size_t i = 0; i < cap + 25; ++i) sink.Write(LogLevel::Debug, "line " + std::to_string(i));
  EXPECT_EQ(sink.Lines().size(), cap);
  EXPECT_EQ(sink.dropped(), 35u);
  EXPECT_EQ(sink.Lines().front().text, "line 25");
  EXPECT_EQ(sink.Lines().back().text, "line " + std::to_string(cap + 24));
  // A take after lines fell out of the ring gives what is left.
  auto taken = sink.TakeNew();
  ASSERT_EQ(taken.size(), cap);
  EXPECT_EQ(taken.front().text, "line 25");

  sink.Write(LogLevel::Error, "after");
  taken = sink.TakeNew();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].text, "after");
  sink.Clear();
  EXPECT_TRUE(sink.Lines().empty());
  EXPECT_TRUE(sink.TakeNew().empty());
}

}  // namespace
