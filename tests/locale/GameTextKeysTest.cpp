// Every key of table UI that the game looks up is written in every language (a missing one
// would show its key to the player).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/locale/Localization.h"

namespace {

std::vector<std::string> Numbered(const std::string& prefix, int from, int to) {
  std::vector<std::string> keys;
  for (int i = from; i <= to; ++i) keys.push_back(prefix + std::to_string(i));
  return keys;
}

std::vector<std::string> KeysTheGameLooksUp() {
  std::vector<std::string> keys;
  auto add = [&](std::vector<std::string> more) { keys.insert(keys.end(), more.begin(), more.end()); };
  for (int i = 4; i <= 18; ++i) keys.push_back((i < 10 ? "STRING_00" : "STRING_0") + std::to_string(i));
  add(Numbered("GetItem_", 1, 12));
  add(Numbered("dicName_", 0, 14));
  add(Numbered("dicInfo_", 0, 14));
  add(Numbered("dicFullInfo_", 0, 14));
  keys.push_back("GetDicButtonText");
  return keys;
}

TEST(GameTextKeys, EveryKeyTheGameLooksUpIsInEveryLanguage) {
  engine::LogSink sink;
  sink.echoErrors = false;
  engine::Log::SetSink(&sink);
  engine::Localization loc;
  ASSERT_TRUE(loc.LoadTables(engine::AssetDir() + "/strings"));
  engine::Log::SetSink(nullptr);
  for (const std::string& code : engine::Localization::Codes())
    for (const std::string& key : KeysTheGameLooksUp()) EXPECT_TRUE(loc.Has(code, "UI", key)) << code << " lacks " << key;
}

}  // namespace
