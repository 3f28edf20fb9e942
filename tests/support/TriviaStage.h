#pragma once
#include <string>
#include <vector>

#include "game/services/AchievementsManager.h"
#include "game/stage/textFunc.h"
#include "game/stores/DicImage.h"
#include "game/stores/Dictionary.h"
#include "game/stores/Panel.h"
#include "platform/render/AnimationAssets.h"
#include "platform/render/Animator.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/GameFixture.h"

// Game services that keep every report in order and sign in at once.
class RecordingGameServices : public engine::GameServices {
 public:
  bool IsAvailable() const override { return available; }
  void StartSignIn() override { ++signIns; }
  int Subscribe(StatusHandler h) override {
    handler = std::move(h);
    return ++subscribed;
  }
  void Unsubscribe(int) override { --subscribed; }
  void ReportProgress(const std::string& id, double percent, Completion done) override {
    reports.push_back(id);
    percents.push_back(percent);
    if (done) done(reportsSucceed, reportsSucceed ? nullptr : &reportError);
  }
  void ShowAchievements(std::function<void()> closed) override {
    if (closed) closed();
  }
  bool available = true;
  bool reportsSucceed = true;
  Error reportError{"quota"};
  StatusHandler handler;
  int signIns = 0;
  int subscribed = 0;
  std::vector<std::string> reports;
  std::vector<double> percents;
};

// A small stage with what the tutorial and the trivia collection touch: the controller, the
// dictionary window with its fifteen rows, the page, the notification with its animation file,
// the tutorial's buttons, a virus template and the achievements manager. Texts are markers:
// "name-3", "info-3", "full-3".
struct TriviaStage : GameFixture {
  static constexpr engine::Color kButtonBlue{0.3f, 0.6f, 1, 1};
  static constexpr engine::Color kDefaultBtn{0.5f, 0.5f, 0.5f, 1};

  game::textFunc* tf = nullptr;
  game::Dictionary* dic = nullptr;
  game::Panel* panel = nullptr;
  RecordingGameServices* services = nullptr;

  TriviaStage() {
    auto rec = std::make_unique<RecordingGameServices>();
    services = rec.get();
    t.engine.SetGameServices(std::move(rec));
    auto& loc = t.engine.locale;
    for (int k = 0; k < game::Dictionary::kEntries; ++k) {
      loc.SetEntry("en", "UI", "dicName_" + std::to_string(k), "name-" + std::to_string(k));
      loc.SetEntry("en", "UI", "dicInfo_" + std::to_string(k), "info-" + std::to_string(k));
      loc.SetEntry("en", "UI", "dicFullInfo_" + std::to_string(k), "full-" + std::to_string(k));
    }
    loc.SetEntry("en", "UI", "GetDicButtonText", "Read");
    for (int k = 10; k <= 17; ++k) loc.SetEntry("en", "UI", "STRING_0" + std::to_string(k), "tutorial-" + std::to_string(k));
    t.engine.RegisterScene("trivia", [](engine::Scene& s) { Build(s); });
  }

  static engine::SceneObject* WithImage(engine::Scene& s, const std::string& name, engine::SceneObject* parent,
                                        engine::Color c = {1, 1, 1, 1}) {
    auto* o = s.Create(name);
    if (parent) o->SetParent(parent);
    o->AddComponent<engine::Image>()->color = c;
    return o;
  }
  static engine::TextLabel* Label(engine::Scene& s, const std::string& name, engine::SceneObject* parent) {
    auto* o = s.Create(name);
    o->SetParent(parent);
    return o->AddComponent<engine::TextLabel>();
  }

