#include "platform/engine/StateRegistry.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/Json.h"
#include "platform/core/Utf8.h"

namespace engine {

StateRegistry& State() {
  static StateRegistry r;
  return r;
}

void StateRegistry::Add(std::string name, Field field, const void* owner) {
  auto it = fields_.find(name);
  if (it != fields_.end() && it->second.owner && --owners_[it->second.owner] == 0) owners_.erase(it->second.owner);
  fields_[std::move(name)] = Entry{field, owner};
  if (owner) ++owners_[owner];
}

void StateRegistry::RemoveOwner(const void* owner) {
  if (!owner || owners_.erase(owner) == 0) return;
  for (auto it = fields_.begin(); it != fields_.end();) {
    if (it->second.owner == owner)
      it = fields_.erase(it);
    else
      ++it;
  }
}

bool StateRegistry::Has(std::string_view name) const { return fields_.find(name) != fields_.end(); }

namespace {


std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

template <class T>
bool ParseInt(std::string_view s, T& out) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// A finite number that a float holds too: NaN, infinities and values past the float range
// would reach positions, sizes and indices computed from the field.
bool ParseDouble(std::string_view s, double& out) {
  std::string t(Trim(s));
  if (t.empty()) return false;
  char* end = nullptr;
  out = std::strtod(t.c_str(), &end);
  return end == t.c_str() + t.size() && std::isfinite(out) &&
         std::fabs(out) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool ParseBool(std::string_view s, bool& out) {
  s = Trim(s);
  if (s == "true" || s == "1") { out = true; return true; }
  if (s == "false" || s == "0") { out = false; return true; }
  return false;
}

}  // namespace

bool StateRegistry::Set(std::string_view name, std::string_view value, std::string* error) {
  auto it = fields_.find(name);
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (it == fields_.end()) return fail("unknown field " + Quote(name));
  std::string v(value);
  return std::visit(
      [&](auto* p) -> bool {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int64_t>) {
          T x{};
          if (!ParseInt(v, x)) return fail(Quote(v) + " is not an integer");
          *p = x;
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
          double x{};
          if (!ParseDouble(v, x)) return fail(Quote(v) + " is not a finite number");
          *p = static_cast<T>(x);
        } else if constexpr (std::is_same_v<T, bool>) {
          bool x{};
          if (!ParseBool(v, x)) return fail(Quote(v) + " is not true or false");
          *p = x;
        } else if constexpr (std::is_same_v<T, std::string>) {
          *p = v;
        } else if constexpr (std::is_same_v<T, std::vector<int>>) {
          std::vector<int> out;
          std::string_view rest = v;
          if (!Trim(rest).empty()) {
            while (true) {
              size_t comma = rest.find(',');
              int x{};
              if (!ParseInt(rest.substr(0, comma), x))
                return fail(Quote(v) + " is not a comma-separated list of integers");
              out.push_back(x);
              if (comma == std::string_view::npos) break;
              rest.remove_prefix(comma + 1);
            }
          }
          *p = std::move(out);
        } else if constexpr (std::is_same_v<T, Color>) {
          float c[4] = {1, 1, 1, 1};
          std::string_view rest = v;
          for (int i = 0; i < 4; ++i) {
            size_t comma = rest.find(',');
            double x{};
            if (!ParseDouble(rest.substr(0, comma), x)) return fail(Quote(v) + " is not r,g,b,a");
            c[i] = static_cast<float>(x);
            if (comma == std::string_view::npos) {
              if (i < 2) return fail(Quote(v) + " is not r,g,b,a");
              break;
            }
            rest.remove_prefix(comma + 1);
          }
          *p = Color{c[0], c[1], c[2], c[3]};
        }
        return true;
      },
      it->second.field);
}

nlohmann::json StateRegistry::Get(std::string_view name) const {
  auto it = fields_.find(name);
  if (it == fields_.end()) return nullptr;
  return std::visit(
      [](auto* p) -> nlohmann::json {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, float>) {
          return FloatJson(*p);
        } else if constexpr (std::is_same_v<T, Color>) {
          return nlohmann::json::array({FloatJson(p->r), FloatJson(p->g), FloatJson(p->b), FloatJson(p->a)});
        } else if constexpr (std::is_same_v<T, double>) {
          return std::isfinite(*p) ? nlohmann::json(*p) : nlohmann::json(nullptr);
        } else {
          return *p;
        }
      },
      it->second.field);
}

nlohmann::json StateRegistry::Dump() const {
  nlohmann::json out = nlohmann::json::object();
  for (auto& [name, e] : fields_) out[name] = Get(name);
  return out;
}

std::vector<std::string> StateRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [name, e] : fields_) out.push_back(name);
  return out;
}

}  // namespace engine
