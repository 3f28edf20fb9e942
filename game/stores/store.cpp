#include "game/stores/store.h"

#include <algorithm>
#include <climits>

#include "game/actors/Health.h"
#include "game/stage/RaceText.h"
#include "game/stage/textFunc.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/NumberText.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasFit.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace game {

// Auto swim: the auto speed is the level itself.
const std::vector<std::array<int, 2>> store::autoClickValue = {
    {0, 100},       {1, 250},       {2, 430},       {3, 670},       {4, 960},
    {5, 1320},      {6, 1780},      {7, 2350},      {8, 3070},      {9, 3960},
    {10, 5070},     {11, 6470},     {12, 8210},     {13, 10390},    {14, 13110},
    {15, 16510},    {16, 20770},    {17, 26080},    {18, 32730},    {19, 41040},
    {20, 51420},    {21, 64400},    {22, 80630},    {23, 100910},   {24, 126270},
    {25, 157960},   {26, 197570},   {27, 247090},   {28, 308990},   {29, 386360},
};

const std::vector<std::array<float, 2>> store::feverBonusValue = {
    {5, 200},       {6, 450},       {7, 780},       {8, 1210},      {9, 1770},
    {10.5f, 2500},  {11, 3440},     {11.5f, 4670},  {12, 6270},     {12.5f, 8340},
    {13, 11040},    {13.5f, 14550}, {14, 19110},    {14.5f, 25040}, {15, 32750},
    {15.5f, 42770}, {16, 55790},    {16.5f, 72730}, {17, 94740},    {17.5f, 123360},
};

const std::vector<std::array<float, 2>> store::feverGoalValue = {
    {3, 300},       {4, 600},       {5, 900},       {5.5f, 1200},   {6, 1500},
    {6.5f, 2700},   {7, 3200},      {7.33f, 4100},  {7.66f, 5200},  {8, 6100},
    {8.33f, 8200},  {8.66f, 11100}, {9, 14200},     {9.2f, 18100},  {9.4f, 22200},
    {9.6f, 27100},  {9.7f, 32200},  {9.8f, 37100},  {9.9f, 42200},  {10, 52100},
};

const std::vector<std::array<int, 3>> store::healthValue = {
    {100, 2, 120},     {150, 5, 360},     {180, 10, 1200},   {210, 15, 2800},   {240, 20, 4800},
    {270, 30, 7400},   {300, 40, 11100},  {330, 50, 26300},  {360, 60, 31400},  {400, 70, 41300},
    {450, 80, 55100},  {500, 90, 70100},  {600, 95, 111300}, {700, 100, 215100}, {800, 110, 320100},
};

// (tailPowerValue is in TailPowerTable.cpp.)

