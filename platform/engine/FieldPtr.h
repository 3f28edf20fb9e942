#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

// A field of the game that scripts and tests can read and set by name: one of these types.
using FieldPtr = std::variant<int*, float*, double*, bool*, int64_t*, std::string*, std::vector<int>*, Color*>;

}  // namespace engine
