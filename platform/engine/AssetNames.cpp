#include "platform/engine/AssetNames.h"

#include <filesystem>
#include <map>
#include <set>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace engine {

namespace {

AssetCheck& ControllerCheck() {
  static AssetCheck check = nullptr;
  return check;
}

// The names of the files ending in `ext` in `dir`, read once per folder.
const std::set<std::string, std::less<>>& FileNames(const std::string& dir, const std::string& ext) {
  static std::map<std::string, std::set<std::string, std::less<>>> folders;
  auto [it, added] = folders.try_emplace(dir + "\n" + ext);
  if (added) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      const std::string file = e.path().filename().string();
      if (file.size() > ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0)
        it->second.insert(file.substr(0, file.size() - ext.size()));
    }
    if (it->second.empty()) Log::Error("no " + ext + " files in " + dir + ": the names scene files give them go unchecked");
  }
  return it->second;
}

bool InFolder(const std::string& dir, const std::string& ext, const char* what, std::string_view name,
              std::string& why) {
  const auto& names = FileNames(dir, ext);
  if (names.empty() || names.count(name)) return true;
  const std::string folder = std::filesystem::path(dir).filename().string();
  why = std::string("no ") + what + " '" + std::string(name) + "' (" + folder + "/" + std::string(name) + ext + ")";
  return false;
}

}  // namespace

void SetControllerCheck(AssetCheck check) { ControllerCheck() = check; }

bool AssetExists(AssetKind kind, std::string_view name, std::string& why) {
  if (name.empty()) return true;
  switch (kind) {
    case AssetKind::Sprite: return InFolder(AssetDir() + "/sprites", ".svg", "sprite", name, why);
    case AssetKind::Sound: return InFolder(SoundDir(), SoundExtension(), "sound", name, why);
    case AssetKind::Controller: return !ControllerCheck() || ControllerCheck()(name, why);
  }
  return true;
}

}  // namespace engine
