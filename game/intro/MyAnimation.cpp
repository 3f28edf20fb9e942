#include "game/intro/MyAnimation.h"

#include <algorithm>
#include <cmath>

#include "game/actors/balloon.h"
#include "game/intro/FontChanger.h"
#include "game/intro/Music.h"
#include "game/intro/TranstitionScript.h"
#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/render/Animator.h"
#include "platform/ui/TextLabel.h"

namespace game {

namespace {
void SetActive(engine::SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

std::string_view MyAnimation::OpeningTrigger(std::string_view code) {
  if (code == "en" || code == "ko" || code == "ja" || code == "zh" || code == "es") return code;
  if (code == "zh-TW") return "zh";
  return "ja";
}

int MyAnimation::PromptAlpha(double t) {
  const float wave = 128.0f * std::sin(1.5f * static_cast<float>(t)) + 128.0f;
  return std::clamp(engine::RoundToInt(wave), 0, 255);
}

void MyAnimation::OnFirstFrame() {
  if (started) return;
  engine::Log::Debug("STARTED");
  started = true;
  if (!engine::Prefs().HasKey("language")) {
    SetActive(gamePanel, false);
    SetActive(LangPanel, true);
    return;
  }
  if (fontChanger) fontChanger->ChangeFonts();
  SetActive(gamePanel, true);
  SetActive(LangPanel, false);
  PlayOpening();
}

void MyAnimation::StartGame() {
  if (!engine::Prefs().HasKey("language")) engine::Prefs().SetString("language", "en");
  SetActive(gamePanel, true);
  SetActive(LangPanel, false);
  PlayOpening();
}

void MyAnimation::PlayOpening() {
  _animation = object().GetComponent<engine::Animator>();
  if (_animation) _animation->SetTrigger(std::string(OpeningTrigger(engine::Prefs().GetString("language"))));
  SetActive(startButton, false);
  SetActive(bg, false);
  SetActive(cha, false);
  SetActive(skipbtn, engine::Prefs().GetInt("Scene") == 1);
}

void MyAnimation::SKIP() { TranstitionScript::sceneChange = true; }

void MyAnimation::PauseAnim() {
  SetActive(startButton, true);
  if (btAnim) btAnim->SetTrigger("show");
  if (_animation) _animation->speed = 0;
}

void MyAnimation::PlayBgAnim() {
  showText = true;
  MagicSound::play = true;
  if (transitionAnim) transitionAnim->SetTrigger("end");
  scene().After(this, TranstitionScript::kCoverSeconds, [this] {
    if (transitionAnim) transitionAnim->SetTrigger("start");
    SetActive(startButton, false);
    SetActive(bg, true);
    SetActive(cha, true);
  });
}

void MyAnimation::ShowHint() {
  balloon::Compose([] { return engine::Locale().GetLocalizedString("GetShowHintText"); });
  balloon::showMsg = true;
  balloon::timer = static_cast<float>(engine::Time().frameCount + 1);
}

void MyAnimation::OnFrame() {
  if (!showText) return;
  textAlpha = PromptAlpha(engine::Time().time);
  if (myText) myText->color = {50 / 255.0f, 50 / 255.0f, 50 / 255.0f, static_cast<float>(textAlpha) / 255.0f};
}

const engine::Description MyAnimation::description{kTypeName, {
    engine::ClassField("showText", &showText),
    engine::Field("myText", &MyAnimation::myText),
    engine::Field("btAnim", &MyAnimation::btAnim),
    engine::Field("transitionAnim", &MyAnimation::transitionAnim),
    engine::Field("startButton", &MyAnimation::startButton),
    engine::Field("bg", &MyAnimation::bg),
    engine::Field("cha", &MyAnimation::cha),
    engine::Field("skipbtn", &MyAnimation::skipbtn),
    engine::Field("gamePanel", &MyAnimation::gamePanel),
    engine::Field("LangPanel", &MyAnimation::LangPanel),
    engine::Field("fontChanger", &MyAnimation::fontChanger),
    engine::Bind("StartGame", &MyAnimation::StartGame),
    engine::Bind("SKIP", &MyAnimation::SKIP),
    engine::Bind("PauseAnim", &MyAnimation::PauseAnim),
    engine::Bind("PlayBgAnim", &MyAnimation::PlayBgAnim),
    engine::Bind("ShowHint", &MyAnimation::ShowHint),
}};

}  // namespace game
