#include "game/bot/BotReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace game::bot {

namespace {

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string XmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Writes through a temporary file, so a report is whole or absent.
bool WriteFile(const std::filesystem::path& path, const std::string& text, std::string& why) {
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(text.data(), static_cast<std::streamsize>(text.size())) || !f.flush()) {
      why = "cannot write " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    why = "cannot rename " + tmp.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// A power of ten for the chart's axis: 100 M, 10 k, 1.
std::string ShortCount(double v) {
  if (v >= 1e6) return Fixed(v / 1e6, 0) + " M";
  if (v >= 1e3) return Fixed(v / 1e3, 0) + " k";
  return Fixed(v, 0);
}

}  // namespace

std::string ClockText(double seconds) {
  const int64_t s = static_cast<int64_t>(std::floor(std::max(0.0, seconds)));
  char buf[48];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return buf;
}

std::string GroupedInt(int64_t v) {
  std::string digits = std::to_string(v < 0 ? -v : v);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return v < 0 ? "-" + out : out;
}

bool Report::Has(const std::string& id) const {
  return std::any_of(milestones.begin(), milestones.end(), [&](const Milestone& m) { return m.id == id; });
}

nlohmann::json Report::Json() const {
  nlohmann::json j;
  j["style"] = style;
  j["seed"] = seed;
  j["until"] = until;
  j["reachedUntil"] = reachedUntil;
  j["endReason"] = endReason;
  nlohmann::json ms = nlohmann::json::array();
  for (const auto& m : milestones)
    ms.push_back({{"id", m.id}, {"label", m.label}, {"frame", m.frame}, {"playSeconds", m.playSeconds},
                  {"gameSeconds", m.gameSeconds}, {"position", m.position}});
  j["milestones"] = ms;
  j["end"] = {{"frame", frames},        {"playSeconds", playSeconds}, {"gameSeconds", gameSeconds},
              {"position", position},   {"points", points},           {"taps", taps},
              {"virusTaps", virusTaps}, {"presses", presses},         {"virusesKilled", virusesKilled},
              {"deaths", deaths},       {"revivals", revivals},       {"restarts", restarts},
              {"storeLevels", storeLevels}, {"swimStates", swimStates}, {"scene", scene}};
  j["errors"] = errors;
  nlohmann::json pos = nlohmann::json::array();
  for (const auto& [t, p] : positions) pos.push_back({t, p});
  j["positions"] = pos;
  // Real time: differs from run to run.
  nlohmann::json wall = {{"seconds", wallSeconds}, {"framesPerSecond", framesPerSecond()}};
  nlohmann::json at = nlohmann::json::object();
  for (const auto& m : milestones) at[m.id] = m.wallSeconds;
  wall["milestones"] = at;
  j["wall"] = wall;
  return j;
}

std::string Report::Markdown() const {
  std::ostringstream md;
  md << "# Bot playthrough: " << style << ", seed " << seed << "\n\n";
  md << "Play time is frames / 60 (the time a player spends); game time is the game's clock, which "
        "stands still while a panel stops it.\n\n";
  md << "- End: " << endReason;
  if (!until.empty()) md << " (asked to stop at `" << until << "`: " << (reachedUntil ? "reached" : "NOT reached") << ")";
  md << "\n";
  md << "- Play time " << ClockText(playSeconds) << " (" << GroupedInt(frames) << " frames), game time "
     << ClockText(gameSeconds) << "\n";
  md << "- Race position at the end: " << GroupedInt(position) << ", points " << GroupedInt(points)
     << ", scene `" << scene << "`\n";
  md << "- Taps on the field " << GroupedInt(taps) << " ("
     << Fixed(playSeconds > 0 ? static_cast<double>(taps) / playSeconds : 0, 1) << " a second of play), taps on viruses "
     << GroupedInt(virusTaps) << ", button presses " << GroupedInt(presses) << "\n";
  md << "- Viruses killed " << virusesKilled << ", deaths " << deaths << ", revivals " << revivals << ", restarts "
     << restarts << "\n";
  md << "- Upgrade levels:";
  for (int l : storeLevels) md << ' ' << l;
  md << "\n";
  if (!swimStates.empty()) {
    md << "- Swim styles (0 hidden, 1 shown, 2-3 levels bought, 4 complete):";
    for (int s : swimStates) md << ' ' << s;
    md << "\n";
  }
  md << "- Headless speed: " << GroupedInt(static_cast<int64_t>(framesPerSecond())) << " frames per second ("
     << Fixed(wallSeconds, 1) << " s of wall time)\n";
  md << "- Errors in the log: " << errors.size() << "\n";
  for (const auto& e : errors) md << "  - `" << e << "`\n";
  md << "\n## Milestones\n\n";
  md << "| milestone | play time | frame | game time | position | wall s |\n";
  md << "|---|---:|---:|---:|---:|---:|\n";
  for (const auto& m : milestones)
    md << "| " << m.label << " | " << ClockText(m.playSeconds) << " | " << m.frame << " | " << ClockText(m.gameSeconds)
       << " | " << GroupedInt(m.position) << " | " << Fixed(m.wallSeconds, 2) << " |\n";
  if (milestones.empty()) md << "| (none) | | | | | |\n";
  md << "\n![race position over play time](position.svg)\n";
  return md.str();
}

std::string Report::Svg() const {
  const double W = 960, H = 540, left = 90, right = 30, top = 40, bottom = 60;
  const double pw = W - left - right, ph = H - top - bottom;
  double tMax = std::max(playSeconds, 1.0);
  for (const auto& [t, p] : positions) tMax = std::max(tMax, t);
  // The whole road on a log axis, from the start (about 400 M) down to first place, so the
  // distance still to go shows at a glance.
  const double dLo = 0, dHi = 9;
  auto X = [&](double t) { return left + pw * t / tMax; };
  auto Y = [&](double p) {
    double l = std::log10(std::max(p, 1.0));
    return top + ph * (dHi - l) / (dHi - dLo);
  };
  std::ostringstream s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << W << "\" height=\"" << H << "\" viewBox=\"0 0 " << W
    << ' ' << H << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  s << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  s << "<text x=\"" << left << "\" y=\"24\" font-size=\"15\" font-weight=\"bold\">Race position over play time ("
    << XmlEscape(style) << ", seed " << seed << ")</text>\n";
  // Grid: powers of ten across, about six time ticks along.
  for (double d = dLo; d <= dHi + 1e-9; d += 1) {
    const double y = Y(std::pow(10.0, d));
    s << "<line x1=\"" << left << "\" y1=\"" << Fixed(y, 1) << "\" x2=\"" << left + pw << "\" y2=\"" << Fixed(y, 1)
      << "\" stroke=\"#ddd\"/>\n";
    s << "<text x=\"" << left - 8 << "\" y=\"" << Fixed(y + 4, 1) << "\" text-anchor=\"end\">"
      << ShortCount(std::pow(10.0, d)) << "</text>\n";
  }
  static const double kSteps[] = {10, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
  double step = kSteps[0];
  for (double k : kSteps)
    if (tMax / k <= 8) {
      step = k;
      break;
    } else {
      step = k;
    }
  for (double t = 0; t <= tMax + 1e-9; t += step) {
    const double x = X(t);
    s << "<line x1=\"" << Fixed(x, 1) << "\" y1=\"" << top << "\" x2=\"" << Fixed(x, 1) << "\" y2=\"" << top + ph
      << "\" stroke=\"#eee\"/>\n";
    s << "<text x=\"" << Fixed(x, 1) << "\" y=\"" << top + ph + 18 << "\" text-anchor=\"middle\">" << ClockText(t)
      << "</text>\n";
  }
  s << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << pw << "\" height=\"" << ph
    << "\" fill=\"none\" stroke=\"#888\"/>\n";
  s << "<text x=\"" << left + pw / 2 << "\" y=\"" << H - 14 << "\" text-anchor=\"middle\">play time (h:mm:ss)</text>\n";
  s << "<text transform=\"translate(18," << top + ph / 2 << ") rotate(-90)\" text-anchor=\"middle\">race position (log scale)</text>\n";
  // Milestones: a dashed line and a dot on the race line each, labelled up the line from the
  // bottom. The race positions and the stages are always labelled (stepping aside from one
  // another); the rest where there is room. report.md lists them all.
  auto key = [](const Milestone& m) {
    return m.id.rfind("position-", 0) == 0 || m.id == "final-stage" || m.id == "credits" || m.id == "new-race" ||
           m.id == "first-fever" || m.id == "race-start";
  };
  std::vector<double> placed;
  auto free = [&](double lx) {
    return std::none_of(placed.begin(), placed.end(), [&](double p) { return std::fabs(p - lx) < 11; });
  };
  std::vector<std::pair<double, const Milestone*>> labels;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& m : milestones) {
      if (key(m) != (pass == 0)) continue;
      // Beside its line, or the nearest free place either side that stays on the chart.
      const double x0 = X(m.playSeconds) + 3;
      double lx = -1;
      for (int k = 0; k < (pass == 0 ? 60 : 1) && lx < 0; ++k) {
        const double c = x0 + 11.0 * ((k + 1) / 2) * (k % 2 == 1 ? 1 : -1);
        if (c >= left && c + 10 <= left + pw && free(c)) lx = c;
      }
      if (lx < 0) continue;
      placed.push_back(lx);
      labels.emplace_back(lx, &m);
    }
  for (const auto& m : milestones) {
    const double x = X(m.playSeconds);
    s << "<line x1=\"" << Fixed(x, 1) << "\" y1=\"" << top << "\" x2=\"" << Fixed(x, 1) << "\" y2=\"" << top + ph
      << "\" stroke=\"#e08020\" stroke-dasharray=\"4 3\" stroke-width=\"1\" opacity=\"0.6\"/>\n";
    if (m.position > 0)
      s << "<circle cx=\"" << Fixed(x, 1) << "\" cy=\"" << Fixed(Y(m.position), 1) << "\" r=\"3\" fill=\"#e08020\"/>\n";
  }
  for (const auto& [lx, m] : labels)
    s << "<text transform=\"translate(" << Fixed(lx + 8, 1) << "," << top + ph - 6
      << ") rotate(-90)\" fill=\"#b05000\" font-size=\"10\">" << XmlEscape(m->label) << "</text>\n";
  // The position line, thinned to about 1500 points; no race position (the opening, a count
  // gone below zero) breaks it.
  const size_t every = std::max<size_t>(1, positions.size() / 1500);
  bool open = false;
  for (size_t i = 0; i < positions.size(); ++i) {
    const bool last = i + 1 == positions.size();
    if (i % every != 0 && !last) continue;
    const auto& [t, p] = positions[i];
    if (p <= 0) {
      if (open) s << "\"/>\n";
      open = false;
      continue;
    }
    if (!open) s << "<polyline fill=\"none\" stroke=\"#1060d0\" stroke-width=\"2\" points=\"";
    else s << ' ';
    s << Fixed(X(t), 1) << ',' << Fixed(Y(p), 1);
    open = true;
  }
  if (open) s << "\"/>\n";
  s << "</svg>\n";
  return s.str();
}

bool Report::Write(const std::string& dir, std::string& why) const {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    why = "cannot make " + dir + ": " + ec.message();
    return false;
  }
  const std::filesystem::path d(dir);
  return WriteFile(d / "report.json", Json().dump(1) + "\n", why) && WriteFile(d / "report.md", Markdown(), why) &&
         WriteFile(d / "position.svg", Svg(), why);
}

}  // namespace game::bot
