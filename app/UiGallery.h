#pragma once

namespace engine {
class Scene;
}

// A developer scene showing every kind of thing the game draws: world sprites overlapping in
// sorting order, each UI element, and a sentence in every language in its own font. Used to
// check the SDL backend by eye and in screenshots (eggrace --ui-gallery).
void BuildUiGallery(engine::Scene& scene);
