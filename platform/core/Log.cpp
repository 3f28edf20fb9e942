#include "platform/core/Log.h"

#include <cstdio>

#include "platform/core/Utf8.h"

namespace engine {

void LogSink::Write(LogLevel level, std::string_view text) {
  if (lines_.size() == kCapacity) lines_.pop_front();
  // Lines quote saved and scripted texts, which may be any bytes.
  lines_.push_back({level, ValidUtf8(text)});
  ++written_;
  bool echo = level == LogLevel::Error ? echoErrors : echoDebug;
  if (echo && level == LogLevel::Error) {
    // Once per cause; a log full of distinct errors starts over rather than grow.
    if (echoed_.size() >= kEchoedCauses) echoed_.clear();
    echo = echoed_.emplace(text).second;
  }
  if (echo) {
    const std::string& line = lines_.back().text;
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

std::vector<LogLine> LogSink::TakeNew() {
  const uint64_t first = written_ - lines_.size();  // sequence number of lines_.front()
  size_t from = taken_ > first ? static_cast<size_t>(taken_ - first) : 0;
  std::vector<LogLine> out(lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.end());
  taken_ = written_;
  return out;
}

void LogSink::Clear() {
  lines_.clear();
  written_ = 0;
  taken_ = 0;
}

namespace {
LogSink& Global() {
  static LogSink sink;
  return sink;
}
LogSink* current = nullptr;
}  // namespace

namespace Log {
LogSink& Sink() { return current ? *current : Global(); }
void SetSink(LogSink* sink) { current = sink; }
void Debug(std::string_view text) { Sink().Write(LogLevel::Debug, text); }
void Error(std::string_view text) { Sink().Write(LogLevel::Error, text); }
}  // namespace Log

}  // namespace engine
