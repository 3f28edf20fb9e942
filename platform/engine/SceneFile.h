#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace engine {

class Scene;
class SceneObject;

// A scene or prefab file that cannot be built: the message names the file, the node path and
// the field.
class SceneFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Builds scenes from JSON files (assets/scenes/<name>.json) and prefabs, reusable sub-trees
// (assets/prefabs/<name>.json). The format is described in README.md ("Scene files").
//
// Everything is checked while building: an unknown component, field or key, a value of the
// wrong type, a reference path that names no object (or more than one), a button call whose
// target lacks the component or handler, a name of a sprite, controller or sound that names
// nothing (FieldVisitor::Asset), a missing or circular include. The first fault
// stops the build with a SceneFileError; the scene is then incomplete and must not run.
class SceneFiles {
 public:
  // Folders of the files; by default under AssetDir().
  static std::string SceneDir();
  static std::string PrefabDir();
  // Tests point the prefab folder elsewhere ("" = back to the default).
  static void SetPrefabDir(std::string dir);

  // A colour that files may name instead of writing [r, g, b(, a)], so that a colour the code
  // uses too is written once. A name no one defined is refused like a wrong path.
  static void DefineColor(std::string name, Color color);

  // Builds the scene file `path` into an empty scene (before it starts).
  static void Build(Scene& scene, const std::string& path);
  // The same from text; `fileName` names the text in messages.
  static void BuildText(Scene& scene, const std::string& text, const std::string& fileName);

  // A copy of the prefab `name` made while the scene runs, under `parent` (a root object when
  // null). Like Scene::Copy it joins the scene at the end of the frame, its components are
  // created at once, and its root is named "<root>(Clone)". References inside the prefab
  // ("./...") point into the copy; others name objects of the scene.
  static SceneObject* CopyPrefab(Scene& scene, std::string_view name, SceneObject* parent = nullptr);
};

}  // namespace engine
