#include "platform/engine/ComponentTypes.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, ComponentTypes::Factory, std::less<>>& Table() {
  static std::map<std::string, ComponentTypes::Factory, std::less<>> table;
  return table;
}
}  // namespace

void ComponentTypes::Register(std::string_view typeName, Factory make) {
  Table()[std::string(typeName)] = std::move(make);
}

std::unique_ptr<Component> ComponentTypes::Make(std::string_view typeName) {
  auto it = Table().find(typeName);
  return it == Table().end() ? nullptr : it->second();
}

bool ComponentTypes::Has(std::string_view typeName) { return Table().find(typeName) != Table().end(); }

std::vector<std::string> ComponentTypes::Names() {
  std::vector<std::string> out;
  for (const auto& [name, make] : Table()) out.push_back(name);
  return out;
}

}  // namespace engine
