#pragma once
#include "platform/engine/Component.h"

namespace engine {

class SceneObject;

// Mirrors the places of o's children left to right within o (their rects and anchors), as a
// right-to-left language reads a row: a label aligned to one side is aligned to the other
// (as given, not taken for its text's start) and a slider fills from the other end. Doing it twice gives the original layout back.
void MirrorChildren(SceneObject& o);

// Whether the selected language reads right to left.
bool UiRightToLeft();

// The one rule for reading direction: a row (or a panel's header, a card) marked with it is
// laid out as the scene gives it in a left-to-right language and mirrored (MirrorChildren) in
// a right-to-left one. It follows a language change by its next frame, and at once when its
// panel opens.
class RtlMirror : public Component {
  ENGINE_COMPONENT(RtlMirror)
 public:
  // Lays the children out for the selected language now.
  void Follow();
  bool mirrored() const { return mirrored_; }
  void OnCreate() override { Follow(); }
  void OnEnable() override { Follow(); }
  void OnFrame() override { Follow(); }

 private:
  bool mirrored_ = false;
};

}  // namespace engine
