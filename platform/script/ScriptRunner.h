#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Engine;

// Runs a script (headless or in the window): one command per line ('#' starts a comment).
//   frames N | tap | tap-at X Y | press NAME | call Class.Handler [INT] | set Class.field VALUE
//   key NAME | background | foreground | quit | dump | pref KEY int|float|text VALUE | seed N
//   screenshot FILE (a window only) | idle (frames until the app is stopped from outside)
// and the commands the app adds (AddCommand).
// Every `dump` prints one JSON object on one line. A bad line stops the run: its line number
// and the reason go to the error stream, and Run returns 2 without saving anything further.
class ScriptRunner {
 public:
  ScriptRunner(Engine& engine, std::ostream& out, std::ostream& err);

  // Returns the process exit status: 0 when the script ran to its end, 2 on a script error.
  int RunFile(const std::string& path);
  int RunText(const std::string& text, const std::string& name = "script");

  nlohmann::json Dump();
  // The run ended by `quit` or a stop request (the app has quit and saved).
  bool quit() const { return quit_; }
  // Called after every frame (Engine::Frame has stepped and drawn it).
  std::function<void()> afterFrame;
  // The frame clock: frame k of this runner is handed to Engine::Frame at clockStart + k / 60.
  // A runner in a page that also plays in real time starts from the page's last frame.
  double clockStart = 0;
  double clock() const { return clockStart + static_cast<double>(framesDriven_) / 60.0; }

  // A command added by the app for a service it set up. `check` looks at the words after the
  // command when the script is read (a refusal stops the script before it runs), `run`
  // carries it out; both return false with a reason.
  struct Command {
    size_t minArgs = 0, maxArgs = 0;
    std::function<bool(const std::vector<std::string>& args, std::string& why)> check;
    std::function<bool(const std::vector<std::string>& args, std::string& why)> run;
  };
  void AddCommand(const std::string& name, Command command) { extra_[name] = std::move(command); }

 private:
  struct Line {
    int number;
    std::vector<std::string> words;
    std::string raw;
    std::vector<size_t> starts;  // where each word starts in raw
    // The line from word k on, inner spaces kept.
    std::string RestFrom(size_t k) const { return k < starts.size() ? raw.substr(starts[k]) : std::string(); }
  };
  // The next line with a command (blank lines and comments skipped); false at the end.
  static bool NextLine(std::istream& in, int& number, Line& l);
  int RunStream(std::istream& in, const std::string& name);
  bool Check(const Line& l, std::string& why) const;
  bool Execute(const Line& l, std::string& why);

  Engine& engine_;
  std::ostream& out_;
  std::ostream& err_;
  std::string name_;
  bool quit_ = false;
  int64_t framesDriven_ = 0;  // the clock handed to Engine::Frame, in steps
  std::map<std::string, Command> extra_;
};

}  // namespace engine
