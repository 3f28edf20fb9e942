#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AssetNames.h"
#include "platform/engine/Handlers.h"
#include "platform/core/Math.h"

namespace engine {

class Component;
class SceneObject;

// Walks the fields of a component that scene files set, by name. A component lists them in
// its description (Description.h); the scene loader is one visitor (it reads values from a
// file), and others can read them (an inspector, a dump). Names are the names used in files.
//
// References to other scene objects are written as paths in files and resolved once the whole
// scene is built; a component reference names an object and takes that object's component of
// the given type.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Field(std::string_view name, bool& v) = 0;
  virtual void Field(std::string_view name, int& v) = 0;
  virtual void Field(std::string_view name, float& v) = 0;
  virtual void Field(std::string_view name, std::string& v) = 0;
  virtual void Field(std::string_view name, Vec2& v) = 0;
  virtual void Field(std::string_view name, Vec3& v) = 0;
  virtual void Field(std::string_view name, Color& v) = 0;
  virtual void Field(std::string_view name, Rect& v) = 0;
  virtual void Field(std::string_view name, std::vector<std::string>& v) = 0;
  virtual void Field(std::string_view name, std::vector<int>& v) = 0;
  virtual void Field(std::string_view name, std::vector<float>& v) = 0;
  // A text, or a list of texts, naming an asset (AssetNames.h): the scene loader refuses a
  // name that names nothing; to any other visitor it is the text it is.
  virtual void Asset(std::string_view name, std::string& v, AssetKind kind) {
    (void)kind;
    Field(name, v);
  }
  virtual void Asset(std::string_view name, std::vector<std::string>& v, AssetKind kind) {
    (void)kind;
    Field(name, v);
  }
  // An enum stored as an int, written in files by one of `names` (index = value).
  virtual void Enum(std::string_view name, int& v, const std::vector<std::string_view>& names) = 0;
  // Calls to bound handlers (buttons, events): target object, component type, handler, arg.
  virtual void Field(std::string_view name, std::vector<HandlerRef>& v) = 0;

  // A reference to a scene object.
  virtual void Ref(std::string_view name, SceneObject*& v) = 0;
  virtual void Ref(std::string_view name, std::vector<SceneObject*>& v) = 0;
  // A reference to a component: `resolve` receives the named object (never null) and stores
  // its component of the wanted type, returning false when it has none.
  using Resolver = bool (*)(SceneObject& target, void* slot);
  virtual void ComponentRef(std::string_view name, void* slot, std::string_view typeName, Resolver resolve) = 0;
  virtual void ComponentRefList(std::string_view name, void* vectorSlot, std::string_view typeName,
                                bool (*append)(SceneObject& target, void* vectorSlot)) = 0;

  // Typed helpers over ComponentRef for a field `T* f` or `std::vector<T*> f` (T a component
  // type with kTypeName).
  template <class T>
  void Ref(std::string_view name, T*& v);
  template <class T>
  void Ref(std::string_view name, std::vector<T*>& v);
  // A fixed array of component references, filled in order; more paths than places fail.
  template <class T, size_t N>
  void Ref(std::string_view name, std::array<T*, N>& v);
};

}  // namespace engine

#include "platform/engine/SceneObject.h"

namespace engine {

template <class T>
void FieldVisitor::Ref(std::string_view name, T*& v) {
  ComponentRef(name, &v, T::kTypeName, [](SceneObject& target, void* slot) {
    T* c = target.GetComponent<T>();
    *static_cast<T**>(slot) = c;
    return c != nullptr;
  });
}

template <class T>
void FieldVisitor::Ref(std::string_view name, std::vector<T*>& v) {
  ComponentRefList(name, &v, T::kTypeName, [](SceneObject& target, void* slot) {
    T* c = target.GetComponent<T>();
    if (c) static_cast<std::vector<T*>*>(slot)->push_back(c);
    return c != nullptr;
  });
}

template <class T, size_t N>
void FieldVisitor::Ref(std::string_view name, std::array<T*, N>& v) {
  ComponentRefList(name, &v, T::kTypeName, [](SceneObject& target, void* slot) {
    T* c = target.GetComponent<T>();
    for (auto& p : *static_cast<std::array<T*, N>*>(slot))
      if (c && !p) return (p = c) != nullptr;
    return false;  // no such component, or more paths than places
  });
}

}  // namespace engine
