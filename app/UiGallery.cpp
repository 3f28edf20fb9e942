#include "app/UiGallery.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace {

using engine::Color;
using engine::HAlign;
using engine::Rect;
using engine::SceneObject;
using engine::VAlign;

const Color kInk{0.12f, 0.14f, 0.22f, 1};
const Color kWhite{1, 1, 1, 1};

// Counts clicks on the gallery's live button and shows the count.
class GalleryCounter : public engine::Component {
  ENGINE_COMPONENT(GalleryCounter)
 public:
  engine::TextLabel* label = nullptr;
  int clicks = 0;
  void Clicked() {
    ++clicks;
    if (label) label->text = "Clicks: " + std::to_string(clicks);
  }
  const engine::HandlerTable* Handlers() const override {
    static const engine::HandlerTable table{engine::Bind("Clicked", &GalleryCounter::Clicked)};
    return &table;
  }
};

SceneObject* Ui(engine::Scene& s, const std::string& name, SceneObject* parent, const Rect& r) {
  SceneObject* o = s.Create(name, parent);
  o->rect = r;
  return o;
}

engine::Image* AddImage(SceneObject* o, const std::string& sprite, const Color& c = {}) {
  auto* img = o->AddComponent<engine::Image>();
  img->sprite = sprite;
  img->color = c;
  return img;
}

engine::TextLabel* AddText(SceneObject* o, const std::string& text, float size, const Color& c,
                           HAlign h = HAlign::Left, VAlign v = VAlign::Middle) {
  auto* t = o->AddComponent<engine::TextLabel>();
  t->text = text;
  t->fontSize = size;
  t->color = c;
  t->halign = h;
  t->valign = v;
  return t;
}

// World: the camera sees 10 units top to bottom; the cells swim in the band under the title.
void BuildWorld(engine::Scene& s) {
  SceneObject* cam = s.Create("Main Camera");
  cam->localPosition = {0, 0, -10};
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->orthographicSize = 5;
  camera->background = {0.08f, 0.36f, 0.5f, 1};

  SceneObject* bg = s.Create("Background");
  auto* bgs = bg->AddComponent<engine::SpriteDisplay>();
  bgs->sprite = "bg_fluid";
  bgs->size = {10 * 1080.0f / 1920.0f, 10};
  bgs->sortingOrder = -100;

  // Created out of order on purpose: the sorting order, not creation, decides who is in front.
  struct Cell {
    const char* name;
    float x, y, scale, rotation;
    int order;
    Color color;
  } cells[] = {
      {"Competitor A", -0.9f, 3.1f, 1.0f, 0, 3, {1, 1, 1, 1}},
      {"Competitor B", -1.5f, 3.3f, 0.9f, 10, 1, {0.85f, 0.8f, 1, 0.75f}},
      {"Competitor C", 0.2f, 2.9f, 1.1f, -15, 4, {1, 0.9f, 0.9f, 1}},
      {"Competitor D", -0.3f, 3.5f, 0.7f, 0, 0, {1, 1, 1, 0.45f}},   // faded by depth
      {"Competitor E", 1.6f, 3.2f, -0.9f, 0, 2, {0.9f, 1, 0.95f, 1}},  // mirrored: swims left
  };
  for (const Cell& c : cells) {
    SceneObject* o = s.Create(c.name);
    o->localPosition = {c.x, c.y, 0};
    o->localScale = {c.scale, c.scale < 0 ? -c.scale : c.scale, 1};
    o->localRotation = c.rotation;
    auto* sd = o->AddComponent<engine::SpriteDisplay>();
    sd->sprite = "enemy_swim_0";
    sd->size = {1.25f, 100.0f / 240.0f * 1.25f};
    sd->sortingOrder = c.order;
    sd->color = c.color;
    o->AddComponent<engine::Animator>()->controllerName = "enemy_swim";
  }
  SceneObject* hero = s.Create("Hero");
  hero->localPosition = {0.6f, 3.0f, 0};
  auto* hs = hero->AddComponent<engine::SpriteDisplay>();
  hs->sprite = "hero_swim_0";
  hs->size = {1.25f, 100.0f / 240.0f * 1.25f};
  hs->sortingOrder = 10;
  hero->AddComponent<engine::Animator>()->controllerName = "hero_swim";

  SceneObject* egg = s.Create("Egg");
  egg->localPosition = {2.1f, 3.8f, 0};
  auto* es = egg->AddComponent<engine::SpriteDisplay>();
  es->sprite = "egg";
  es->size = {1.0f, 1.0f};
  es->sortingOrder = -1;
}

