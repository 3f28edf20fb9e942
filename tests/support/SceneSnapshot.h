#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/SoundPlayer.h"
#include "platform/engine/Scene.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

// What a scene is made of, written independently of how the scene was built: every object's
// path, flags, placement and the configuration of its engine components. Copies made at run
// time ("(Clone)") are counted, not listed.
namespace snapshot {

inline nlohmann::json J(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }
inline nlohmann::json J(const engine::Vec3& v) { return {v.x, v.y, v.z}; }
inline nlohmann::json J(const engine::Vec2& v) { return {v.x, v.y}; }
inline nlohmann::json J(const engine::Rect& r) { return {r.x, r.y, r.w, r.h}; }
inline std::string PathOf(const engine::SceneObject* o) { return o ? o->Path() : std::string("<null>"); }

inline nlohmann::json Component(const engine::Component& c) {
  nlohmann::json j;
  j["type"] = std::string(c.TypeName());
  j["enabled"] = c.enabled();
  if (auto* t = dynamic_cast<const engine::TextLabel*>(&c)) {
    j["text"] = t->text;
    j["color"] = J(t->color);
    j["font"] = t->font;
    j["bold"] = t->bold;
    j["fontSize"] = t->fontSize;
    j["halign"] = static_cast<int>(t->halign);
    j["valign"] = static_cast<int>(t->valign);
    j["wrap"] = t->wrap;
    j["minFontSize"] = t->minFontSize;
  } else if (auto* i = dynamic_cast<const engine::Image*>(&c)) {
    j["sprite"] = i->sprite;
    j["color"] = J(i->color);
    j["preserveAspect"] = i->preserveAspect;
    j["blocksRaycasts"] = i->blocksRaycasts;
  } else if (auto* b = dynamic_cast<const engine::Button*>(&c)) {
    j["interactable"] = b->interactable;
    j["disabledTint"] = J(b->disabledTint);
    j["pressedTint"] = J(b->pressedTint);
    j["clickSound"] = b->clickSound;
    for (auto& h : b->onClick) j["onClick"].push_back({PathOf(h.target), h.component, h.handler, h.arg});
  } else if (auto* s = dynamic_cast<const engine::Slider*>(&c)) {
    j["value"] = s->value;
    j["min"] = s->minValue;
    j["max"] = s->maxValue;
    j["backgroundColor"] = J(s->backgroundColor);
    j["fillColor"] = J(s->fillColor);
    j["backgroundSprite"] = s->backgroundSprite;
    j["fillSprite"] = s->fillSprite;
    j["padding"] = s->padding;
  } else if (auto* p = dynamic_cast<const engine::Panel*>(&c)) {
    j["modal"] = p->modal;
    j["dimColor"] = J(p->dimColor);
    j["backCloses"] = p->backCloses;
    j["stopsTime"] = p->stopsTime;
    for (auto& h : p->closeHandler) j["closeHandler"].push_back({PathOf(h.target), h.component, h.handler, h.arg});
  } else if (auto* sv = dynamic_cast<const engine::ScrollView*>(&c)) {
    j["content"] = PathOf(sv->content);
  } else if (auto* cv = dynamic_cast<const engine::Canvas*>(&c)) {
    j["sortingOrder"] = cv->sortingOrder;
    j["behindWorld"] = cv->behindWorld;
  } else if (auto* sd = dynamic_cast<const engine::SpriteDisplay*>(&c)) {
    j["sprite"] = sd->sprite;
    j["color"] = J(sd->color);
    j["sortingOrder"] = sd->sortingOrder;
    j["size"] = J(sd->size);
  } else if (auto* cam = dynamic_cast<const engine::Camera*>(&c)) {
    j["orthographicSize"] = cam->orthographicSize;
    j["background"] = J(cam->background);
  } else if (auto* col = dynamic_cast<const engine::Collider*>(&c)) {
    j["radius"] = col->radius;
    j["offset"] = J(col->offset);
  } else if (auto* sp = dynamic_cast<const engine::SoundPlayer*>(&c)) {
    j["clip"] = sp->clip;
    j["volume"] = sp->volume;
    j["loop"] = sp->loop;
    j["playOnStart"] = sp->playOnStart;
  } else if (auto* an = dynamic_cast<const engine::Animator*>(&c)) {
    j["speed"] = an->speed;
    j["controller"] = an->controllerName;
  }
  return j;
}

inline nlohmann::json Scene(const engine::Scene& s) {
  nlohmann::json objects = nlohmann::json::object();
  int clones = 0;
  for (auto& o : s.objects()) {
    const std::string path = o->Path();
    if (path.find("(Clone)") != std::string::npos) {
      ++clones;
      continue;
    }
    nlohmann::json j;
    j["active"] = o->activeSelf();
    j["tag"] = o->tag;
    j["rect"] = J(o->rect);
    j["position"] = J(o->localPosition);
    j["scale"] = J(o->localScale);
    j["rotation"] = o->localRotation;
    for (auto& c : o->components()) j["components"].push_back(Component(*c));
    std::string key = path;
    for (int k = 2; objects.contains(key); ++k) key = path + "#" + std::to_string(k);
    objects[key] = j;
  }
  return {{"objects", objects}, {"clones", clones}, {"primaryButton", PathOf(s.primaryButton)}};
}

// Compares `actual` with the golden file tests/golden/<name>.json; with EGGRACE_UPDATE_GOLDENS=1
// in the environment it writes the file instead.
inline ::testing::AssertionResult MatchesGolden(const nlohmann::json& actual, const std::string& name) {
  const std::string path = std::string(EGGRACE_SOURCE_DIR) + "/tests/golden/" + name + ".json";
  if (const char* u = std::getenv("EGGRACE_UPDATE_GOLDENS"); u && std::string(u) == "1") {
    std::ofstream(path) << actual.dump(1) << "\n";
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(path);
  if (!in) return ::testing::AssertionFailure() << "no golden file " << path;
  nlohmann::json expected = nlohmann::json::parse(in);
  if (expected == actual) return ::testing::AssertionSuccess();
  auto diff = nlohmann::json::diff(expected, actual);
  std::string d = diff.dump(1);
  if (d.size() > 6000) d = d.substr(0, 6000) + "...";
  return ::testing::AssertionFailure() << name << " differs from its golden file:\n" << d;
}

}  // namespace snapshot
