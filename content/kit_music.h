// The kit's background music: a calm looping tune, synthesised when a sound device first plays it.
#pragma once

#include "engine/audio/audio_clip.h"

namespace content {

/// The looping tune (made once and shared): an eight-bar melody over a soft bass line, exactly
/// as long as its bars so the loop has no seam.
engine::AudioClipPtr KitMusicClip();

}  // namespace content
