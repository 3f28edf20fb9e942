#include "game/actors/balloon.h"

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextLabel.h"

namespace game {

void balloon::OnCreate() {
  if (balloonCanvas) balloonCanvas->SetEnabled(false);
}

void balloon::OnFrame() {
  if (showMsg && timer < static_cast<float>(engine::Time().frameCount)) {
    showMsg = false;
    // Nothing posted yet (a stage started directly): no empty balloon.
    if (!msg.empty()) Show(msg);
  }
}

void balloon::Show(const std::string& myString) {
  if (balloonText) balloonText->text = myString;
  if (balloonCanvas) balloonCanvas->SetEnabled(true);
}

void balloon::Exit() {
  if (balloonCanvas) balloonCanvas->SetEnabled(false);
}

const engine::Description balloon::description{kTypeName, {
    engine::ClassField("showMsg", &showMsg),
    engine::ClassField("msg", &msg),
    engine::ClassField("timer", &timer),
    engine::Field("balloonText", &balloon::balloonText),
    engine::Field("balloonCanvas", &balloon::balloonCanvas),
    engine::Bind("Exit", &balloon::Exit),
}};

}  // namespace game
