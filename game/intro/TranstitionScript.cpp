#include "game/intro/TranstitionScript.h"

#include "platform/engine/Description.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/core/Log.h"
#include "platform/render/Animator.h"

namespace game {

void TranstitionScript::OnFirstFrame() { goEnd = false; }

void TranstitionScript::OnFrame() {
  if (sceneChange) {
    if (engine::HasScene(sceneName)) {
      LoadSceneSequence();
      sceneChange = false;
    } else if (!reportedMissing_) {
      // The next scene is not part of this build yet: the request stays raised and this
      // scene stays, uncovered, instead of fading into nothing.
      reportedMissing_ = true;
      engine::Log::Error("transition: no scene named '" + sceneName + "'");
    }
  }
  if (goEnd) {
    goEnd = false;
    if (transitionAnim) transitionAnim->SetTrigger("start");
  }
}

void TranstitionScript::LoadSceneSequence() {
  if (transitionAnim) transitionAnim->SetTrigger("end");
  const std::string name = sceneName;
  scene().After(this, kCoverSeconds, [name] { engine::LoadScene(name); });
}

const engine::Description TranstitionScript::description{kTypeName, {
    engine::ClassField("sceneChange", &sceneChange),
    engine::ClassField("goEnd", &goEnd),
    engine::Field("transitionAnim", &TranstitionScript::transitionAnim),
    engine::Field("sceneName", &TranstitionScript::sceneName),
}};

}  // namespace game
