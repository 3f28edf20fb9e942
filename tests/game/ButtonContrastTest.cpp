#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/stage/textFunc.h"
#include "game/stores/store.h"
#include "game/stores/swimStore.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/GameFixture.h"

using engine::Color;

namespace {

// WCAG relative luminance and contrast ratio.
float Channel(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(const Color& c) { return 0.2126f * Channel(c.r) + 0.7152f * Channel(c.g) + 0.0722f * Channel(c.b); }
float Contrast(const Color& a, const Color& b) {
  float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The colours of a button sprite's face: the stops of its "face" gradient (empty when the
// sprite has none).
std::vector<Color> FaceColours(const std::string& sprite) {
  std::ifstream f(engine::AssetDir() + "/sprites/" + sprite + ".svg");
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string svg = ss.str();
  std::smatch m;
  std::vector<Color> out;
  if (!std::regex_search(svg, m, std::regex(R"(<linearGradient id="face"[\s\S]*?</linearGradient>)"))) return out;
  const std::string grad = m.str();
  std::regex stop(R"(stop-color="#([0-9a-fA-F]{6})\")");
  for (auto it = std::sregex_iterator(grad.begin(), grad.end(), stop); it != std::sregex_iterator(); ++it) {
    unsigned v = std::stoul((*it)[1].str(), nullptr, 16);
    out.push_back({((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1});
  }
  return out;
}

void Labels(engine::SceneObject& o, std::vector<engine::TextLabel*>& out) {
  for (engine::SceneObject* c : o.children()) {
    if (auto* l = c->GetComponent<engine::TextLabel>()) out.push_back(l);
    Labels(*c, out);
  }
}

struct ButtonContrast : GameFixture {
  // Every text on a button, against every colour the button can take (its own, the dimmed
  // look of a button that cannot be pressed, the tutorial's yellow on the buttons it marks),
  // over the lightest and darkest part of the sprite's face.
  void Check(const char* sceneName, int& checked) {
    t.engine.LoadScene(sceneName);
    for (auto& obj : t.scene().objects()) {
      auto* b = obj->GetComponent<engine::Button>();
      auto* img = obj->GetComponent<engine::Image>();
      if (!b || !img || img->sprite.empty()) continue;
      std::vector<engine::TextLabel*> labels;
      Labels(*obj, labels);
      const auto face = FaceColours(img->sprite);
      if (labels.empty() || face.empty()) continue;
      std::vector<Color> tints{img->color, img->color * b->disabledTint};
      const std::string name = obj->name();
      if (name == "upgradeButton" || name == "upgradeButton2" || name == "storeOpenButton")
        tints.push_back(game::textFunc::highlightYellow);
      if (name.rfind("storeButton", 0) == 0 || name.rfind("upgradeButton", 0) == 0) tints.push_back(game::store::kMaxGold);
      if (name.rfind("swimButton", 0) == 0) {
        tints.push_back(game::swimStore::videoOfferColor);
        if (name == "swimButton0") tints.push_back(game::textFunc::highlightYellow);
      }
      for (engine::TextLabel* l : labels)
        for (const Color& tint : tints)
          for (const Color& f : face) {
            // A translucent look (the dimmed one) shows the card behind it, as light as the face.
            const Color top = f * tint;
            const Color bg{top.r * tint.a + f.r * (1 - tint.a), top.g * tint.a + f.g * (1 - tint.a),
                           top.b * tint.a + f.b * (1 - tint.a), 1};
            EXPECT_GE(Contrast(l->color, bg), 4.5f)
                << sceneName << ": " << obj->Path() << " / " << l->object().name() << " on (" << bg.r << ", " << bg.g
                << ", " << bg.b << ")";
            ++checked;
          }
    }
  }
};

TEST_F(ButtonContrast, EveryButtonTextIsReadableOnItsButton) {
  int checked = 0;
  Check("main", checked);
  Check("intro", checked);
  // The buy buttons, the panels' buttons, the language buttons and more were looked at.
  EXPECT_GT(checked, 100);
}

}  // namespace
