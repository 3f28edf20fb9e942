#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// Collects debug and error lines. Every line is kept (tests and the script runner read them);
// echo decides whether they also go to stderr.
class LogSink {
 public:
  void Write(LogLevel level, std::string_view text);
  const std::vector<LogLine>& Lines() const { return lines_; }
  // Lines written since the last call, then forgets them.
  std::vector<LogLine> TakeNew();
  void Clear();
  bool echoDebug = false;
  bool echoErrors = true;

 private:
  std::vector<LogLine> lines_;
  size_t taken_ = 0;
};

// Facade over the current engine's sink (or a process-wide one when no engine runs).
namespace Log {
void Debug(std::string_view text);
void Error(std::string_view text);
LogSink& Sink();
void SetSink(LogSink* sink);  // nullptr restores the process-wide sink
}  // namespace Log

}  // namespace engine
