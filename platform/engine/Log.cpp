#include "platform/engine/Log.h"

#include <cstdio>

#include "platform/engine/Utf8.h"

namespace engine {

void LogSink::Write(LogLevel level, std::string_view text) {
  // Lines quote saved and scripted texts, which may be any bytes.
  lines_.push_back({level, ValidUtf8(text)});
  bool echo = level == LogLevel::Error ? echoErrors : echoDebug;
  if (echo) {
    const std::string& line = lines_.back().text;
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

std::vector<LogLine> LogSink::TakeNew() {
  std::vector<LogLine> out(lines_.begin() + static_cast<std::ptrdiff_t>(taken_), lines_.end());
  taken_ = lines_.size();
  return out;
}

void LogSink::Clear() {
  lines_.clear();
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
