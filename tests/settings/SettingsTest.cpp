#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/settings/settingsPanel.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/SettingsFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "tests/support/GameFixture.h"

using engine::AppSettings;

namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path dir = fs::temp_directory_path() / ("eggrace-settings-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~TempDir() { fs::remove_all(dir); }
  std::string File() const { return (dir / "prefs.sqlite3.settings").string(); }
};

std::vector<std::string> Errors(const engine::LogSink& log) {
  std::vector<std::string> out;
  for (auto& l : log.Lines())
    if (l.level == engine::LogLevel::Error) out.push_back(l.text);
  return out;
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Read(const std::string& path) {
  std::stringstream ss;
  ss << std::ifstream(path, std::ios::binary).rdbuf();
  return ss.str();
}

TEST(SettingsFile, RoundTrip) {
  TempDir tmp;
  engine::LogSink log;
  engine::Log::SetSink(&log);
  for (AppSettings s : {AppSettings{}, AppSettings{0, 0, true}, AppSettings{0.3f, 0.7f, false}, AppSettings{1, 0.1f, true}}) {
    ASSERT_TRUE(engine::SaveSettings(tmp.File(), s));
    EXPECT_EQ(engine::LoadSettings(tmp.File()), s) << Read(tmp.File());
    EXPECT_FALSE(fs::exists(tmp.File() + ".tmp"));
  }
  // No file yet is the defaults, quietly.
  EXPECT_EQ(engine::LoadSettings((tmp.dir / "none").string()), AppSettings{});
  EXPECT_TRUE(Errors(log).empty());
  engine::Log::SetSink(nullptr);
}

// Whatever is in a damaged file, the player gets the defaults and the log one line.
TEST(SettingsFile, DamagedFileGivesTheDefaultsAndOneLogLine) {
  TempDir tmp;
  const std::string cases[] = {
      "musicVolume 1.5\n",                        // out of range
      "musicVolume -0.1\nsoundVolume 0.5\n",      // negative
      "soundVolume nan\n",                        // not a number a volume can be
      "soundVolume 0.5x\n",                       // trailing junk
      "muted yes\n",                              // not a bool
      "volume 0.5\n",                             // unknown name
      "musicVolume\n",                            // no value
      std::string("\x00\xff\xfe garbage", 12),    // bytes of something else
      "musicVolume 0.5\nsoundVolume 0.2\nmuted true\nextra\n",  // good lines, then a bad one
  };
  for (const auto& text : cases) {
    engine::LogSink log;
    log.echoErrors = false;
    engine::Log::SetSink(&log);
    Write(tmp.File(), text);
    EXPECT_EQ(engine::LoadSettings(tmp.File()), AppSettings{}) << text;
    auto errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u) << text;
    EXPECT_NE(errors[0].find(tmp.File()), std::string::npos) << errors[0];
    engine::Log::SetSink(nullptr);
  }
}

struct SettingsPanel : GameFixture {
  TempDir tmp;
  game::settingsPanel* sp = nullptr;
  void Start() {
    t.engine.SetSettingsFile(tmp.File());
    LoadMain();
    t.engine.Step();
    sp = t.scene().FindComponent<game::settingsPanel>();
    ASSERT_NE(sp, nullptr);
  }
  bool Press(const char* name) {
    auto* o = t.scene().Find(name, true);
    auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
    return b && b->Click();
  }
  float VolumeOf(const std::string& clip) {
    for (auto& [v, voice] : t.backend.audio().voices())
      if (voice.clip == clip) return voice.volume;
    return -1;
  }
};

// The gear opens the panel; every press changes what is heard at once (the music that plays,
// the next tap's sound) and is in the file, which a new launch reads back.
TEST_F(SettingsPanel, VolumesApplyToThePlayersAndPersist) {
  Start();
  const float music = VolumeOf("bgm_normal");
  ASSERT_GT(music, 0);
  ASSERT_TRUE(Press("settingsButton"));
  EXPECT_TRUE(t.scene().Find("settingsBox", true)->ActiveInHierarchy());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Press("musicDown"));
  EXPECT_FLOAT_EQ(VolumeOf("bgm_normal"), music * 0.7f);
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(Press("soundDown"));  // stops at 0
  ASSERT_TRUE(Press("soundUp"));
  ASSERT_TRUE(Press("soundUp"));
  t.engine.PlayOneShot("tap", 0.6f);
  EXPECT_FLOAT_EQ(VolumeOf("tap"), 0.6f * 0.2f);
  EXPECT_EQ(engine::LoadSettings(tmp.File()), (AppSettings{0.7f, 0.2f, false}));

  ASSERT_TRUE(Press("muteButton"));
  EXPECT_EQ(VolumeOf("bgm_normal"), 0);
  EXPECT_TRUE(t.scene().Find("muteCheck", true)->ActiveInHierarchy());
  EXPECT_TRUE(engine::LoadSettings(tmp.File()).muted);
  ASSERT_TRUE(Press("muteButton"));
  EXPECT_FLOAT_EQ(VolumeOf("bgm_normal"), music * 0.7f);
  ASSERT_TRUE(Press("settingsCloseButton"));
  EXPECT_FALSE(t.scene().Find("settingsBox", true)->ActiveInHierarchy());

  // The ending clears every preference; the settings are not among them.
  t.engine.prefs().DeleteAll();
  EXPECT_EQ(engine::LoadSettings(tmp.File()), (AppSettings{0.7f, 0.2f, false}));
}

