#include "platform/prefs/SaveTransfer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Json.h"
#include "platform/core/Utf8.h"
#include "platform/core/FloatChars.h"

namespace engine {

namespace {
constexpr size_t kMaxKeyBytes = 256;
constexpr size_t kMaxKeys = 10000;
}  // namespace

std::string SaveToJson(const PrefMap& values, const std::string& format) {
  nlohmann::json keys = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) {
      keys[key] = {{"int", *i}};
    } else if (const float* f = std::get_if<float>(&value)) {
      if (std::isfinite(*f))
        keys[key] = {{"float", FloatJson(*f)}};
      else
        keys[key] = {{"floatBits", BitCast<uint32_t>(*f)}};
    } else {
      keys[key] = {{"text", std::get<std::string>(value)}};
    }
  }
  nlohmann::json j = {{"format", format}, {"version", kSaveFileVersion}, {"keys", std::move(keys)}};
  // Stored texts may hold any bytes; the file is well-formed UTF-8 whatever they are.
  return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool SaveFromJson(const std::string& text, const std::string& format, PrefMap& out,
                  std::string& why) {
  if (text.size() > kMaxSaveFileBytes) {
    why = "it is larger than any save (" + std::to_string(text.size()) + " bytes)";
    return false;
  }
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) {
    why = "it is not a JSON file";
    return false;
  }
  if (!j.is_object() || !j.contains("format") || j["format"] != format) {
    why = "it is not a save of this game";
    return false;
  }
  if (!j.contains("version") || !j["version"].is_number_integer()) {
    why = "it has no version";
    return false;
  }
  if (j["version"] != kSaveFileVersion) {
    why = "it has version " + Excerpt(j["version"].dump()) + "; this game reads version " +
          std::to_string(kSaveFileVersion);
    return false;
  }
  if (!j.contains("keys") || !j["keys"].is_object()) {
    why = "it has no keys";
    return false;
  }
  // Nothing to bring over; replacing a save with it would only erase that save.
  if (j["keys"].empty()) {
    why = "it holds no saved game";
    return false;
  }
  if (j["keys"].size() > kMaxKeys) {
    why = "it has more keys than any save";
    return false;
  }
  PrefMap values;
  for (const auto& [key, entry] : j["keys"].items()) {
    const std::string bad = "the value of key " + Quote(key) + " is malformed";
    if (key.empty() || key.size() > kMaxKeyBytes) {
      why = "key " + Quote(key) + " is not a key of a save";
      return false;
    }
    if (!entry.is_object() || entry.size() != 1) {
      why = bad;
      return false;
    }
    const std::string type = entry.begin().key();
    const nlohmann::json& v = entry.begin().value();
    if (type == "int" && v.is_number_integer() && v >= std::numeric_limits<int32_t>::min() &&
        v <= std::numeric_limits<int32_t>::max()) {
      values[key] = v.get<int>();
    } else if (type == "float" && v.is_number()) {
      const double d = v.get<double>();
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        why = bad;
        return false;
      }
      values[key] = static_cast<float>(d);
    } else if (type == "floatBits" && v.is_number_unsigned() && v <= UINT32_MAX) {
      values[key] = BitCast<float>(v.get<uint32_t>());
    } else if (type == "text" && v.is_string()) {
      values[key] = v.get<std::string>();
    } else {
      why = bad;
      return false;
    }
  }
  out = std::move(values);
  return true;
}

}  // namespace engine
