/*
 * Turns the float into its shortest text and parses that as a double, so 0.1f is stored as the
 * double 0.1.
 */
#include "platform/core/Json.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/core/FloatChars.h"

namespace engine {

nlohmann::json FloatJson(float f) {
  if (!std::isfinite(f)) return nullptr;
  char buf[32];
  char* end = ShortestFloatChars(buf, buf + sizeof buf, f);
  return std::strtod(std::string(buf, end ? end : buf).c_str(), nullptr);
}

}  // namespace engine
