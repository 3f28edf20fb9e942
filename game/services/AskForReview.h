#pragma once
#include "platform/engine/Component.h"

namespace engine {
class SceneObject;
}

namespace game {

// The two-page review prompt shown once after a finished game: a question, then a request to
// review the game in the store, whose button opens the store page.
class AskForReview : public engine::Component {
  ENGINE_COMPONENT(AskForReview)
 public:
  engine::SceneObject* board1 = nullptr;  // the question
  engine::SceneObject* board2 = nullptr;  // the request to review in the store

  void Show();
  void Hide();
  void YesBtnClicked();
  void ReviewBtnClicked();

  // The store page of this game.
  static std::string StorePageURL();

};

}  // namespace game
