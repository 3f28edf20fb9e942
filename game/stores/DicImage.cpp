#include "game/stores/DicImage.h"

#include "platform/engine/Description.h"
#include "platform/engine/Fields.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Image.h"

namespace game {

void DicImage::OnFirstFrame() { imgComponent = object().GetComponent<engine::Image>(); }

void DicImage::UpdateImg(int i) {
  // The page can open before this object's first frame (a tap on the notification).
  if (!imgComponent) imgComponent = object().GetComponent<engine::Image>();
  if (imgComponent && i >= 0 && i < static_cast<int>(dicImg.size())) imgComponent->sprite = dicImg[i];
}

const engine::Description DicImage::description{kTypeName, {
    engine::AssetField("dicImg", &DicImage::dicImg, engine::AssetKind::Sprite),
}};

}  // namespace game
