// Every key of table UI that the game looks up is written in every language (a missing one
// would show its key to the player): the keys the code asks for, and the keys of every
// localized label in the scene and prefab files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/locale/Localization.h"

namespace {

namespace fs = std::filesystem;

void AddNumbered(std::set<std::string>& keys, const std::string& prefix, int from, int to) {
  for (int i = from; i <= to; ++i) keys.insert(prefix + std::to_string(i));
}

std::set<std::string> KeysTheCodeLooksUp() {
  std::set<std::string> keys;
  for (int i = 4; i <= 18; ++i) keys.insert((i < 10 ? "STRING_00" : "STRING_0") + std::to_string(i));
  AddNumbered(keys, "GetItem_", 1, 12);
  AddNumbered(keys, "storeName_", 0, 9);
  AddNumbered(keys, "storeInfo_", 0, 9);
  keys.insert({"GetStoreSubitleText", "ads", "adsNoVideo", "SwimSpeed"});
  AddNumbered(keys, "dicName_", 0, 14);
  AddNumbered(keys, "dicInfo_", 0, 14);
  AddNumbered(keys, "dicFullInfo_", 0, 14);
  keys.insert("GetDicButtonText");
  // The words and units around the numbers, and first place.
  keys.insert({"PointsFormat", "PriceFormat", "SpeedFormat", "RateFormat", "PlayTimeFormat", "FirstPlace",
               "StoreLevelFormat", "StoreLevelMax", "StoreMax", "SwimLevelFormat", "SwimLevelMax", "SwimMax",
               "DicNew", "SwimMultiplierFormat", "SwimSpeedFormat", "PercentFormat"});
  return keys;
}

void CollectLabelKeys(const nlohmann::json& j, std::set<std::string>& keys) {
  if (j.is_object()) {
    if (j.value("type", "") == "LocalizedText" && j.contains("key") && j["key"].is_string())
      keys.insert(j["key"].get<std::string>());
    for (const auto& [k, v] : j.items()) CollectLabelKeys(v, keys);
  } else if (j.is_array()) {
    for (const auto& v : j) CollectLabelKeys(v, keys);
  }
}

TEST(GameTextKeys, EveryKeyTheGameLooksUpIsInEveryLanguage) {
  engine::LogSink sink;
  sink.echoErrors = false;
  engine::Log::SetSink(&sink);
  engine::Localization loc;
  ASSERT_TRUE(loc.LoadTables(engine::AssetDir() + "/strings"));
  engine::Log::SetSink(nullptr);

  std::set<std::string> keys = KeysTheCodeLooksUp();
  const size_t fromCode = keys.size();
  for (const char* folder : {"scenes", "prefabs"})
    for (const auto& f : fs::directory_iterator(fs::path(engine::AssetDir()) / folder)) {
      std::ifstream in(f.path());
      CollectLabelKeys(nlohmann::json::parse(in, nullptr, false), keys);
    }
  EXPECT_GT(keys.size(), fromCode) << "no localized labels found in the scene files";
  for (const std::string& code : engine::Localization::Codes())
    for (const std::string& key : keys) EXPECT_TRUE(loc.Has(code, "UI", key)) << code << " lacks " << key;
}

}  // namespace
