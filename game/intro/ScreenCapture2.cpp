#include "game/intro/ScreenCapture2.h"

#include <filesystem>

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/NumberText.h"

namespace game {

void ScreenCapture2::OnFrame() {
  if (engine::Keys().GetKeyDown("W")) {
    std::string name = engine::IntText(idx) + ".png";
    std::string path = name;
    if (!folder.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      path = (std::filesystem::path(folder) / name).string();
    }
    if (engine::SaveScreenshot(path, 2)) engine::Log::Debug("screenshot: " + path);
  }
  idx += 1;  // counts frames, not pictures
}

const engine::Description ScreenCapture2::description{kTypeName, {
    engine::Field("folder", &ScreenCapture2::folder),
}};

}  // namespace game