void BuildControls(engine::Scene& s, SceneObject* root, SceneObject* counterObj) {
  SceneObject* panel = Ui(s, "Controls", root, {20, 530, 1040, 230});
  AddImage(panel, "ui_plate");

  SceneObject* live = Ui(s, "Button Live", panel, {30, 45, 300, 105});
  AddImage(live, "ui_button", {1, 0.78f, 0.45f, 1});
  auto* b = live->AddComponent<engine::Button>();
  b->onClick.push_back({counterObj, "GalleryCounter", "Clicked", 0});
  b->clickSound = "button";
  AddText(Ui(s, "Label", live, {0, 0, 300, 95}), "Press me", 44, kInk, HAlign::Center)->bold = true;

  SceneObject* off = Ui(s, "Button Disabled", panel, {350, 45, 300, 105});
  AddImage(off, "ui_button", {0.6f, 0.85f, 1, 1});
  off->AddComponent<engine::Button>()->interactable = false;
  AddText(Ui(s, "Label", off, {0, 0, 300, 95}), "Disabled", 44, kInk, HAlign::Center)->bold = true;

  SceneObject* round = Ui(s, "Button Round", panel, {670, 35, 120, 120});
  AddImage(round, "ui_button_round", {1, 0.55f, 0.6f, 1});
  round->AddComponent<engine::Button>()->onClick.push_back({counterObj, "GalleryCounter", "Clicked", 0});
  AddImage(Ui(s, "Icon", round, {25, 22, 70, 70}), "icon_star", {1, 0.85f, 0.3f, 1})->preserveAspect = true;

  auto* count = AddText(Ui(s, "Click Count", panel, {810, 45, 220, 105}), "Clicks: 0", 40, kWhite, HAlign::Left);
  counterObj->GetComponent<GalleryCounter>()->label = count;

  SceneObject* gauge = Ui(s, "Slider Sprite", panel, {30, 170, 480, 40});
  auto* g = gauge->AddComponent<engine::Slider>();
  g->backgroundSprite = "ui_gauge_bg";
  g->fillSprite = "ui_gauge_fill";
  g->backgroundColor = kWhite;
  g->value = 0.65f;
  g->padding = 4;

  SceneObject* plain = Ui(s, "Slider Plain", panel, {540, 175, 470, 30});
  auto* p = plain->AddComponent<engine::Slider>();
  p->fillColor = {0.45f, 0.95f, 0.6f, 1};
  p->minValue = 10;
  p->maxValue = 50;
  p->value = 20;  // a quarter
}

void BuildTextDemos(engine::Scene& s, SceneObject* root) {
  SceneObject* box = Ui(s, "Text Demos", root, {20, 775, 1040, 330});
  AddImage(box, "", {0.98f, 0.96f, 0.9f, 1});
  const std::string lorem =
      "The cell swims on through warm water, past slower rivals, until the egg is close enough to touch.";
  struct Demo {
    const char* name;
    Rect r;
    HAlign h;
    VAlign v;
    bool wrap;
    float size, minSize;
    std::string text;
  } demos[] = {
      {"Wrap Left Top", {30, 160, 480, 160}, HAlign::Left, VAlign::Top, true, 30, 0, lorem},
      {"Wrap Centre Middle", {530, 160, 480, 160}, HAlign::Center, VAlign::Middle, true, 30, 0, lorem},
      {"Right Bottom", {30, 20, 480, 120}, HAlign::Right, VAlign::Bottom, false, 36, 0, "Right, bottom"},
      {"Shrink To Fit", {530, 20, 480, 120}, HAlign::Center, VAlign::Middle, false, 60, 16,
       "This line is far too long for its box and shrinks to fit"},
  };
  for (const Demo& d : demos) {
    SceneObject* o = Ui(s, d.name, box, d.r);
    AddImage(o, "", {0.2f, 0.3f, 0.5f, 0.12f});  // shows the label's box
    auto* t = AddText(o, d.text, d.size, kInk, d.h, d.v);
    t->wrap = d.wrap;
    t->minFontSize = d.minSize;
  }
}

