#include "game/intro/ScreenCapture2.h"

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"

namespace game {

namespace {
constexpr int kMaxTries = 1000;  // pictures within one second
}

std::string ScreenCapture2::FileName(std::time_t when, int n) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &local);
  std::string name = std::string("eggrace-") + stamp;
  if (n > 1) name += "-" + std::to_string(n);
  return name + ".png";
}

std::string ScreenCapture2::DefaultFolder() {
  return (std::filesystem::path(engine::DefaultPrefsPath()).parent_path() / "screenshots").string();
}

std::string ScreenCapture2::Capture() {
  const std::filesystem::path dir = folder.empty() ? DefaultFolder() : folder;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::time_t now = wallClock();
  for (int n = 1; n <= kMaxTries; ++n) {
    const std::string path = (dir / FileName(now, n)).string();
    switch (engine::SaveNewScreenshot(path, 2)) {
      case engine::Backend::NewFile::Written:
        engine::Log::Debug("screenshot: " + path);
        return path;
      case engine::Backend::NewFile::Taken:
        continue;  // an earlier picture (or anything else) has that name: the next one
      case engine::Backend::NewFile::Failed:
        return "";
    }
  }
  engine::Log::Error("screenshot: every name for this second in " + dir.string() + " is taken");
  return "";
}

void ScreenCapture2::OnFrame() {
  if (engine::Keys().GetKeyDown("W")) Capture();
}

const engine::Description ScreenCapture2::description{kTypeName, {
    engine::Field("folder", &ScreenCapture2::folder),
}};

}  // namespace game
