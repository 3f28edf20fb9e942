#pragma once
#include <string>
#include <string_view>

namespace engine {

// What a text in a scene file can name besides an object: a sprite (sprites/<name>.svg under
// AssetDir()), an animator controller (an animation data file, with the clips it names) or a
// sound (<name>.wav under SoundDir()). The scene loader checks every such name as it reads it.
enum class AssetKind { Sprite, Controller, Sound };

// Whether `name` names an asset of `kind`; false with the reason in `why`. The empty name is
// "none" and always passes. Sprites and sounds are looked up in their folders (read once);
// a folder with no such files at all (an unpacked build without its sounds) is reported once
// and lets every name pass. Controllers are checked by the check their layer installs
// (render, with the Animator type); without one every name passes.
bool AssetExists(AssetKind kind, std::string_view name, std::string& why);

using AssetCheck = bool (*)(std::string_view name, std::string& why);
void SetControllerCheck(AssetCheck check);

}  // namespace engine
