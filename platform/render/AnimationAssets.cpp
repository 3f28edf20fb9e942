#include "platform/render/AnimationAssets.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/AssetNames.h"
#include "platform/engine/Engine.h"

namespace engine {

using nlohmann::json;
using Kind = AnimationTrack::Kind;
using ParamType = AnimatorController::Parameter::Type;
using Op = AnimatorController::Condition::Op;

namespace {

struct Cache {
  std::string dir;  // "" = the asset folder's animations/
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers;
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;
};
Cache& Loaded() {
  static Cache c;
  return c;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Names become file names: letters, digits, '_' and '-' only, so that no name reaches outside
// the folder.
bool SafeName(std::string_view n) {
  if (n.empty()) return false;
  return std::all_of(n.begin(), n.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// How a file is named in messages: its folder's name and the file ("animations/hero.json").
std::string Label(const std::string& sub, std::string_view name) {
  std::string dir = AnimationAssetDir();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  size_t slash = dir.rfind('/');
  std::string base = slash == std::string::npos ? dir : dir.substr(slash + 1);
  return base + "/" + sub + std::string(name) + ".json";
}

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Walks one file's JSON, stopping at the first fault with "file: place: what".
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}
  const std::string& error() const { return error_; }

  bool Fail(const std::string& place, const std::string& what) {
    if (error_.empty()) error_ = file_ + (place.empty() ? "" : ": " + place) + ": " + what;
    return false;
  }

  bool Object(const json& j, const std::string& place, std::initializer_list<std::string_view> keys) {
    if (!j.is_object()) return Fail(place, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
        return Fail(Join(place, it.key()), "unknown key");
    return true;
  }
  bool Array(const json& j, const std::string& place) {
    return j.is_array() ? true : Fail(place, "expected a list");
  }
  bool Number(const json& j, const std::string& place, float& out) {
    if (!j.is_number()) return Fail(place, "expected a number");
    out = j.get<float>();
    if (!std::isfinite(out)) return Fail(place, "expected a finite number");
    return true;
  }
  bool Integer(const json& j, const std::string& place, int& out) {
    if (!j.is_number_integer()) return Fail(place, "expected a whole number");
    out = j.get<int>();
    return true;
  }
  bool String(const json& j, const std::string& place, std::string& out) {
    if (!j.is_string()) return Fail(place, "expected a text");
    out = j.get<std::string>();
    return true;
  }
  bool Bool(const json& j, const std::string& place, bool& out) {
    if (!j.is_boolean()) return Fail(place, "expected true or false");
    out = j.get<bool>();
    return true;
  }

  static std::string Join(const std::string& place, std::string_view key) {
    return place.empty() ? std::string(key) : place + "." + std::string(key);
  }
  static std::string Index(const std::string& place, size_t i) { return place + "[" + std::to_string(i) + "]"; }

  bool Parse(std::string_view text, json& out) {
    try {
      out = json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
      std::string what = e.what();
      size_t cut = what.find("] ");
      return Fail("", "not valid JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2)));
    }
    return true;
  }

 private:
  std::string file_;
  std::string error_;
};

constexpr std::string_view kTrackTypes[] = {"position", "scale", "rotation", "color", "alpha", "sprite", "active", "rect"};
constexpr std::string_view kEasings[] = {"linear", "easeIn", "easeOut", "easeInOut", "step"};

bool ReadValue(Reader& r, const json& j, const std::string& place, AnimationTrack& tr, AnimationTrack::Key& k,
               bool first) {
  auto numbers = [&](size_t lo, size_t hi) -> int {
    if (!j.is_array() || j.size() < lo || j.size() > hi) {
      r.Fail(place, lo == hi ? "expected a list of " + std::to_string(lo) + " numbers"
                             : "expected a list of " + std::to_string(lo) + " to " + std::to_string(hi) + " numbers");
      return 0;
    }
    for (size_t i = 0; i < j.size(); ++i)
      if (!r.Number(j[i], Reader::Index(place, i), k.v[i])) return 0;
    return static_cast<int>(j.size());
  };
  switch (tr.kind) {
    case Kind::Position: {
      int n = numbers(2, 3);
      if (n == 2) k.v[2] = 0;
      tr.width = 3;
      return n > 0;
    }
    case Kind::Scale: {
      tr.width = 3;
      if (j.is_number()) {
        if (!r.Number(j, place, k.v[0])) return false;
        k.v[1] = k.v[0];
        k.v[2] = 1;
        return true;
      }
      int n = numbers(2, 3);
      if (n == 2) k.v[2] = 1;
      return n > 0;
    }
    case Kind::Rotation:
    case Kind::Alpha: tr.width = 1; return r.Number(j, place, k.v[0]);
    case Kind::Rect: tr.width = 4; return numbers(4, 4) > 0;
    case Kind::Color: {
      int n = numbers(3, 4);
      if (n == 0) return false;
      if (first)
        tr.width = n;
      else if (n != tr.width)
        return r.Fail(place, "every key of a colour track has the same number of channels");
      for (int i = 0; i < n; ++i)
        if (k.v[i] < 0 || k.v[i] > 1) return r.Fail(Reader::Index(place, i), "expected a channel from 0 to 1");
      return true;
    }
    case Kind::Sprite: return r.String(j, place, k.sprite) && (!k.sprite.empty() || r.Fail(place, "empty sprite name"));
    case Kind::Active: {
      bool on = false;
      if (!r.Bool(j, place, on)) return false;
      k.v[0] = on ? 1 : 0;
      return true;
    }
  }
  return false;
}

bool ReadTrack(Reader& r, const json& j, const std::string& place, AnimationTrack& tr) {
  if (!r.Object(j, place, {"type", "target", "keys"})) return false;
  std::string type;
  if (!j.contains("type")) return r.Fail(place, "a track needs a \"type\"");
  if (!r.String(j["type"], Reader::Join(place, "type"), type)) return false;
  auto it = std::find(std::begin(kTrackTypes), std::end(kTrackTypes), type);
  if (it == std::end(kTrackTypes))
    return r.Fail(Reader::Join(place, "type"),
                  "unknown track type " + Quoted(type) +
                      " (position, scale, rotation, color, alpha, sprite, active, rect)");
  tr.kind = static_cast<Kind>(it - std::begin(kTrackTypes));
  if (j.contains("target") && !r.String(j["target"], Reader::Join(place, "target"), tr.target)) return false;
  if (!tr.target.empty() && (tr.target.front() == '/' || tr.target.back() == '/' || tr.target.find("//") != std::string::npos))
    return r.Fail(Reader::Join(place, "target"), "expected child names joined by \"/\"");
  std::string kp = Reader::Join(place, "keys");
  if (!j.contains("keys")) return r.Fail(place, "a track needs \"keys\"");
  if (!r.Array(j["keys"], kp)) return false;
  if (j["keys"].empty()) return r.Fail(kp, "a track needs at least one key");
  const bool discrete = tr.kind == Kind::Sprite || tr.kind == Kind::Active;
  for (size_t i = 0; i < j["keys"].size(); ++i) {
    const json& kj = j["keys"][i];
    std::string at = Reader::Index(kp, i);
    if (!r.Object(kj, at, {"time", "value", "ease"})) return false;
    AnimationTrack::Key k;
    if (!kj.contains("time") || !kj.contains("value")) return r.Fail(at, "a key needs \"time\" and \"value\"");
    if (!r.Number(kj["time"], Reader::Join(at, "time"), k.time)) return false;
    if (k.time < 0) return r.Fail(Reader::Join(at, "time"), "a time is not negative");
    if (!tr.keys.empty() && k.time < tr.keys.back().time)
      return r.Fail(Reader::Join(at, "time"), "keys are in time order");
    if (!ReadValue(r, kj["value"], Reader::Join(at, "value"), tr, k, i == 0)) return false;
    k.ease = discrete ? Ease::Step : Ease::Linear;
    if (kj.contains("ease")) {
      std::string e;
      if (!r.String(kj["ease"], Reader::Join(at, "ease"), e)) return false;
      auto ei = std::find(std::begin(kEasings), std::end(kEasings), e);
      if (ei == std::end(kEasings))
        return r.Fail(Reader::Join(at, "ease"),
                      "unknown easing " + Quoted(e) + " (linear, easeIn, easeOut, easeInOut, step)");
      k.ease = static_cast<Ease>(ei - std::begin(kEasings));
      if (discrete && k.ease != Ease::Step)
        return r.Fail(Reader::Join(at, "ease"), "sprite and active keys only step");
    }
    tr.keys.push_back(std::move(k));
  }
  return true;
}

bool ReadClip(Reader& r, const json& j, const std::string& place, AnimationClip& clip) {
  if (!r.Object(j, place, {"length", "frames", "fps", "tracks", "events"})) return false;
  float last = 0;  // the latest time anything happens
  if (j.contains("frames") || j.contains("fps")) {
    std::vector<std::string> frames;
    float fps = 0;
    std::string fp = Reader::Join(place, "frames");
    if (!j.contains("frames") || !j.contains("fps")) return r.Fail(place, "\"frames\" and \"fps\" go together");
    if (!r.Array(j["frames"], fp)) return false;
    if (j["frames"].empty()) return r.Fail(fp, "expected at least one frame");
    for (size_t i = 0; i < j["frames"].size(); ++i) {
      std::string f;
      if (!r.String(j["frames"][i], Reader::Index(fp, i), f)) return false;
      if (f.empty()) return r.Fail(Reader::Index(fp, i), "empty sprite name");
      frames.push_back(std::move(f));
    }
    if (!r.Number(j["fps"], Reader::Join(place, "fps"), fps)) return false;
    if (fps <= 0) return r.Fail(Reader::Join(place, "fps"), "expected more than 0 frames a second");
    AnimationClip f = AnimationClip::Frames(clip.name, frames, fps);
    clip.tracks.push_back(std::move(f.tracks.front()));
    last = f.length;
  }
  if (j.contains("tracks")) {
    std::string tp = Reader::Join(place, "tracks");
    if (!r.Array(j["tracks"], tp)) return false;
    for (size_t i = 0; i < j["tracks"].size(); ++i) {
      AnimationTrack tr;
      if (!ReadTrack(r, j["tracks"][i], Reader::Index(tp, i), tr)) return false;
      last = std::max(last, tr.keys.back().time);
      clip.tracks.push_back(std::move(tr));
    }
  }
  if (j.contains("events")) {
    std::string ep = Reader::Join(place, "events");
    if (!r.Array(j["events"], ep)) return false;
    for (size_t i = 0; i < j["events"].size(); ++i) {
      const json& ej = j["events"][i];
      std::string at = Reader::Index(ep, i);
      if (!r.Object(ej, at, {"time", "handler", "component", "arg"})) return false;
      AnimationClip::Event ev;
      if (!ej.contains("time") || !ej.contains("handler")) return r.Fail(at, "an event needs \"time\" and \"handler\"");
      if (!r.Number(ej["time"], Reader::Join(at, "time"), ev.time)) return false;
      if (ev.time < 0) return r.Fail(Reader::Join(at, "time"), "a time is not negative");
      if (!r.String(ej["handler"], Reader::Join(at, "handler"), ev.handler)) return false;
      if (ev.handler.empty()) return r.Fail(Reader::Join(at, "handler"), "empty handler name");
      if (ej.contains("component") && !r.String(ej["component"], Reader::Join(at, "component"), ev.component))
        return false;
      if (ej.contains("arg") && !r.Integer(ej["arg"], Reader::Join(at, "arg"), ev.arg)) return false;
      last = std::max(last, ev.time);
      clip.events.push_back(std::move(ev));
    }
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
  }
  clip.length = last;
  if (j.contains("length")) {
    std::string lp = Reader::Join(place, "length");
    if (!r.Number(j["length"], lp, clip.length)) return false;
    if (clip.length <= 0) return r.Fail(lp, "expected more than 0 seconds");
    if (clip.length < last) return r.Fail(lp, "shorter than its last key or event (" + std::to_string(last) + " s)");
  }
  return true;
}

std::shared_ptr<AnimationClip> ParseClip(std::string_view text, const std::string& file, std::string name,
                                         std::string* error) {
  Reader r(file);
  json j;
  auto clip = std::make_shared<AnimationClip>();
  clip->name = std::move(name);
  if (r.Parse(text, j) && ReadClip(r, j, "", *clip)) return clip;
  if (error) *error = r.error();
  return nullptr;
}

constexpr std::string_view kParamTypes[] = {"trigger", "bool", "int", "float"};
constexpr std::string_view kOps[] = {"trigger", "is", "equals", "notEquals", "greater", "less"};

bool ReadCondition(Reader& r, const json& j, const std::string& at, const AnimatorController& c,
                   AnimatorController::Condition& out) {
  if (!r.Object(j, at, {"parameter", "op", "value"})) return false;
  std::string name, op;
  if (!j.contains("parameter") || !j.contains("op")) return r.Fail(at, "a condition needs \"parameter\" and \"op\"");
  if (!r.String(j["parameter"], Reader::Join(at, "parameter"), name)) return false;
  out.parameter = c.FindParameter(name);
  if (out.parameter < 0) return r.Fail(Reader::Join(at, "parameter"), "no parameter " + Quoted(name));
  if (!r.String(j["op"], Reader::Join(at, "op"), op)) return false;
  auto oi = std::find(std::begin(kOps), std::end(kOps), op);
  if (oi == std::end(kOps))
    return r.Fail(Reader::Join(at, "op"), "unknown op " + Quoted(op) + " (trigger, is, equals, notEquals, greater, less)");
  out.op = static_cast<Op>(oi - std::begin(kOps));
  ParamType type = c.parameters[out.parameter].type;
  std::string vp = Reader::Join(at, "value");
  bool fits = out.op == Op::Trigger ? type == ParamType::Trigger
              : out.op == Op::BoolIs ? type == ParamType::Bool
                                     : type == ParamType::Int || type == ParamType::Float;
  if (!fits)
    return r.Fail(Reader::Join(at, "op"), Quoted(op) + " does not apply to the " +
                                              std::string(kParamTypes[static_cast<int>(type)]) + " parameter " +
                                              Quoted(name));
  if (out.op == Op::Trigger) {
    if (j.contains("value")) return r.Fail(vp, "a trigger condition has no value");
    return true;
  }
  if (!j.contains("value")) return r.Fail(at, "a condition needs a \"value\"");
  if (out.op == Op::BoolIs) {
    bool b = false;
    if (!r.Bool(j["value"], vp, b)) return false;
    out.value = b ? 1 : 0;
    return true;
  }
  if (type == ParamType::Int) {
    int v = 0;
    if (!r.Integer(j["value"], vp, v)) return false;
    out.value = static_cast<float>(v);
    return true;
  }
  return r.Number(j["value"], vp, out.value);
}

bool ReadController(Reader& r, const json& j, AnimatorController& c) {
  if (!r.Object(j, "", {"parameters", "states", "defaultState", "transitions"})) return false;
  if (j.contains("parameters")) {
    if (!r.Array(j["parameters"], "parameters")) return false;
    for (size_t i = 0; i < j["parameters"].size(); ++i) {
      const json& pj = j["parameters"][i];
      std::string at = Reader::Index("parameters", i);
      if (!r.Object(pj, at, {"name", "type", "default"})) return false;
      AnimatorController::Parameter p;
      std::string type;
      if (!pj.contains("name") || !pj.contains("type")) return r.Fail(at, "a parameter needs \"name\" and \"type\"");
      if (!r.String(pj["name"], Reader::Join(at, "name"), p.name)) return false;
      if (p.name.empty()) return r.Fail(Reader::Join(at, "name"), "empty name");
      if (c.FindParameter(p.name) >= 0) return r.Fail(Reader::Join(at, "name"), "a second parameter " + Quoted(p.name));
      if (!r.String(pj["type"], Reader::Join(at, "type"), type)) return false;
      auto ti = std::find(std::begin(kParamTypes), std::end(kParamTypes), type);
      if (ti == std::end(kParamTypes))
        return r.Fail(Reader::Join(at, "type"), "unknown parameter type " + Quoted(type) + " (trigger, bool, int, float)");
      p.type = static_cast<ParamType>(ti - std::begin(kParamTypes));
      if (pj.contains("default")) {
        std::string dp = Reader::Join(at, "default");
        if (p.type == ParamType::Trigger) return r.Fail(dp, "a trigger has no default");
        if (p.type == ParamType::Bool) {
          bool b = false;
          if (!r.Bool(pj["default"], dp, b)) return false;
          p.defaultValue = b ? 1 : 0;
        } else if (p.type == ParamType::Int) {
          int v = 0;
          if (!r.Integer(pj["default"], dp, v)) return false;
          p.defaultValue = static_cast<float>(v);
        } else if (!r.Number(pj["default"], dp, p.defaultValue)) {
          return false;
        }
      }
      c.parameters.push_back(std::move(p));
    }
  }
  if (!j.contains("states")) return r.Fail("", "a controller needs \"states\"");
  if (!r.Array(j["states"], "states")) return false;
  if (j["states"].empty()) return r.Fail("states", "a controller needs at least one state");
  for (size_t i = 0; i < j["states"].size(); ++i) {
    const json& sj = j["states"][i];
    std::string at = Reader::Index("states", i);
    if (!r.Object(sj, at, {"name", "clip", "loop", "speed"})) return false;
    AnimatorController::State s;
    if (!sj.contains("name") || !sj.contains("clip")) return r.Fail(at, "a state needs \"name\" and \"clip\"");
    if (!r.String(sj["name"], Reader::Join(at, "name"), s.name)) return false;
    if (s.name.empty() || s.name == "*") return r.Fail(Reader::Join(at, "name"), "expected a state name");
    if (c.FindState(s.name) >= 0) return r.Fail(Reader::Join(at, "name"), "a second state " + Quoted(s.name));
    std::string cp = Reader::Join(at, "clip");
    const json& cj = sj["clip"];
    if (cj.is_string()) {
      std::string clipName = cj.get<std::string>(), err;
      s.clip = LoadAnimationClip(clipName, &err);
      if (!s.clip) return r.Fail(cp, err);
    } else {
      auto clip = std::make_shared<AnimationClip>();
      clip->name = s.name;
      if (!ReadClip(r, cj, cp, *clip)) return false;
      s.clip = std::move(clip);
    }
    if (sj.contains("loop") && !r.Bool(sj["loop"], Reader::Join(at, "loop"), s.loop)) return false;
    if (sj.contains("speed")) {
      if (!r.Number(sj["speed"], Reader::Join(at, "speed"), s.speed)) return false;
      if (s.speed < 0) return r.Fail(Reader::Join(at, "speed"), "a speed is not negative");
    }
    c.states.push_back(std::move(s));
  }
  c.defaultState = 0;
  if (j.contains("defaultState")) {
    std::string d;
    if (!r.String(j["defaultState"], "defaultState", d)) return false;
    c.defaultState = c.FindState(d);
    if (c.defaultState < 0) return r.Fail("defaultState", "no state " + Quoted(d));
  }
  if (j.contains("transitions")) {
    if (!r.Array(j["transitions"], "transitions")) return false;
    for (size_t i = 0; i < j["transitions"].size(); ++i) {
      const json& tj = j["transitions"][i];
      std::string at = Reader::Index("transitions", i);
      if (!r.Object(tj, at, {"from", "to", "conditions", "onClipEnd", "blend"})) return false;
      AnimatorController::Transition t;
      std::string from = "*", to;
      if (tj.contains("from") && !r.String(tj["from"], Reader::Join(at, "from"), from)) return false;
      if (from != "*") {
        t.from = c.FindState(from);
        if (t.from < 0) return r.Fail(Reader::Join(at, "from"), "no state " + Quoted(from));
      }
      if (!tj.contains("to")) return r.Fail(at, "a transition needs \"to\"");
      if (!r.String(tj["to"], Reader::Join(at, "to"), to)) return false;
      t.to = c.FindState(to);
      if (t.to < 0) return r.Fail(Reader::Join(at, "to"), "no state " + Quoted(to));
      if (tj.contains("conditions")) {
        std::string cp = Reader::Join(at, "conditions");
        if (!r.Array(tj["conditions"], cp)) return false;
        for (size_t k = 0; k < tj["conditions"].size(); ++k) {
          AnimatorController::Condition cond;
          if (!ReadCondition(r, tj["conditions"][k], Reader::Index(cp, k), c, cond)) return false;
          t.conditions.push_back(cond);
        }
      }
      if (tj.contains("onClipEnd") && !r.Bool(tj["onClipEnd"], Reader::Join(at, "onClipEnd"), t.onClipEnd))
        return false;
      if (t.conditions.empty() && !t.onClipEnd)
        return r.Fail(at, "a transition needs conditions or \"onClipEnd\": true");
      if (tj.contains("blend")) {
        if (!r.Number(tj["blend"], Reader::Join(at, "blend"), t.blend)) return false;
        if (t.blend < 0) return r.Fail(Reader::Join(at, "blend"), "a time is not negative");
      }
      c.transitions.push_back(std::move(t));
    }
  }
  return true;
}

}  // namespace

void SetAnimationAssetDir(std::string dir) {
  Loaded().dir = std::move(dir);
  ForgetLoadedAnimations();
}

const std::string& AnimationAssetDir() {
  static std::string fallback;
  if (!Loaded().dir.empty()) return Loaded().dir;
  fallback = AssetDir() + "/animations";
  return fallback;
}

void ForgetLoadedAnimations() {
  Loaded().controllers.clear();
  Loaded().clips.clear();
}

std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text, std::string_view file,
                                                            std::string* error) {
  Reader r{std::string(file)};
  json j;
  auto c = std::make_shared<AnimatorController>();
  if (r.Parse(text, j) && ReadController(r, j, *c)) return c;
  if (error) *error = r.error();
  return nullptr;
}

namespace {

// Returns the cached file or reads, checks and keeps it; `parse(text, label)` builds it.
template <class T, class Parse>
std::shared_ptr<const T> LoadCached(std::map<std::string, std::shared_ptr<const T>, std::less<>>& cache,
                                    std::string_view name, const std::string& kind, const std::string& sub,
                                    std::string* error, Parse parse) {
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::string label = Label(sub, name), text;
  std::string fault;
  if (!SafeName(name))
    fault = "bad " + kind + " name " + Quoted(name) + " (letters, digits, '_' and '-')";
  else if (!ReadFile(AnimationAssetDir() + "/" + sub + std::string(name) + ".json", text))
    fault = label + ": no such " + kind + " file";
  if (!fault.empty()) {
    if (error) *error = fault;
    return nullptr;
  }
  std::shared_ptr<const T> loaded = parse(text, label);
  if (loaded) cache.emplace(std::string(name), loaded);
  return loaded;
}

// Every sprite a clip of the game's files shows exists (a misspelt frame would draw nothing).
bool SpritesExist(const AnimationClip& clip, const std::string& where, std::string* error) {
  std::string why;
  for (const AnimationTrack& track : clip.tracks)
    for (const AnimationTrack::Key& k : track.keys)
      if (!AssetExists(AssetKind::Sprite, k.sprite, why)) {
        if (error) *error = where + ": " + why;
        return false;
      }
  return true;
}

}  // namespace

std::shared_ptr<const AnimationClip> LoadAnimationClip(std::string_view name, std::string* error) {
  return LoadCached(Loaded().clips, name, "clip", "clips/", error, [&](std::string_view text, const std::string& label) {
    std::shared_ptr<const AnimationClip> clip(ParseClip(text, label, std::string(name), error));
    return clip && SpritesExist(*clip, label, error) ? clip : nullptr;
  });
}

std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view name, std::string* error) {
  return LoadCached(Loaded().controllers, name, "controller", "", error,
                    [&](std::string_view text, const std::string& label) -> std::shared_ptr<const AnimatorController> {
                      auto c = ParseAnimatorController(text, label, error);
                      if (!c) return nullptr;
                      for (size_t i = 0; i < c->states.size(); ++i)
                        if (c->states[i].clip &&
                            !SpritesExist(*c->states[i].clip, label + ": states[" + std::to_string(i) + "].clip", error))
                          return nullptr;
                      c->name = std::string(name);
                      return c;
                    });
}

}  // namespace engine
