#pragma once
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/FieldPtr.h"

namespace engine {

class StateRegistry;

// The class-level fields of one class, listed once, right after them in the class (a static
// inline member). Their new-game values are their initializers: the list takes each field's
// value when it is constructed (at start-up, after the fields it lists) and Reset puts them
// back. Every list adds itself to All(), so the game resets and registers all of them in one
// call. A field may name the preferences key it is saved under.
class ClassFields {
 public:
  using Value = std::variant<int, float, double, bool, int64_t, std::string, std::vector<int>, Color>;
  // A saved field that a new game leaves as it is (a collection across races).
  static constexpr bool kKeptByNewGame = true;
  struct Field {
    Field(std::string name, FieldPtr field, std::string savedKey = {}, bool keptByNewGame = false)
        : name(std::move(name)), field(field), savedKey(std::move(savedKey)), keptByNewGame(keptByNewGame) {}
    std::string name;
    FieldPtr field;
    std::string savedKey;  // empty: not saved
    bool keptByNewGame;
    Value newGame{};
  };

  ClassFields(std::string owner, std::vector<Field> fields);
  ~ClassFields();
  ClassFields(const ClassFields&) = delete;
  ClassFields& operator=(const ClassFields&) = delete;

  void Reset() const;
  void Register(StateRegistry& r) const;  // as "Owner.name"
  const std::vector<Field>& fields() const { return fields_; }

  // The new-game value of one of the listed fields (a field that is not listed is a bug).
  template <class T>
  static const T& NewGame(const T* field) {
    return std::get<T>(Find(FieldPtr(const_cast<T*>(field))).newGame);
  }
  static const Field& Find(FieldPtr field);

  static void ResetAll();
  static void RegisterAll(StateRegistry& r);
  static const std::vector<const ClassFields*>& All();

 private:
  std::string owner_;
  std::vector<Field> fields_;
};

}  // namespace engine
