// UI model to quads; filled in as the UI model lands.
#include "engine/desktop/ui_draw.h"

namespace engine {
struct UiDrawer::Impl {};
UiDrawer::UiDrawer() : impl_(std::make_unique<Impl>()) {}
UiDrawer::~UiDrawer() = default;
void UiDrawer::Build(UiDrawList& list, int, int) { list.Clear(); }
}  // namespace engine
