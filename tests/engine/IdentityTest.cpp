// The game's identity comes from the app: the keys that tap the field, the store identifier
// and the data folder follow it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Button.h"
#include "tests/support/TestEngine.h"

using namespace engine;

namespace {

class TapCounter : public Component {
  ENGINE_COMPONENT(TapCounter)
 public:
  int taps = 0;
  void Tap(int) { ++taps; }
};
const Description TapCounter::description{kTypeName, {
    Bind("Tap", &TapCounter::Tap),
}};

TEST(IdentityTest, TapKeysStoreIdAndDataFolderFollowTheIdentity) {
  std::optional<std::string> xdg;
  if (const char* v = std::getenv("XDG_DATA_HOME")) xdg = v;
  setenv("XDG_DATA_HOME", "/data/xdg", 1);

  TestEngine t;  // this game's identity
  auto* field = t.scene().Create("field");
  auto* counter = field->AddComponent<TapCounter>();
  field->AddComponent<Button>()->onClick.push_back({field, "TapCounter", "Tap", 0});
  t.scene().primaryButton = field;
  auto press = [&](const char* key) {
    InputEvent down;
    down.type = InputEvent::Type::KeyDown;
    down.key = key;
    t.engine.Queue(down);
    t.engine.Step();
  };
  press("Space");
  press("Return");
  press("X");
  EXPECT_EQ(counter->taps, 2);
  EXPECT_EQ(Store().AppIdentifier(), EGGRACE_APP_ID);
  EXPECT_EQ(DefaultPrefsPath(), "/data/xdg/eggrace/prefs.sqlite3");

  t.engine.SetIdentity({"org.example.other", "other", "Other", {"X"}, ""});
  press("Space");
  press("X");
  EXPECT_EQ(counter->taps, 3);
  EXPECT_EQ(Store().AppIdentifier(), "org.example.other");
  EXPECT_EQ(DefaultPrefsPath(), "/data/xdg/other/prefs.sqlite3");

  if (xdg)
    setenv("XDG_DATA_HOME", xdg->c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
