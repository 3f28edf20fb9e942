#pragma once
// Shared pieces of the fuzz targets: a private scratch folder and a quiet headless engine.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"

namespace fuzz {

// A folder of this process's own, made once, for files a target writes; removed when the
// process exits (libFuzzer ends its runs through exit()).
inline const std::string& ScratchDir() {
  struct Folder {
    std::string path;
    Folder() : path((std::filesystem::temp_directory_path() / ("eggrace-fuzz-" + std::to_string(getpid()))).string()) {
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder dir;
  return dir.path;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A headless engine over the given preferences whose log lines stay in memory.
struct QuietEngine {
  explicit QuietEngine(std::unique_ptr<engine::Preferences> prefs)
      : engine(backend, std::move(prefs), 1234) {
    engine.log.echoErrors = false;
    engine.log.echoDebug = false;
  }
  engine::HeadlessBackend backend;
  engine::Engine engine;
};

}  // namespace fuzz
