#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Component;
class SceneObject;

// A public operation of a component that buttons, animation events and scripts can call by
// name. Handlers that take no argument ignore it.
using Handler = std::function<void(Component&, int)>;

class HandlerTable {
 public:
  HandlerTable() = default;
  explicit HandlerTable(std::vector<std::pair<std::string, Handler>> entries) : entries_(std::move(entries)) {}
  const Handler* Find(std::string_view name) const {
    for (const auto& [n, h] : entries_)
      if (n == name) return &h;
    return nullptr;
  }
  const std::vector<std::pair<std::string, Handler>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, Handler>> entries_;
};

// What a button or an animation event calls: a handler of a component on an object.
struct HandlerRef {
  SceneObject* target = nullptr;
  std::string component;
  std::string handler;
  int arg = 0;
  // Calls the handler on the first component of that type on target. Logs an error and does
  // nothing when the target, component or handler is missing.
  bool Invoke() const;
};

}  // namespace engine
