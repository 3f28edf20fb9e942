#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/actors/Health.h"
#include "game/actors/MAINCHARACTER.h"
#include "game/actors/VirusScript.h"
#include "game/actors/fairy_movement.h"
#include "game/services/RewardedAdsManager.h"
#include "game/stage/textFunc.h"
#include "game/state/GameState.h"
#include "game/stores/AdsLearnNewSwim.h"
#include "game/stores/swimStore.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StateRegistry.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider.h"
#include "platform/render/SpriteDisplay.h"
#include "game/services/BreakCard.h"
#include "platform/services/LocalServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "tests/support/TestEngine.h"

// A main stage reduced to what the swim store, the viruses, the health bar, the stage commands
// and the ad manager touch, built in code, with short known texts.
struct StageFixture : ::testing::Test {
  // With breakCard, the ads come from the desktop's break card (60 frames to the reward)
  // instead of the bare local provider.
  explicit StageFixture(bool breakCard = false) {
    if (breakCard) game::InstallBreakCardAds(t.engine, true, 60);
    game::ResetClassFields();
    game::RegisterClassFields(engine::State());
    auto& loc = t.engine.locale;
    for (int i = 0; i < 10; ++i) {
      loc.SetEntry("en", "UI", "storeName_" + std::to_string(i), "name" + std::to_string(i));
      loc.SetEntry("en", "UI", "storeInfo_" + std::to_string(i), "info" + std::to_string(i));
    }
    loc.SetEntry("en", "UI", "GetStoreSubitleText", "hidden-sub");
    loc.SetEntry("en", "UI", "swimOfferSubtitle", "offer-sub");
    loc.SetEntry("en", "UI", "ads", "AD");
    loc.SetEntry("en", "UI", "SwimSpeed", "speed");
    loc.SetEntry("en", "UI", "adsNoVideo", "no video");
    loc.SetEntry("en", "UI", "STRING_004", "[");
    loc.SetEntry("en", "UI", "STRING_005", "]");
    Build();
  }
  ~StageFixture() override { game::ResetClassFields(); }

  engine::Scene& s() { return t.scene(); }
  engine::SceneObject* Ui(const std::string& name, engine::SceneObject* parent = nullptr) {
    auto* o = s().Create(name, parent ? parent : canvas);
    o->rect = {0, 0, 100, 100};
    return o;
  }
  engine::TextLabel* Label(const std::string& name, engine::SceneObject* parent = nullptr) {
    return Ui(name, parent)->AddComponent<engine::TextLabel>();
  }

