#include "platform/script/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StateRegistry.h"
#include "platform/core/Utf8.h"
#include "platform/render/WorldPass.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextLabel.h"

namespace engine {


ScriptRunner::ScriptRunner(Engine& engine, std::ostream& out, std::ostream& err)
    : engine_(engine), out_(out), err_(err) {}

namespace {

bool ToInt64(const std::string& s, int64_t& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ToDouble(const std::string& s, double& v) {
  if (s.empty()) return false;
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  in >> v;
  return !in.fail() && in.eof() && std::isfinite(v);
}

const std::map<std::string, std::pair<size_t, size_t>>& Arity() {
  // command -> (min words after the command, max; SIZE_MAX = rest of line)
  static const std::map<std::string, std::pair<size_t, size_t>> a = {
      {"frames", {1, 1}},     {"tap", {0, 0}},        {"tap-at", {2, 2}},  {"press", {1, 1}},
      {"call", {1, 2}},       {"set", {2, SIZE_MAX}}, {"key", {1, 1}},     {"background", {0, 0}},
      {"foreground", {0, 0}}, {"quit", {0, 0}},       {"dump", {0, 0}},    {"pref", {3, SIZE_MAX}},
      {"seed", {1, 1}},       {"screenshot", {1, SIZE_MAX}}, {"idle", {0, 0}},
  };
  return a;
}

nlohmann::json PrefJson(const PrefValue& v) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return FloatJson(*f);
  return std::get<std::string>(v);
}

}  // namespace

bool ScriptRunner::NextLine(std::istream& in, int& number, Line& l) {
  std::string raw;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    l = Line{number, {}, std::move(raw), {}};
    // Words and where each starts, so that a text value can be the rest of the line.
    for (size_t pos = first; pos != std::string::npos && pos < l.raw.size();) {
      size_t end = l.raw.find_first_of(" \t", pos);
      l.starts.push_back(pos);
      l.words.push_back(l.raw.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
      pos = end == std::string::npos ? end : l.raw.find_first_not_of(" \t", end);
    }
    return true;
  }
  return false;
}

bool ScriptRunner::Check(const Line& l, std::string& why) const {
  const std::string& cmd = l.words[0];
  if (auto ex = extra_.find(cmd); ex != extra_.end()) {
    const std::vector<std::string> args(l.words.begin() + 1, l.words.end());
    const Command& c = ex->second;
    if (args.size() < c.minArgs || args.size() > c.maxArgs) {
      why = "'" + cmd + "' takes " +
            (c.minArgs == c.maxArgs ? std::to_string(c.minArgs)
                                    : std::to_string(c.minArgs) + " to " + std::to_string(c.maxArgs)) +
            " argument(s)";
      return false;
    }
    return !c.check || c.check(args, why);
  }
  auto it = Arity().find(cmd);
  if (it == Arity().end()) {
    why = "unknown command " + Quote(cmd);
    return false;
  }
  size_t args = l.words.size() - 1;
  auto [lo, hi] = it->second;
  if (args < lo || args > hi) {
    why = Quote(cmd) + " takes " + (lo == hi ? std::to_string(lo) : std::to_string(lo) + " or more") + " argument(s)";
    if (cmd == "call") why = "'call' takes Class.Handler and an optional integer";
    return false;
  }
  int64_t i64;
  double d;
  if (cmd == "frames" || cmd == "seed") {
    if (!ToInt64(l.words[1], i64) || i64 < 0) {
      why = Quote(l.words[1]) + " is not a whole number";
      return false;
    }
  } else if (cmd == "tap-at") {
    for (int k = 1; k <= 2; ++k)
      if (!ToDouble(l.words[k], d)) {
        why = Quote(l.words[k]) + " is not a number";
        return false;
      }
  } else if (cmd == "call" || cmd == "set") {
    if (l.words[1].find('.') == std::string::npos) {
      why = Quote(l.words[1]) + " is not Class.name";
      return false;
    }
    if (cmd == "call" && args == 2 && (!ToInt64(l.words[2], i64) || i64 < INT32_MIN || i64 > INT32_MAX)) {
      why = Quote(l.words[2]) + " is not an integer";
      return false;
    }
  } else if (cmd == "pref") {
    const std::string& type = l.words[2];
    std::string value = l.words.size() > 3 ? l.words[3] : "";
    if (type == "int") {
      if (args != 3 || !ToInt64(value, i64) || i64 < INT32_MIN || i64 > INT32_MAX) {
        why = Quote(value) + " is not a 32-bit integer";
        return false;
      }
    } else if (type == "float") {
      if (args != 3 || !ToDouble(value, d)) {
        why = Quote(value) + " is not a number";
        return false;
      }
    } else if (type != "text") {
      why = "pref type must be int, float or text, not " + Quote(type);
      return false;
    }
  }
  return true;
}

nlohmann::json ScriptRunner::Dump() {
  nlohmann::json j;
  Scene& scene = engine_.scene();
  j["scene"] = scene.name();
  j["frame"] = engine_.clock.frameCount;
  j["objects"] = scene.objects().size();
  j["state"] = State().Dump();
  nlohmann::json labels = nlohmann::json::object();
  for (auto* t : scene.FindComponents<TextLabel>(true)) {
    std::string path = t->object().Path();
    std::string key = path;
    for (int k = 2; labels.contains(key); ++k) key = path + "#" + std::to_string(k);
    labels[key] = t->text;
  }
  j["labels"] = labels;
  nlohmann::json panels = nlohmann::json::array();
  for (auto* p : PanelStack::Open(scene)) panels.push_back(p->object().Path());
  j["panels"] = panels;
  if (!engine_.noticeText().empty()) j["notice"] = engine_.noticeText();
  nlohmann::json prefs = nlohmann::json::object();
  for (auto& [k, v] : engine_.prefs().All()) prefs[k] = PrefJson(v);
  j["prefs"] = prefs;
  nlohmann::json log = nlohmann::json::array();
  for (auto& line : engine_.log.TakeNew())
    log.push_back({{"level", line.level == LogLevel::Error ? "error" : "debug"}, {"text", line.text}});
  j["log"] = log;
  return j;
}

bool ScriptRunner::Execute(const Line& l, std::string& why) {
  const std::string& cmd = l.words[0];
  Scene& scene = engine_.scene();
  if (auto ex = extra_.find(cmd); ex != extra_.end()) {
    const std::vector<std::string> args(l.words.begin() + 1, l.words.end());
    return !ex->second.run || ex->second.run(args, why);
  }
  if (cmd == "frames" || cmd == "idle") {
    // idle: frames until the app is stopped from outside (a signal, a closed window, a kill).
    int64_t n = INT64_MAX;
    if (cmd == "frames") ToInt64(l.words[1], n);
    // Each frame one step's worth of time after the last: one step per frame, as fast as the
    // machine goes, the same run on every machine.
    for (int64_t i = 0; i < n && !Engine::signalQuit && !engine_.quitRequested(); ++i) {
      engine_.Frame(clockStart + static_cast<double>(++framesDriven_) / 60.0);
      if (afterFrame) afterFrame();
    }
  } else if (cmd == "tap") {
    if (!scene.primaryButton) {
      why = "scene " + Quote(scene.name()) + " has no race field to tap";
      return false;
    }
    engine_.TapField();
  } else if (cmd == "tap-at") {
    double x = 0, y = 0;
    ToDouble(l.words[1], x);
    ToDouble(l.words[2], y);
    // A modal panel's dim covers the field's actors too.
    if (!PanelStack::TopModal(scene)) TapWorld(scene, static_cast<float>(x), static_cast<float>(y));
  } else if (cmd == "press") {
    SceneObject* o = scene.Find(l.words[1]);
    if (!o) {
      why = "no active object named " + Quote(l.words[1]);
      return false;
    }
    auto* b = o->GetComponent<Button>();
    if (!b) {
      why = "object " + Quote(l.words[1]) + " is not a button";
      return false;
    }
    // Does nothing while the button is not interactable or lies under an open modal panel, as
    // for a player.
    if (PanelStack::Reaches(*o)) b->Click();
  } else if (cmd == "call") {
    const std::string& target = l.words[1];
    size_t dot = target.rfind('.');
    std::string cls = target.substr(0, dot), handler = target.substr(dot + 1);
    int64_t arg = 0;
    if (l.words.size() > 2) ToInt64(l.words[2], arg);
    Component* c = scene.FindComponentByName(cls);
    if (!c) {
      why = "no active component " + Quote(cls) + " in scene " + Quote(scene.name());
      return false;
    }
    const HandlerTable* t = c->Handlers();
    const Handler* h = t ? t->Find(handler) : nullptr;
    if (!h) {
      why = "component " + Quote(cls) + " has no handler " + Quote(handler);
      return false;
    }
    (*h)(*c, static_cast<int>(arg));
  } else if (cmd == "set") {
    if (!State().Set(l.words[1], l.RestFrom(2), &why)) return false;
  } else if (cmd == "key") {
    InputEvent down;
    down.type = InputEvent::Type::KeyDown;
    down.key = l.words[1];
    InputEvent up = down;
    up.type = InputEvent::Type::KeyUp;
    engine_.Queue(down);
    engine_.Queue(up);
  } else if (cmd == "background") {
    engine_.AppPause(true);
  } else if (cmd == "foreground") {
    engine_.AppPause(false);
  } else if (cmd == "quit") {
    engine_.AppQuit();
    quit_ = true;
  } else if (cmd == "dump") {
    // Saved and scripted texts may be any bytes: bad ones print as U+FFFD, the run goes on.
    out_ << Dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
  } else if (cmd == "pref") {
    const std::string& key = l.words[1];
    const std::string& type = l.words[2];
    if (type == "int") {
      int64_t v = 0;
      ToInt64(l.words[3], v);
      engine_.prefs().SetInt(key, static_cast<int>(v));
    } else if (type == "float") {
      double v = 0;
      ToDouble(l.words[3], v);
      engine_.prefs().SetFloat(key, static_cast<float>(v));
    } else {
      engine_.prefs().SetString(key, l.RestFrom(3));
    }
  } else if (cmd == "screenshot") {
    if (!engine_.backend().SaveScreenshot(l.RestFrom(1), 1)) {
      why = std::string("could not write a screenshot (") + engine_.backend().Name() + " backend)";
      return false;
    }
  } else if (cmd == "seed") {
    int64_t v = 0;
    ToInt64(l.words[1], v);
    engine_.random.Seed(static_cast<uint64_t>(v));
  }
  return true;
}

int ScriptRunner::RunFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err_ << path << ": cannot read the script file\n";
    return 2;
  }
  return RunStream(in, path);
}

int ScriptRunner::RunText(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  return RunStream(in, name);
}

int ScriptRunner::RunStream(std::istream& in, const std::string& name) {
  name_ = name;
  // Read twice, a line at a time (a script may be millions of lines): first every line is
  // checked, so that a malformed line anywhere stops the run before anything happens; then
  // each is run as it is read again.
  Line l;
  std::string why;
  int number = 0;
  while (NextLine(in, number, l))
    if (!Check(l, why)) {
      err_ << name_ << ":" << number << ": " << why << '\n';
      return 2;
    }
  if (in.bad()) {
    err_ << name_ << ": cannot read the script file\n";
    return 2;
  }
  in.clear();
  in.seekg(0);
  number = 0;
  while (NextLine(in, number, l)) {
    if (Engine::signalQuit) break;
    if (!Execute(l, why)) {
      err_ << name_ << ":" << l.number << ": " << why << '\n';
      return 2;
    }
    if (quit_) return 0;
    if (l.words[0] == "idle") break;  // it returns only when the app was stopped
  }
  // The end of the script is the app quitting: it saves, like a player closing the game.
  engine_.AppQuit();
  quit_ = true;
  return 0;
}

}  // namespace engine
