// The layer check (cmake/CheckLayers.cmake, cmake/check-includes.sh, cmake/layers.txt) on a
// small project of its own: each case adds one file to a tree that builds cleanly, configures
// and builds it with the project's compiler and generator, and expects the build to stop naming
// the file and the header it reached, on the first build and again on the next (a link against
// the layers stops the configuration instead).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The parent folders come first because an ofstream does not create them. The temporary stream
// closes at the end of its statement, so the text is on disk before a later command reads it.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// A file that cannot be opened gives an empty string, so a search for a refusal in it finds
// nothing.
std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Single quotes keep the shell from splitting a path at spaces or expanding a `$` in it: /tmp/a b
// stays one argument. The text must hold no single quote itself, since that would end the quoting.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command with its output in `log`; returns its exit status.
int Shell(const std::string& command, const fs::path& log) {
  // The redirection empties the log first, so it holds the output of the latest command alone.
  // 2>&1 has to follow the file name for stderr, where CMake reports its errors, to reach the log
  // too.
  int status = std::system((command + " >" + Quoted(log.string()) + " 2>&1").c_str());
  // std::system returns a wait status that has to be unpacked. A shell ended by a signal has no
  // exit code and gives -1, which callers still see as a failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A tree with a file on each floor the cases use, every include in the allowed direction.
void WriteCleanTree(const fs::path& root) {
  // EGGRACE_SOURCE_DIR is a literal joined in at compile time, so the fixture runs the project's
  // own check script on foreign sources. The glob takes in an added .cpp without an edit here, but
  // no headers. extra.cmake is OPTIONAL because only the linking case writes it.
  Write(root / "CMakeLists.txt",
        "cmake_minimum_required(VERSION 3.25)\n"
        "project(layer_fixture LANGUAGES CXX)\n"
        "include(" EGGRACE_SOURCE_DIR "/cmake/CheckLayers.cmake)\n"
        "find_package(PkgConfig REQUIRED)\n"
        "pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)\n"
        "add_library(paths INTERFACE)\n"
        "target_include_directories(paths INTERFACE ${CMAKE_SOURCE_DIR})\n"
        "target_link_libraries(paths INTERFACE PkgConfig::SDL2)\n"
        "file(GLOB_RECURSE sources CONFIGURE_DEPENDS platform/*.cpp game/*.cpp)\n"
        "add_library(everything STATIC ${sources})\n"
        "target_link_libraries(everything PRIVATE paths)\n"
        "eggrace_check_layers(FOLDERS platform game USING paths BEFORE everything)\n"
        "include(extra.cmake OPTIONAL)\n");
  // The headers form a chain, Stage.h to Image.h to Scene.h to Log.h, which is why Scene.cpp can
  // call LogLines() while including Scene.h alone.
  Write(root / "platform/core/Log.h", "#pragma once\ninline int LogLines() { return 0; }\n");
  Write(root / "platform/engine/Scene.h", "#pragma once\n#include \"platform/core/Log.h\"\nstruct Scene {};\n");
  // No file of the clean tree includes this header. The declarations suffice, as the case that
  // reaches it never calls the function.
  Write(root / "platform/engine/CurrentEngine.h", "#pragma once\nstruct Engine;\nEngine* CurrentEngine();\n");
  Write(root / "platform/engine/Scene.cpp", "#include \"platform/engine/Scene.h\"\nint SceneCount() { return LogLines(); }\n");
  Write(root / "platform/ui/Image.h", "#pragma once\n#include \"platform/engine/Scene.h\"\nstruct Image {};\n");
  Write(root / "platform/ui/Image.cpp", "#include \"platform/ui/Image.h\"\nint ImageCount() { return 1; }\n");
  // The clean case passes with SDL.h included here, while the same include in game/Tap.cpp is
  // refused: the folder of the including file decides.
  Write(root / "platform/backend/sdl/SdlWindow.h",
        "#pragma once\n#include <SDL.h>\n#include \"platform/engine/Scene.h\"\nstruct SdlWindow { SDL_Window* w; };\n");
  Write(root / "game/Stage.h", "#pragma once\n#include \"platform/ui/Image.h\"\nstruct Stage { Image i; };\n");
  Write(root / "game/Stage.cpp", "#include \"game/Stage.h\"\nint StageCount() { return 2; }\n");
}

// One row of the table. `what` also becomes the test's name, so two rows must still differ once
// their punctuation is replaced by underscores.
struct Case {
  const char* what;
  // Relative to the root of the tree. Empty adds nothing, and an ending of .cmake marks a case
  // that is refused at configuration.
  const char* file;  // added to the clean tree
  const char* text;
  // Looked for directly after "layer check: ", so it has to be the beginning of the message; what
  // follows it is not compared.
  const char* refusal;  // "" : the build passes
};

// The angle-bracket, spaced and relative rows reach the same header by different spellings, and
// each refusal gives the resolved path: ../ui/Image.h seen from platform/engine is
// platform/ui/Image.h. The SDL row names an installed path, so it matches only where SDL2 has its
// headers there.
const Case kCases[] = {
    {"nothing added", "", "", ""},
    {"an angle-bracket include", "platform/engine/Angle.cpp", "#include <platform/ui/Image.h>\n",
     "platform/engine/Angle.cpp reaches platform/ui/Image.h"},
    {"a spaced include", "platform/engine/Spaced.cpp", "#  include \"platform/ui/Image.h\"\n",
     "platform/engine/Spaced.cpp reaches platform/ui/Image.h"},
    {"a relative include", "platform/engine/Relative.cpp", "#include \"../ui/Image.h\"\n",
     "platform/engine/Relative.cpp reaches platform/ui/Image.h"},
    {"the game included from platform", "platform/ui/Stage.cpp", "#include \"game/Stage.h\"\n",
     "platform/ui/Stage.cpp reaches game/Stage.h"},
    {"a new .hpp header that no file includes", "platform/engine/Widget.hpp",
     "#pragma once\n#include \"platform/ui/Image.h\"\n", "platform/engine/Widget.hpp reaches platform/ui/Image.h"},
    {"SDL included by the game", "game/Tap.cpp", "#include <SDL.h>\nint Taps() { return SDL_GetTicks() > 0; }\n",
     "game/Tap.cpp reaches /usr/include/SDL2/SDL.h (sdl)"},
    {"a backend header included by the game", "game/Window.cpp", "#include \"platform/backend/sdl/SdlWindow.h\"\n",
     "game/Window.cpp reaches platform/backend/sdl/SdlWindow.h"},
    {"the current engine reached by the game", "game/Current.cpp", "#include \"platform/engine/CurrentEngine.h\"\n",
     "game/Current.cpp reaches platform/engine/CurrentEngine.h: game may not use it"},
    {"a library linking one above it", "extra.cmake",
     "add_library(low STATIC platform/engine/Scene.cpp)\nadd_library(high STATIC platform/ui/Image.cpp)\n"
     "target_link_libraries(low PUBLIC high)\n",
     "low (platform/engine) links high (platform/ui)"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failing parameter is printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class LayerCheck : public ::testing::TestWithParam<Case> {};

TEST_P(LayerCheck, RefusesWhatReachesAFloorItMayNot) {
  const Case& c = GetParam();
  TempDir dir("eggrace-layers");
  // Build tree and log lie beside the sources, which keeps generated files out of the tree being
  // checked.
  const fs::path src = dir.path() / "src", bin = dir.path() / "build", log = dir.path() / "log";
  WriteCleanTree(src);
  // With an empty name the clean tree itself is built, which shows that the refusals in the other
  // rows come from the added file.
  if (*c.file) Write(src / c.file, c.text);

  // A fresh build tree would otherwise choose its own default compiler and generator.
  const int configured = Shell(Quoted(EGGRACE_CMAKE) + " -G " + Quoted(EGGRACE_GENERATOR) + " -DCMAKE_CXX_COMPILER=" +
                                   Quoted(EGGRACE_CXX) + " -S " + Quoted(src.string()) + " -B " + Quoted(bin.string()),
                               log);
  if (std::string(c.file).ends_with(".cmake")) {  // a link: refused when the project is read
    EXPECT_NE(configured, 0);
    EXPECT_NE(Read(log).find("layer check: " + std::string(c.refusal)), std::string::npos) << Read(log);
    // The configuration has failed as expected; going on would trip the assertion below, which
    // wants it to succeed.
    return;
  }
  // Without a configured tree each build would fail too, and a refusal case would take that
  // non-zero status for the right one.
  ASSERT_EQ(configured, 0) << Read(log);
  const std::string build = Quoted(EGGRACE_CMAKE) + " --build " + Quoted(bin.string());
  // The second build reuses the tree as the first one left it, so a refusal that was wrongly
  // recorded as done would show up here as a pass.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE("build " + std::to_string(attempt));
    const int status = Shell(build, log);
    const std::string out = Read(log);
    if (!*c.refusal) {
      EXPECT_EQ(status, 0) << out;
      // A zero status alone would let through a check that complains without stopping the build.
      EXPECT_EQ(out.find("layer check"), std::string::npos) << out;
    } else {
      EXPECT_NE(status, 0) << out;
      // A compile error also gives a non-zero status, so the message has to be there as well.
      EXPECT_NE(out.find("layer check: " + std::string(c.refusal)), std::string::npos) << out;
    }
  }
}

// Test names may hold only letters, digits and underscores, so "a new .hpp header" turns into
// a_new__hpp_header, with one underscore for the space and one for the dot.
INSTANTIATE_TEST_SUITE_P(Cases, LayerCheck, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  // The cast is needed because isalnum is undefined for the negative values a plain char can hold.
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

}  // namespace
