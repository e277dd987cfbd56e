// The run's scene content: labels, menus, revive panel, wheel, effects and sounds.
#include "content/content.h"
#include "engine/core/engine.h"

namespace content {
void BuildRunContent(engine::GameObject*, engine::GameObject*) {}
void RegisterRunTemplates(engine::Engine&) {}
}  // namespace content
