// The notice over every scene while saves fail: its reason, in the player's language, gone once
// a save succeeds again.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "tests/support/FaultyPrefsStorage.h"

namespace {

using engine::SaveProblem;

TEST(SaveNotice, SaysWhySavesFailUntilOneSucceeds) {
  // Member order matters: members are built in the order declared, and the engine's initializer
  // uses backend and data. Destruction runs in reverse, so the engine goes first.
  struct {
    engine::HeadlessBackend backend;
    std::shared_ptr<FaultyPrefsStorage::Values> data = std::make_shared<FaultyPrefsStorage::Values>();
    engine::Engine engine{backend, std::make_unique<engine::Preferences>(std::make_unique<FaultyPrefsStorage>(data))};
  } t;
  t.engine.log.echoErrors = false;
  t.engine.locale.LoadTables(engine::AssetDir() + "/strings");
  t.engine.RegisterScene("empty", [](engine::Scene&) {});
  t.engine.LoadScene("empty");
  // The cast holds because the engine was given a FaultyPrefsStorage above. The engine's
  // Preferences keeps ownership.
  auto& storage = static_cast<FaultyPrefsStorage&>(t.engine.prefs().storage());
  struct Case {
    SaveProblem problem;
    const char* locale;
    std::string text;
  } cases[] = {
      {SaveProblem::ReadOnly, "en", "Progress is not being saved: the save is read-only"},
      {SaveProblem::DiskFull, "en", "Progress is not being saved: the disk is full"},
      {SaveProblem::InUse, "en", "Progress is not being saved: the save is in use"},
      {SaveProblem::Other, "en", "Progress is not being saved: the save cannot be written"},
      {SaveProblem::DiskFull, "de", "Fortschritt wird nicht gespeichert: Speicher voll"},
      {SaveProblem::InUse, "ja", "進行状況が保存されていません：ほかのプログラムが使用中です"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    t.engine.locale.SetSelectedLocale(engine::LocaleId::FromCode(c.locale));
    t.engine.Step();
    // Each row has to start without a notice; the row before ended with a save that worked.
    EXPECT_EQ(t.engine.noticeText(), "");
    storage.failCommits = true;
    storage.failure = c.problem;
    // Save returns true without calling the storage when nothing is pending, so a change is needed
    // to make it fail. From the second row on the store already holds 5, so setting an equal value
    // has to count as a change too.
    t.engine.prefs().SetInt("myPoint", 5);
    EXPECT_FALSE(t.engine.prefs().Save());
    // The notice text is checked after a step, once the engine has had a frame to pick up the
    // result of the save.
    t.engine.Step();
    EXPECT_EQ(t.engine.noticeText(), c.text);
    // The next save moment retries; the notice stays while it fails, and goes when it works.
    EXPECT_FALSE(t.engine.prefs().Save());
    t.engine.Step();
    EXPECT_EQ(t.engine.noticeText(), c.text);
    storage.failCommits = false;
    EXPECT_TRUE(t.engine.prefs().Save());
    EXPECT_EQ(t.data->at("myPoint"), engine::PrefValue{5});
    t.engine.Step();
    EXPECT_EQ(t.engine.noticeText(), "");
  }
}

}  // namespace