namespace {

constexpr int kLines = 5;

int Rows(int line) {
  switch (line) {
    case 0: return static_cast<int>(store::autoClickValue.size());
    case 1: return static_cast<int>(store::feverBonusValue.size());
    case 2: return static_cast<int>(store::feverGoalValue.size());
    case 3: return static_cast<int>(store::tailPowerValue.size());
    default: return static_cast<int>(store::healthValue.size());
  }
}

int LastLevel(int line) { return Rows(line) - 1; }

// The level of a line as a table row. Scripts and old saves can hold anything, so the level is
// kept inside the table here rather than trusted; a missing entry is level 0.
int Level(int line) {
  const auto& s = store::storeStatue;
  int v = static_cast<size_t>(line) < s.size() ? s[static_cast<size_t>(line)] : 0;
  return std::clamp(v, 0, LastLevel(line));
}

// Lines 0 and 4 are priced in whole points; lines 1..3 keep their prices as floats.
bool IntPriced(int line) { return line == 0 || line == 4; }

int IntPrice(int line, int level) {
  return line == 0 ? store::autoClickValue[level][1] : store::healthValue[level][2];
}

float FloatPrice(int line, int level) {
  switch (line) {
    case 1: return store::feverBonusValue[level][1];
    case 2: return store::feverGoalValue[level][1];
    default: return store::tailPowerValue[level][1];
  }
}

std::string LinePriceText(int line, int level) {
  return IntPriced(line) ? PriceText(static_cast<float>(IntPrice(line, level))) : PriceText(FloatPrice(line, level));
}

bool Affordable(int line, int level) {
  if (IntPriced(line)) return textFunc::myPoint >= IntPrice(line, level);
  return FloatPrice(line, level) <= static_cast<float>(textFunc::myPoint);
}

void SetText(engine::TextLabel* label, const std::string& text) {
  if (label && label->text != text) label->text = text;
}

void Show(engine::SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

std::string store::GetItemInfo(int idx) const {
  return engine::Locale().GetLocalizedString("GetItem_" + engine::IntText(idx));
}

void store::ComposeTexts(const std::array<int, kLines>& s) {
  for (int k = 0; k < kLines; ++k) {
    const size_t i = static_cast<size_t>(k);
    if (s[i] < LastLevel(k)) {
      texts_.title[i] = FormatText("StoreLevelFormat", {GetItemInfo(k + 1), engine::IntText(s[i])});
      texts_.button[i] = LinePriceText(k, s[i]);
    } else {
      texts_.title[i] = FormatText("StoreLevelMax", {GetItemInfo(k + 1)});
      texts_.button[i] = engine::Locale().GetLocalizedString("StoreMax");
    }
  }
  texts_.subtitle[0] = GetItemInfo(6);
  texts_.subtitle[1] = GetItemInfo(7) + engine::DecimalText(feverBonusValue[s[1]][0]) + GetItemInfo(8);
  texts_.subtitle[2] = GetItemInfo(9) + engine::DecimalText(feverGoalValue[s[2]][0]) + GetItemInfo(10);
  texts_.subtitle[3] = GetItemInfo(11) + engine::DecimalText(tailPowerValue[s[3]][0]);
  texts_.subtitle[4] = GetItemInfo(12);
}

void store::UpdateText() {
  std::array<int, kLines> s;
  for (int k = 0; k < kLines; ++k) s[static_cast<size_t>(k)] = Level(k);
  engine::Localization& locale = engine::Locale();
  if (s != texts_.levels || &locale != texts_.locale || locale.generation() != texts_.generation) {
    ComposeTexts(s);
    texts_.levels = s;
    texts_.locale = &locale;
    texts_.generation = locale.generation();
  }
  for (size_t i = 0; i < kLines; ++i) {
    SetText(storeTitleText[i], texts_.title[i]);
    SetText(storeButtonText[i], texts_.button[i]);
  }
  for (size_t i = 0; i < kLines; ++i) SetText(storeSubitleText[i], texts_.subtitle[i]);
  SetText(pointText, PointsText(textFunc::myPoint));

  // The levels become the shared race state.
  Health::maxHealth = healthValue[s[4]][0];
  Health::healPoint = healthValue[s[4]][1];
  textFunc::autoSpeed = static_cast<float>(autoClickValue[s[0]][0]);
  textFunc::feverBonus = feverBonusValue[s[1]][0];
  textFunc::feverDuration = feverGoalValue[s[2]][0];
  textFunc::tailPowerBonus = tailPowerValue[s[3]][0];
  textFunc::swimAvailabe = s[4];
  // Every level bought makes the next fever take longer to fill. Levels are table rows, so the
  // sum stays far inside 32 bits.
  const int sum = 5 * s[0] + 3 * s[1] + 8 * s[2] + 3 * s[3] + s[4];
  const int goal = (4 * sum / 10) * 100 + 100;
  textFunc::feverGoal = engine::RoundToInt(static_cast<float>(goal));
}

void store::Buyable() {
  buyable = false;
  for (int k = 0; k < kLines; ++k) {
    engine::Button* b = storeButton[static_cast<size_t>(k)];
    if (!b) continue;
    const int s = Level(k);
    b->interactable = s < LastLevel(k) && Affordable(k, s);
    ShowCompleted(k, s >= LastLevel(k));
  }
  for (engine::Button* b : storeButton)
    if (b && b->interactable) buyable = true;
}

void store::ShowCompleted(int line, bool done) {
  Look& look = looks_[static_cast<size_t>(line)];
  engine::Button* b = storeButton[static_cast<size_t>(line)];
  engine::Image* img = b ? b->image() : nullptr;
  if (!img || look.done == done) return;
  look.done = done;
  if (done) {
    look.color = img->color;
    look.dimmed = b->disabledTint;
    look.deniedSound = b->deniedSound;
    img->color = kMaxGold;
    b->disabledTint = {1, 1, 1, 1};
    b->deniedSound.clear();  // nothing was refused: the line is complete
  } else {
    img->color = look.color;
    b->disabledTint = look.dimmed;
    b->deniedSound = look.deniedSound;
  }
}

void store::BuyButtonCliced(int i) {
  if (i < 0 || i >= kLines) {
    UpdateText();
    return;
  }
  // A short list (set by a script) gets the missing lines at level 0 before one is bought.
  if (storeStatue.size() < static_cast<size_t>(kLines)) storeStatue.resize(kLines, 0);
  const int s = Level(i);
  if (s < LastLevel(i)) {
    bool bought = false;
    if (IntPriced(i)) {
      const int p = IntPrice(i, s);
      if (textFunc::myPoint >= p) {
        textFunc::myPoint -= p;
        bought = true;
      }
    } else {
      const float p = FloatPrice(i, s);
      if (p <= static_cast<float>(textFunc::myPoint)) {
        textFunc::myPoint -= engine::RoundToInt(p);
        bought = true;
      }
    }
    if (bought) {
      engine::PlayOneShot("buy", 0.8f);
      flash_[static_cast<size_t>(i)] = kFlashFrames;
      storeStatue[static_cast<size_t>(i)] = s + 1;
      UpdateText();
      Buyable();
    }
  }
  UpdateText();
}

void store::OpenStore() {
  Show(navigator, false);
  Show(storeBox, true);
  Show(buttonOption, false);
  UpdateText();
  Buyable();
}

void store::CloseStore() {
  Show(navigator, true);
  Show(storeBox, false);
  Show(swimStoreBox, false);
  Show(buttonOption, true);
}

void store::OnFirstFrame() {
  UpdateText();
  Buyable();
  CloseStore();
}

void store::FlashRows() {
  for (size_t k = 0; k < flash_.size(); ++k) {
    if (flash_[k] <= 0 || !storeButton[k] || !storeButton[k]->object().parent()) continue;
    auto* row = storeButton[k]->object().parent()->GetComponent<engine::Image>();
    if (!row) continue;
    if (flash_[k] == kFlashFrames) rowColor_[k] = row->color;
    --flash_[k];
    // From a warm light back to the row's own colour.
    const float t = static_cast<float>(flash_[k]) / kFlashFrames;
    const engine::Color lit{1, 0.93f, 0.55f, 1};
    const engine::Color& c = rowColor_[k];
    row->color = {c.r + (lit.r - c.r) * t, c.g + (lit.g - c.g) * t, c.b + (lit.b - c.b) * t, c.a};
  }
}

void store::OnFrame() {
  FlashRows();
  if (count < INT_MAX) ++count;
  // Half a second after start-up the panel and the marker start following the points.
  if (count < 30) return;
  UpdateText();
  Buyable();
  if (buyableIcon && buyableIcon->activeSelf() != buyable) buyableIcon->SetActive(buyable);
}

namespace {
// A line's level runs from 0 to its table's last row; entries past the five lines are kept as
// they are.
engine::Bounds LevelRange(size_t line) {
  auto last = [](size_t rows) { return engine::Bounds{0, static_cast<double>(rows) - 1}; };
  switch (line) {
    case 0: return last(store::autoClickValue.size());
    case 1: return last(store::feverBonusValue.size());
    case 2: return last(store::feverGoalValue.size());
    case 3: return last(store::tailPowerValue.size());
    case 4: return last(store::healthValue.size());
    default: return {};
  }
}
}  // namespace

const engine::Description store::description{kTypeName, {
    engine::ClassField("storeStatue", &storeStatue).Saved("storeStatue").Length(5).EntryRange(LevelRange),
    engine::ClassField("buyable", &buyable),
    engine::Field("buyableIcon", &store::buyableIcon),
    engine::Field("storeTitleText", &store::storeTitleText),
    engine::Field("storeSubitleText", &store::storeSubitleText),
    engine::Field("storeButtonText", &store::storeButtonText),
    engine::Field("storeButton", &store::storeButton),
    engine::Field("storeBox", &store::storeBox),
    engine::Field("swimStoreBox", &store::swimStoreBox),
    engine::Field("navigator", &store::navigator),
    engine::Field("buttonOption", &store::buttonOption),
    engine::Field("pointText", &store::pointText),
    engine::Bind("BuyButtonCliced", &store::BuyButtonCliced),
    engine::Bind("OpenStore", &store::OpenStore),
    engine::Bind("CloseStore", &store::CloseStore),
    engine::Bind("UpdateText", &store::UpdateText),
    engine::Bind("Buyable", &store::Buyable),
}};

}  // namespace game
