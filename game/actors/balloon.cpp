#include "game/actors/balloon.h"

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextLabel.h"

namespace game {

void balloon::Compose(std::function<std::string()> write) {
  written_ = write ? write() : std::string();
  writer_ = std::move(write);
  msg = written_;
}

void balloon::OnCreate() {
  if (balloonCanvas) balloonCanvas->SetEnabled(false);
  seenGeneration_ = engine::Locale().generation();
}

void balloon::OnFrame() {
  // A change of language rewrites the message at once, on screen too.
  const uint64_t generation = engine::Locale().generation();
  if (generation != seenGeneration_) {
    seenGeneration_ = generation;
    if (writer_ && msg == written_) {
      const bool showing = balloonText && balloonText->text == msg;
      written_ = writer_();
      msg = written_;
      if (showing) balloonText->text = msg;
    }
  }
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
