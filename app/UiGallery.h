#pragma once

namespace engine {
class Scene;
}

// A developer scene (assets/scenes/ui_gallery.json) showing every kind of thing the game
// draws: world sprites overlapping in sorting order, each UI element, list layouts, and a
// sentence in every language in its own font. Used to check the SDL backend by eye and in
// screenshots (eggrace --ui-gallery).
void BuildUiGallery(engine::Scene& scene);
// Registers the gallery's own component types (once, before it is built).
void RegisterUiGalleryTypes();
