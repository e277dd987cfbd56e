// The kit's background music: a calm looping tune synthesised at start.
#pragma once

#include "engine/audio/audio_clip.h"

namespace content {

/// Starts synthesising the tune on a worker thread (once per process); KitMusicClip waits for it.
void PrepareKitMusic();
/// The looping tune (made once and shared): an eight-bar melody over a soft bass line, exactly
/// as long as its bars so the loop has no seam.
engine::AudioClipPtr KitMusicClip();

}  // namespace content
