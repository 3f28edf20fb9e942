#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/FieldPtr.h"

namespace engine {

// Named fields of the game ("textFunc.currentScore") that scripts, tests and benchmarks read
// and set. Class-level fields register once; per-scene fields register with their component
// as owner and are dropped when it goes away.
class StateRegistry {
 public:
  using Field = FieldPtr;

  void Add(std::string name, Field field, const void* owner = nullptr);
  void RemoveOwner(const void* owner);
  bool Has(std::string_view name) const;
  // Sets a field from script text: a number, true/false, a text, or a comma-separated list.
  // Returns false with a reason for an unknown field or a value that does not fit the type.
  bool Set(std::string_view name, std::string_view value, std::string* error);
  nlohmann::json Get(std::string_view name) const;
  nlohmann::json Dump() const;  // every field, by name, sorted
  std::vector<std::string> Names() const;

 private:
  struct Entry {
    Field field;
    const void* owner;
  };
  std::map<std::string, Entry, std::less<>> fields_;
  std::map<const void*, int> owners_;  // owners with fields, so most removals are a lookup
};

// Process-wide registry (class-level fields live for the whole run).
StateRegistry& State();

}  // namespace engine
