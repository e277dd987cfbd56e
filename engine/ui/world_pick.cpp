// The default world picker: a physics ray from the main camera through the pointer. It exists only
// when the engine is built with its camera and physics modules; otherwise presses outside the UI
// reach no scene object unless a backend or test installs a picker.
#include "engine/ui/ui_system.h"

namespace engine::ui {

WorldPicker DefaultWorldPicker() { return {}; }

}  // namespace engine::ui
