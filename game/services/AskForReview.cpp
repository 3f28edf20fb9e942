#include "game/services/AskForReview.h"

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"

namespace game {

void AskForReview::Show() {
  object().SetActive(true);
  if (board1) board1->SetActive(true);
  if (board2) board2->SetActive(false);
}

void AskForReview::Hide() { object().SetActive(false); }

void AskForReview::YesBtnClicked() {
  if (board1) board1->SetActive(false);
  if (board2) board2->SetActive(true);
}

std::string AskForReview::StorePageURL() { return "market://details?id=" + engine::Store().AppIdentifier(); }

void AskForReview::ReviewBtnClicked() {
  // Once the store page is open the prompt has done its work; when it could not be opened
  // it stays, to try again or close.
  if (engine::Store().OpenURL(StorePageURL())) Hide();
}

const engine::Description AskForReview::description{kTypeName, {
    engine::Field("board1", &AskForReview::board1),
    engine::Field("board2", &AskForReview::board2),
    engine::Bind("Show", &AskForReview::Show),
    engine::Bind("Hide", &AskForReview::Hide),
    engine::Bind("YesBtnClicked", &AskForReview::YesBtnClicked),
    engine::Bind("ReviewBtnClicked", &AskForReview::ReviewBtnClicked),
}};

}  // namespace game
