#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Animator.h"

namespace engine {

// Animation data files (JSON):
//   assets/animations/<name>.json        an animator controller
//   assets/animations/clips/<name>.json  a clip that controllers name
// Each is checked when it loads: a fault gives nullptr and an error naming the file and the
// place in it ("animations/hero.json: transitions[1].to: no state \"run\"").
//
// Loaded files are kept by name; every animator using a name shares one controller.
std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view name, std::string* error);
std::shared_ptr<const AnimationClip> LoadAnimationClip(std::string_view name, std::string* error);

// Reads a controller from JSON text; `file` names it in errors. Clips named by its states are
// loaded with LoadAnimationClip.
std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text, std::string_view file,
                                                            std::string* error);

// The folder the files are read from (default: the asset folder's animations/). Setting it
// forgets what was loaded.
void SetAnimationAssetDir(std::string dir);
const std::string& AnimationAssetDir();
void ForgetLoadedAnimations();

}  // namespace engine
