#pragma once
#include <nlohmann/json.hpp>

namespace engine {

// JSON number for a float that prints as the float reads (0.965, not 0.9649999737739563);
// null for a value that is not finite.
nlohmann::json FloatJson(float f);

}  // namespace engine
