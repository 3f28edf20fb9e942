#pragma once
#include <cmath>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/FieldPtr.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Handlers.h"

namespace engine {

class StateRegistry;

// A value one of the described fields holds (a class-level field's new-game value, the
// new-game value of a saved key).
using FieldValue = std::variant<int, float, double, bool, int64_t, std::string, std::vector<int>, Color>;

// How a saved key is kept in the preferences: an int, a float, a text, or a list of ints
// written as "1,0,2".
enum class SavedType { Int, Float, Text, IntList };

// A closed interval of numbers; open by default.
struct Bounds {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool whole = false;  // only whole numbers (a level that the game counts in steps)
  bool Contains(double v) const { return v >= min && v <= max && (!whole || v == std::floor(v)); }
  double Clamp(double v) const { return v < min ? min : v > max ? max : v; }
};

// What a saved key may hold: the values the game itself writes. Bounds left open accept
// anything of the type.
struct SavedKey {
  std::string key;
  SavedType type = SavedType::Int;
  // A number: the value; an int list: each entry, unless entryRange gives an entry's own.
  Bounds range;
  // An int list whose entries have bounds by place: those of entry `index`.
  Bounds (*entryRange)(size_t index) = nullptr;
  // An int list: how many entries.
  size_t minLength = 0;
  size_t maxLength = std::numeric_limits<size_t>::max();
  // A new game leaves it as it is (a collection kept across races).
  bool keptByNewGame = false;
  // What a new game writes: the field's start-up value, or the value stated for a key no
  // class-level field holds.
  FieldValue newGame;

  Bounds EntryRange(size_t index) const { return entryRange ? entryRange(index) : range; }
  bool ValidLength(size_t n) const { return n >= minLength && n <= maxLength; }
  // A list of the right length whose every entry is in its bounds.
  bool Valid(const std::vector<int>& list) const;
};

// One row of a component's description (see Description below). Made by the functions after
// the class; the chained calls add to the row they follow.
class DescriptionRow {
 public:
  enum class Kind {
    Field,       // a field of each component: set by scene files, inspected, or both
    ClassField,  // a class-level field: one copy for the run, reset to its start-up value
    Pref,        // a saved key that no field holds
    Handler,     // a public operation called by name
  };

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  // A Field: read from scene files; in the state registry while the component lives.
  bool fromFile() const { return fromFile_; }
  bool inspected() const { return inspected_; }
  // A ClassField: where it lives and its start-up value.
  FieldPtr classField() const { return classField_; }
  const FieldValue& newGame() const { return newGame_; }
  // A saved ClassField or a Pref: its key, type and valid values; null when not saved.
  const SavedKey* saved() const { return saved_ ? &*saved_ : nullptr; }
  // The description the row belongs to (set once the description is made).
  const std::string& owner() const { return *owner_; }

  // Chained: a scene-file field that the state registry shows too.
  DescriptionRow&& Inspected() &&;
  // Chained on a ClassField: saved under `key` (type from the field).
  DescriptionRow&& Saved(std::string key) &&;
  // Chained on a saved row: the valid values (numbers, or each entry of a list).
  DescriptionRow&& Range(double min, double max) &&;
  // A number saved as a float that the game only ever gives whole values.
  DescriptionRow&& Whole() &&;
  DescriptionRow&& Length(size_t min, size_t max = std::numeric_limits<size_t>::max()) &&;
  DescriptionRow&& EntryRange(Bounds (*range)(size_t index)) &&;
  DescriptionRow&& KeptByNewGame() &&;

  // Used by the functions that make rows.
  using Visit = std::function<void(Component&, FieldVisitor&, std::string_view name)>;
  using Address = std::function<FieldPtr(Component&)>;
  static DescriptionRow MakeField(std::string name, Visit visit, Address address, bool fromFile, bool inspected);
  static DescriptionRow MakeClassField(std::string name, FieldPtr field);
  static DescriptionRow MakePref(std::string key, SavedType type, FieldValue newGame);
  static DescriptionRow MakeHandler(std::string name, Handler handler);

 private:
  friend class Description;
  DescriptionRow() = default;
  SavedKey& Key(const char* what);

  Kind kind_ = Kind::Field;
  std::string name_;
  bool fromFile_ = false;
  bool inspected_ = false;
  Visit visit_;
  Address address_;
  FieldPtr classField_{};
  FieldValue newGame_{};
  std::optional<SavedKey> saved_;
  Handler handler_;
  const std::string* owner_ = nullptr;
};

// Everything the engine knows of one component type, listed once: its fields (by the names
// scene files use), which of them the state registry shows, its class-level fields with the
// preferences keys they are saved under and the values a saved key may hold, and its
// handlers. Scene loading, the state registry, saving and its checks, and the handler lookup
// all read this one table. Each component type defines one (ENGINE_COMPONENT declares it):
//
//   const engine::Description Health::description{kTypeName, {
//       engine::ClassField("maxHealth", &maxHealth),
//       engine::Field("fill1", &Health::fill1),
//       engine::Inspected("health", &Health::health),
//       engine::Bind("Hit", &Health::Hit),
//   }};
//
// Class-level fields take their start-up values from their initializers, read when the
// description is made (a static, after the fields' own definitions); every description is in
// All() while it exists.
class Description {
 public:
  Description(std::string_view typeName, std::initializer_list<DescriptionRow> rows);
  ~Description();
  Description(const Description&) = delete;
  Description& operator=(const Description&) = delete;

  const std::string& typeName() const { return typeName_; }
  const std::vector<DescriptionRow>& rows() const { return rows_; }
  const HandlerTable& handlers() const { return handlers_; }