void BuildLists(engine::Scene& s, SceneObject* root) {
  SceneObject* view = Ui(s, "Scroll View", root, {20, 1120, 560, 330});
  AddImage(view, "", {0, 0, 0, 0.25f});
  auto* sv = view->AddComponent<engine::ScrollView>();
  const int rows = 30;
  const float rowH = 110;
  SceneObject* content = Ui(s, "Content", view, {0, 0, 560, rows * rowH});
  sv->content = content;
  for (int i = 0; i < rows; ++i) {
    SceneObject* row = Ui(s, "Row " + std::to_string(i + 1), content, {10, i * rowH + 5, 540, rowH - 10});
    AddImage(row, "ui_row");
    AddText(Ui(s, "Label", row, {30, 0, 380, rowH - 10}), "Row " + std::to_string(i + 1) + " of 30", 38, kInk);
    AddImage(Ui(s, "Badge", row, {450, 15, 70, 70}), i % 3 == 0 ? "icon_buyable" : "heart")->preserveAspect = true;
  }

  SceneObject* icons = Ui(s, "Icons", root, {600, 1120, 460, 330});
  AddImage(icons, "", {0.1f, 0.12f, 0.2f, 0.55f});
  const char* names[] = {"icon_store", "icon_swim", "icon_pause", "icon_book", "icon_close", "icon_sound",
                         "icon_star", "fairy_0", "virus_0", "fever_badge", "balloon", "bg_mote"};
  for (int i = 0; i < 12; ++i) {
    float x = 15 + (i % 4) * 112, y = 15 + (i / 4) * 105;
    AddImage(Ui(s, names[i], icons, {x, y, 96, 96}), names[i])->preserveAspect = true;
  }
}

// One sentence per language, each in the font the game uses for it; the Arabic one has digits
// inside a right-to-left line.
void BuildLanguages(engine::Scene& s, SceneObject* root) {
  SceneObject* box = Ui(s, "Languages", root, {20, 1465, 1040, 440});
  AddImage(box, "", {1, 1, 1, 0.85f});
  struct Line {
    const char* code;
    const char* font;
    bool bold;
    const char* text;
  } lines[] = {
      {"ja", "ja", true, "卵まで泳ごう！ライバルは1300匹、残り12秒。"},
      {"ko", "ko", true, "알까지 헤엄쳐요! 라이벌 1300마리, 남은 시간 12초."},
      {"en", "zh_ch", false, "Swim to the egg! 1300 rivals, 12 seconds left."},
      {"zh", "zh", false, "游向卵子！1300个对手，还剩12秒。"},
      {"zh-TW", "zh", false, "游向卵子！1300個對手，還剩12秒。"},
      {"es", "zh_ch", false, "¡Nada hasta el óvulo! 1300 rivales, quedan 12 segundos."},
      {"ar", "ar", true, "اسبح نحو البويضة! 1300 منافس، بقي 12 ثانية."},
      {"fr", "zh_ch", false, "Nage jusqu'à l'ovule ! 1300 rivaux, encore 12 secondes."},
      {"de", "zh_ch", false, "Schwimm zur Eizelle! 1300 Rivalen, noch 12 Sekunden."},
      {"pt", "zh_ch", false, "Nade até o óvulo! 1300 rivais, faltam 12 segundos."},
      {"ru", "zh_ch", false, "Плыви к яйцеклетке! 1300 соперников, осталось 12 секунд."},
  };
  float y = 8;
  for (const Line& l : lines) {
    SceneObject* row = Ui(s, std::string("Lang ") + l.code, box, {16, y, 1008, 38});
    auto* t = AddText(row, l.text, 30, kInk);
    t->font = l.font;
    t->bold = l.bold;
    t->wrap = false;
    t->minFontSize = 18;
    y += 39;
  }
}

}  // namespace

void BuildUiGallery(engine::Scene& scene) {
  BuildWorld(scene);

  SceneObject* root = Ui(scene, "Canvas", nullptr, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  root->AddComponent<engine::Canvas>();
  SceneObject* counter = scene.Create("Gallery Counter");
  counter->AddComponent<GalleryCounter>();

  SceneObject* title = Ui(scene, "Title", root, {20, 20, 1040, 90});
  AddImage(title, "ui_plate");
  AddText(Ui(scene, "Text", title, {0, 0, 1040, 90}), "UI gallery", 56, kWhite, HAlign::Center)->bold = true;

  BuildControls(scene, root, counter);
  BuildTextDemos(scene, root);
  BuildLists(scene, root);
  BuildLanguages(scene, root);
}
