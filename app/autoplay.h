// The autoplay bot of the drivers (`--autoplay`), which plays through the player's input only.
#pragma once

#include <memory>
#include <string>

namespace engine {
class InputSource;
}

namespace app {

/// A bot that plays through the player's input only: "win" (default) lands on safe pieces and
/// drops through gaps; "lose" steers onto hazards. Null when the mode is unknown.
std::unique_ptr<engine::InputSource> MakeAutoplay(const std::string& mode);

}  // namespace app