  // The fields scene files set, in the table's order.
  void VisitFields(Component& c, FieldVisitor& v) const;
  // The inspected fields of `c`, as "Type.name" with `c` as owner.
  void Inspect(Component& c, StateRegistry& r) const;
  // The class-level fields back to their start-up values; into the registry as "Type.name".
  void ResetClassFields() const;
  void RegisterClassFields(StateRegistry& r) const;

  static const std::vector<const Description*>& All();
  static void ResetAll();
  static void RegisterAll(StateRegistry& r);
  // Every saved key of every description (class-level fields and keys no field holds).
  static std::vector<const DescriptionRow*> SavedRows();
  // The saved key `key`, or null.
  static const SavedKey* FindSaved(std::string_view key);
  // The row of a class-level field (a field that no description lists is a bug: aborts).
  static const DescriptionRow& ClassFieldRow(FieldPtr field);
  template <class T>
  static const T& NewGame(const T* field) {
    return std::get<T>(ClassFieldRow(FieldPtr(const_cast<T*>(field))).newGame());
  }
  // The preferences key a class-level field is saved under (aborts when it is not saved).
  template <class T>
  static const std::string& KeyOf(const T* field) {
    return SavedOf(FieldPtr(const_cast<T*>(field))).key;
  }
  static const SavedKey& SavedOf(FieldPtr field);

 private:
  std::string typeName_;
  std::vector<DescriptionRow> rows_;
  HandlerTable handlers_;
  bool inspects_ = false;
};

namespace detail {
template <class M>
struct IsRefList : std::false_type {};
template <class T>
struct IsRefList<std::vector<T*>> : std::true_type {};
template <class T, size_t N>
struct IsRefList<std::array<T*, N>> : std::true_type {};

template <class M>
FieldPtr AddressOf(M& m) {
  static_assert(std::is_constructible_v<FieldPtr, M*>, "the state registry holds no field of this type");
  return FieldPtr(&m);
}
}  // namespace detail

// A field of each component that scene files set. A pointer (an object, or a component by
// its type) and a list of pointers are references, written as paths.
template <class T, class M>
DescriptionRow Field(std::string name, M T::*member) {
  DescriptionRow::Address address;
  if constexpr (std::is_constructible_v<FieldPtr, M*>)
    address = [member](Component& c) { return FieldPtr(&(static_cast<T&>(c).*member)); };
  return DescriptionRow::MakeField(
      std::move(name),
      [member](Component& c, FieldVisitor& v, std::string_view n) {
        M& m = static_cast<T&>(c).*member;
        if constexpr (std::is_pointer_v<M> || detail::IsRefList<M>::value) v.Ref(n, m);
        else v.Field(n, m);
      },
      std::move(address), /*fromFile=*/true, /*inspected=*/false);
}

// A text field, or a list of texts, naming an asset (a sprite, an animator controller, a sound):
// a scene file that gives a name naming nothing is refused, as a wrong path is.
template <class T, class M>
DescriptionRow AssetField(std::string name, M T::*member, AssetKind kind) {
  static_assert(std::is_same_v<M, std::string> || std::is_same_v<M, std::vector<std::string>>,
                "an asset is named by a text or a list of texts");
  DescriptionRow::Address address;
  if constexpr (std::is_constructible_v<FieldPtr, M*>)
    address = [member](Component& c) { return FieldPtr(&(static_cast<T&>(c).*member)); };
  return DescriptionRow::MakeField(
      std::move(name),
      [member, kind](Component& c, FieldVisitor& v, std::string_view n) { v.Asset(n, static_cast<T&>(c).*member, kind); },
      std::move(address), /*fromFile=*/true, /*inspected=*/false);
}

// An enum field written in files by one of `names` (index = value).
template <class T, class E>
DescriptionRow Enum(std::string name, E T::*member, std::vector<std::string_view> names) {
  return DescriptionRow::MakeField(
      std::move(name),
      [member, names](Component& c, FieldVisitor& v, std::string_view n) {
        E& e = static_cast<T&>(c).*member;
        int i = static_cast<int>(e);
        v.Enum(n, i, names);
        e = static_cast<E>(i);
      },
      nullptr, /*fromFile=*/true, /*inspected=*/false);
}

// A field of each component that scripts and tests read and set while the component lives.
template <class T, class M>
DescriptionRow Inspected(std::string name, M T::*member) {
  return DescriptionRow::MakeField(
      std::move(name), nullptr,
      [member](Component& c) { return detail::AddressOf(static_cast<T&>(c).*member); },
      /*fromFile=*/false, /*inspected=*/true);
}

// A class-level field (a static member): one copy for the run.
template <class V>
DescriptionRow ClassField(std::string name, V* field) {
  return DescriptionRow::MakeClassField(std::move(name), detail::AddressOf(*field));
}

// A preferences key that no field holds, with what a new game writes.
inline DescriptionRow Pref(std::string key, SavedType type, FieldValue newGame) {
  return DescriptionRow::MakePref(std::move(key), type, std::move(newGame));
}

// A public operation, for buttons, animation events and scripts; one that takes no argument
// ignores it.
template <class T>
DescriptionRow Bind(std::string name, void (T::*fn)()) {
  return DescriptionRow::MakeHandler(std::move(name), [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); });
}
template <class T>
DescriptionRow Bind(std::string name, void (T::*fn)(int)) {
  return DescriptionRow::MakeHandler(std::move(name),
                                     [fn](Component& c, int arg) { (static_cast<T&>(c).*fn)(arg); });
}

}  // namespace engine