  static void Build(engine::Scene& s) {
    s.Create("Achievements")->AddComponent<game::AchievementsManager>();
    auto* canvas = s.Create("canvas");
    auto* d = canvas->AddComponent<game::Dictionary>();
    d->navigator = s.Create("navigator");
    d->navigator->SetParent(canvas);
    d->buttonOption = s.Create("buttonOption");
    d->buttonOption->SetParent(canvas);
    d->button = s.Create("dicButton");
    d->button->SetParent(canvas);
    d->buyableIcon = WithImage(s, "badge", d->button);
    d->storeBox = s.Create("dicBox");
    d->storeBox->SetParent(canvas);
    // On the panel stack: the back key closes the page, then the window; time stands still.
    auto* stack = d->storeBox->AddComponent<engine::Panel>();
    stack->closeHandler = {{canvas, "Dictionary", "CloseStore", 0}};
    stack->stopsTime = true;
    d->buttonImages.push_back("thumb_locked");
    for (int k = 0; k < game::Dictionary::kEntries; ++k) {
      auto* row = s.Create("row" + std::to_string(k));
      row->SetParent(d->storeBox);
      d->dicTitleText.push_back(Label(s, "title", row));
      d->dicSubitleText.push_back(Label(s, "info", row));
      auto* b = WithImage(s, "button", row, kButtonBlue);
      b->AddComponent<engine::Button>();
      d->dicButton.push_back(b);
      d->dicButtonText.push_back(Label(s, "label", b));
      d->dicImages.push_back(WithImage(s, "thumb", row));
      d->buttonImages.push_back("thumb_" + std::to_string(k));
    }
    d->page = s.Create("page");
    d->page->SetParent(d->storeBox);
    auto* pageScroll = s.Create("pageScroll");
    pageScroll->SetParent(d->page);
    pageScroll->AddComponent<engine::ScrollView>();
    d->pageTitle = Label(s, "pageTitle", d->page);
    d->pageContents = Label(s, "pageContents", d->page);
    auto* pic = WithImage(s, "dicPageIMG", d->page);
    auto* di = pic->AddComponent<game::DicImage>();
    for (int k = 0; k < game::Dictionary::kEntries; ++k) di->dicImg.push_back("page_" + std::to_string(k));
    d->myDicImg = di;

    auto* po = s.Create("PANEL");
    po->SetParent(canvas);
    auto* anim = po->AddComponent<engine::Animator>();
    std::string error;
    anim->controller = engine::LoadAnimatorController("dic_notice", &error);
    auto* p = po->AddComponent<game::Panel>();
    p->dicObj = canvas;
    p->title = Label(s, "title", po);
    p->obj = Label(s, "info", po);
    p->objImg = WithImage(s, "picture", po)->GetComponent<engine::Image>();

    auto* virus = s.Create("Virus");
    virus->SetActive(false);

    auto* ctl = s.Create("GameController");
    auto* c = ctl->AddComponent<game::textFunc>();
    c->canvas = canvas;
    c->virus = virus;
    c->myPanel = p;
    c->storeOpenButton = WithImage(s, "storeOpenButton", canvas, kButtonBlue);
    c->upgradeButton = WithImage(s, "upgradeButton", canvas, kButtonBlue);
    c->swimStoreOpenButton = WithImage(s, "swimStoreOpenButton", canvas, kButtonBlue);
    c->upgradeButton1 = WithImage(s, "upgradeButton1", canvas, kButtonBlue);
    c->upgradeButton2 = WithImage(s, "upgradeButton2", canvas, kButtonBlue);
    c->defaultBtn = WithImage(s, "defaultBtn", canvas, kDefaultBtn);
  }

  // Loads the stage and runs its first frame, with the view settled at level 0 and no fever
  // coming on its own.
  void Start() {
    game::textFunc::currentSwimLevel = game::textFunc::targetSwimLevel = 0;
    t.engine.LoadScene("trivia");
    tf = t.scene().FindComponent<game::textFunc>();
    dic = t.scene().FindComponent<game::Dictionary>();
    panel = t.scene().FindComponent<game::Panel>(true);
    ASSERT_NE(tf, nullptr);
    ASSERT_NE(dic, nullptr);
    ASSERT_NE(panel, nullptr);
    game::textFunc::feverGoal = 1 << 30;
    t.engine.Step();
  }
  // Runs frames up to and including the next periodic check.
  void Check() {
    game::textFunc::targetT = static_cast<int>(engine::Time().frameCount + 1);
    t.engine.Step();
  }
  engine::SceneObject* Obj(const std::string& name) { return t.scene().Find(name, true); }
  engine::Color ColorOf(const std::string& name) { return Obj(name)->GetComponent<engine::Image>()->color; }
  int Copies(const std::string& name) { return static_cast<int>(t.scene().FindAllByName(name).size()); }
};
