#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// Collects debug and error lines in a ring of the newest kCapacity lines (tests and the
// script runner read them; older lines are dropped and counted). echo decides whether lines
// also go to stderr; an error is echoed once per distinct text, so a fault that repeats every
// frame prints one line.
class LogSink {
 public:
  static constexpr size_t kCapacity = 4096;

  void Write(LogLevel level, std::string_view text);
  const std::deque<LogLine>& Lines() const { return lines_; }
  // Lines written since the last call that are still in the ring, then forgets them.
  std::vector<LogLine> TakeNew();
  void Clear();
  // Lines that fell out of the ring.
  uint64_t dropped() const { return written_ - lines_.size(); }
  bool echoDebug = false;
  bool echoErrors = true;

 private:
  static constexpr size_t kEchoedCauses = 1024;  // distinct errors remembered for the echo
  std::deque<LogLine> lines_;
  uint64_t written_ = 0;  // lines ever written (since the last Clear)
  uint64_t taken_ = 0;    // lines handed out by TakeNew, counted like written_
  std::unordered_set<std::string> echoed_;
};

// Facade over the current engine's sink (or a process-wide one when no engine runs).
namespace Log {
void Debug(std::string_view text);
void Error(std::string_view text);
LogSink& Sink();
void SetSink(LogSink* sink);  // nullptr restores the process-wide sink
}  // namespace Log

}  // namespace engine