// A new launch starts with the stored settings: the music starts at the stored volume.
TEST_F(SettingsPanel, ANewLaunchStartsWithTheStoredVolumes) {
  engine::SaveSettings(tmp.File(), AppSettings{0.5f, 1, false});
  Start();
  const float own = t.scene().Find("BGM_NORMAL")->GetComponent<engine::SoundPlayer>()->volume;
  EXPECT_FLOAT_EQ(VolumeOf("bgm_normal"), own * 0.5f);
  EXPECT_EQ(sp->musicSlider->value, 0.5f);
}

}  // namespace

namespace {
// The panel's language buttons choose the language as the intro's do, and mark the choice.
TEST_F(SettingsPanel, LanguageButtonsSelectTheLanguage) {
  t.engine.locale.LoadTables(engine::AssetDir() + "/strings");
  Start();
  ASSERT_TRUE(Press("settingsButton"));
  t.engine.Step();
  ASSERT_TRUE(Press("lang_ja"));
  EXPECT_EQ(t.engine.prefs().GetString("language"), "ja");
  ASSERT_TRUE(t.engine.locale.SelectedLocale().has_value());
  EXPECT_EQ(t.engine.locale.SelectedLocale()->code(), "ja");
  EXPECT_FALSE(t.scene().Find("lang_ja", true)->GetComponent<engine::Button>()->interactable);
  ASSERT_TRUE(Press("lang_en"));
  EXPECT_EQ(t.engine.prefs().GetString("language"), "en");
  EXPECT_TRUE(t.scene().Find("lang_ja", true)->GetComponent<engine::Button>()->interactable);
}
}  // namespace

namespace {
// Where the platform offers files (the browser), the panel has a row that saves to and loads
// from one; where it does not (the desktop, with its command-line options), the panel is the
// same as ever. In a right-to-left language the row mirrors like the others.
TEST_F(SettingsPanel, TheFileRowShowsOnlyWhereThePlatformOffersFiles) {
  t.engine.locale.LoadTables(engine::AssetDir() + "/strings");
  Start();
  EXPECT_EQ(t.scene().Find("fileRow", true), nullptr);
  const engine::Rect plainCard = t.scene().Find("settingsPanel", true)->rect;

  int saved = 0, loaded = 0;
  game::SaveFiles() = {[&] { ++saved; }, [&] { ++loaded; }};
  struct Reset {
    ~Reset() { game::SaveFiles() = {}; }
  } reset;
  Start();
  ASSERT_TRUE(Press("settingsButton"));
  t.engine.Step();
  const engine::SceneObject* card = t.scene().Find("settingsPanel", true);
  EXPECT_EQ(card->rect.h, plainCard.h + game::settingsPanel::kFileRowGrowth);
  EXPECT_EQ(card->rect.y + card->rect.h / 2, plainCard.y + plainCard.h / 2) << "the card stays centred";
  ASSERT_NE(t.scene().Find("fileRow", true), nullptr);
  ASSERT_TRUE(Press("saveFileButton"));
  EXPECT_EQ(std::pair(saved, loaded), std::pair(1, 0));
  ASSERT_TRUE(Press("loadFileButton"));
  EXPECT_EQ(std::pair(saved, loaded), std::pair(1, 1));

  const float saveX = t.scene().Find("saveFileButton", true)->rect.x;
  const float loadX = t.scene().Find("loadFileButton", true)->rect.x;
  EXPECT_LT(saveX, loadX);
  ASSERT_TRUE(Press("lang_ar"));
  t.engine.Step();
  EXPECT_EQ(t.scene().Find("saveFileButton", true)->rect.x, loadX) << "Save reads first, from the right";
  EXPECT_EQ(t.scene().Find("loadFileButton", true)->rect.x, saveX);
}
}  // namespace
