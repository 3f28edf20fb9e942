#pragma once
#include <gtest/gtest.h>

#include "game/scenes/GameScenes.h"
#include "game/state/GameState.h"
#include "platform/engine/StateRegistry.h"
#include "tests/support/TestEngine.h"

// A headless engine with the game's scenes registered and every class-level field at its
// start-up value. Texts come from a few known entries so assertions do not depend on the
// translations.
struct GameFixture : ::testing::Test {
  GameFixture() {
    game::ResetClassFields();
    game::RegisterGameScenes(t.engine);
    auto& loc = t.engine.locale;
    loc.SetEntry("en", "UI", "STRING_004", "[");
    loc.SetEntry("en", "UI", "STRING_005", "]");
    loc.SetEntry("en", "UI", "STRING_006", " ahead");
    loc.SetEntry("en", "UI", "STRING_007", "E8");
    loc.SetEntry("en", "UI", "STRING_008", "E4");
    loc.SetEntry("en", "UI", "STRING_009", "tutorial-9");
    loc.SetEntry("ko", "UI", "STRING_007", "\xEC\x96\xB5");  // 억
    loc.SetEntry("ko", "UI", "STRING_008", "\xEB\xA7\x8C");  // 만
  }
  ~GameFixture() override { game::ResetClassFields(); }
  void LoadMain() { t.engine.LoadScene("main"); }
  TestEngine t;
};