  void Build() {
    canvas = s().Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    hero = s().Create("MainCharacter");
    heroAnim = hero->AddComponent<engine::Animator>();
    mc = hero->AddComponent<game::MAINCHARACTER>();
    mc->cha_animation = heroAnim;
    fairyObj = s().Create("fairy");
    fairy = fairyObj->AddComponent<game::fairy_movement>();
    fairy->player = hero;

    // Death panel, pause panel, debug panel.
    deadPanel = Ui("deadPanel");
    reviveNotice = Ui("reviveNotice", deadPanel);
    reviveNotice->AddComponent<engine::TextLabel>();
    reviveNotice->SetActive(false);
    pausePanel = Ui("pausePanel");
    debugPanel = Ui("DebugPanel");

    // Health bar.
    healthObj = Ui("HealthSlider");
    healthObj->AddComponent<engine::Slider>();
    fillIcon = Ui("healthIcon", healthObj);
    fillIcon->AddComponent<engine::Image>()->color = {1, 1, 1, 1};
    health = healthObj->AddComponent<game::Health>();
    health->MainCha = hero;
    health->fill1 = healthObj;
    health->fill2 = fillIcon;
    health->deadPanel = deadPanel;

    // Virus template.
    virusTmpl = s().Create("Virus");
    virusTmpl->AddComponent<engine::SpriteDisplay>()->sprite = "virus_0";
    virusTmpl->AddComponent<engine::Collider>()->radius = 0.5f;
    auto* vs = virusTmpl->AddComponent<game::VirusScript>();
    vs->mainCha = hero;
    vs->hitImg = "virus_hit";

    // Swim store.
    storeBox = Ui("swimStoreBox");
    navigator = Ui("navigator");
    buttonOption = Ui("buttonOption");
    buyableIcon = Ui("swimBuyableIcon", navigator);
    auto* storeObj = s().Create("swimStore");
    swim = storeObj->AddComponent<game::swimStore>();
    swim->storeBox = storeBox;
    swim->navigator = navigator;
    swim->buttonOption = buttonOption;
    swim->buyableIcon = buyableIcon;
    swim->multipleuer = Label("multipleuer", storeBox);
    swim->img.push_back("swim_hidden");
    for (int i = 0; i < 10; ++i) {
      const std::string n = std::to_string(i);
      auto* row = Ui("swimRow" + n, storeBox);
      swim->storeTitleText.push_back(Label("title" + n, row));
      swim->storeSubitleText.push_back(Label("sub" + n, row));
      auto* b = Ui("swimButton" + n, row);
      b->AddComponent<engine::Image>()->color = {0.3f, 0.3f, 0.3f, 1};
      swim->storeButton.push_back(b->AddComponent<engine::Button>());
      swim->storeButtonText.push_back(Label("price" + n, b));
      auto* ic = Ui("swimIcon" + n, row);
      ic->AddComponent<engine::Image>();
      swim->icon.push_back(ic);
      swim->img.push_back("swim_icon_" + n);
    }

    // Ad offer panel.
    adsPanel = Ui("AdsPanel");
    offer = adsPanel->AddComponent<game::AdsLearnNewSwim>();
    offerImg = Ui("AdsImg", adsPanel);
    offerAnim = offerImg->AddComponent<engine::Animator>();
    offer->Img = offerImg;
    offer->Title = Ui("AdsTitle", adsPanel);
    offer->Title->AddComponent<engine::TextLabel>();
    offer->Description = Ui("AdsDescription", adsPanel);
    offer->Description->AddComponent<engine::TextLabel>();
    offer->Speed = Ui("AdsSpeed", adsPanel);
    offer->Speed->AddComponent<engine::TextLabel>();
    swimNotice = Ui("swimNotice", adsPanel);
    swimNotice->AddComponent<engine::TextLabel>();
    swimNotice->SetActive(false);
    offer->swim = swim;
    swim->AdsPanel = adsPanel;

    // The controller and the ad manager.
    auto* controller = s().Create("GameController");
    tf = controller->AddComponent<game::textFunc>();
    tf->mainCha = hero;
    tf->fairy = fairyObj;
    tf->virus = virusTmpl;
    tf->pausePanel = pausePanel;
    tf->DebugPanel = debugPanel;
    tf->myHealth = health;
    swim->maincharacter = mc;
    offer->textFunc = tf;
    auto* adsObj = s().Create("RewardedAdsManager");
    ads = adsObj->AddComponent<game::RewardedAdsManager>();
    ads->gameManager = tf;
    ads->adsLearnNewSwim = offer;
    ads->swimNotice = swimNotice;
    ads->reviveNotice = reviveNotice;
  }

  // The test engine's ad provider.
  engine::LocalRewardedAds& Provider() { return static_cast<engine::LocalRewardedAds&>(t.engine.ads()); }
  void VideoAvailable(engine::LocalRewardedAds::Outcome outcome) {
    Provider().available = true;
    Provider().nextOutcome = outcome;
  }
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    for (auto& l : t.engine.log.TakeNew()) out.push_back(l.text);
    return out;
  }
  size_t Viruses() { return s().FindAllByName(game::VirusScript::kCopyName).size(); }

  TestEngine t;
  engine::SceneObject *canvas{}, *hero{}, *fairyObj{}, *deadPanel{}, *reviveNotice{}, *pausePanel{},
      *debugPanel{}, *healthObj{}, *fillIcon{}, *virusTmpl{}, *storeBox{}, *navigator{}, *buttonOption{},
      *buyableIcon{}, *adsPanel{}, *offerImg{}, *swimNotice{};
  engine::Animator *heroAnim{}, *offerAnim{};
  game::MAINCHARACTER* mc{};
  game::fairy_movement* fairy{};
  game::Health* health{};
  game::swimStore* swim{};
  game::AdsLearnNewSwim* offer{};
  game::textFunc* tf{};
  game::RewardedAdsManager* ads{};
};
