#pragma once
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

// What a backend reports between frames. Pointer coordinates are in canvas units.
struct InputEvent {
  enum class Type {
    PointerDown, PointerUp, PointerMove, Wheel, KeyDown, KeyUp,
    Background, Foreground, Quit
  };
  Type type = Type::PointerDown;
  float x = 0, y = 0;  // pointer position / wheel delta in y
  std::string key;     // key name: "W", "Space", "Return", "Escape", "F11", ...
  int pointerId = 0;
};

// Keyboard state for the current frame.
class Input {
 public:
  // True in the one frame in which the key went down.
  bool GetKeyDown(const std::string& key) const { return down_.count(key) != 0; }
  bool GetKey(const std::string& key) const { return held_.count(key) != 0; }

  void BeginFrame() { down_.clear(); }
  void Press(const std::string& key) { down_.insert(key); held_.insert(key); }
  void Release(const std::string& key) { held_.erase(key); }

 private:
  std::unordered_set<std::string> down_, held_;
};

// Facade over the current engine's input.
Input& Keys();

}  // namespace engine
