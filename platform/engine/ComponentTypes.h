#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

// Component types by name, so that scene files can name them. The engine registers its own
// types; the game registers its types once at start-up.
class ComponentTypes {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static void Register(std::string_view typeName, Factory make);
  template <class T>
  static void Register() {
    Register(T::kTypeName, [] { return std::make_unique<T>(); });
  }
  // nullptr for an unknown name.
  static std::unique_ptr<Component> Make(std::string_view typeName);
  static bool Has(std::string_view typeName);
  static std::vector<std::string> Names();
};

}  // namespace engine
