#include "platform/core/Json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

nlohmann::json FloatJson(float f) {
  if (!std::isfinite(f)) return nullptr;
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  return std::strtod(std::string(buf, res.ptr).c_str(), nullptr);
}

}  // namespace engine
