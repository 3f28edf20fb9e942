#pragma once

namespace engine {

// Registers the UI component types (Canvas, Image, TextLabel, Button, Slider, ScrollView, Panel,
// the list layouts, LocalizedText) by name for scene files.
void RegisterUiComponents();

}  // namespace engine
