// Linked shader programs, kept as the driver's own binaries in a cache folder so that later
// starts load them instead of compiling. Internal to render_gl; needs a current OpenGL context.
#pragma once

#include <epoxy/gl.h>

#include <filesystem>
#include <utility>

#include "engine/desktop/detail/render_gl_shaders.h"

namespace engine {

/// Links programs from source or from their stored binaries in one folder.
class GlProgramStore {
 public:
  /// `folder` empty: every program is linked from source and nothing is stored.
  explicit GlProgramStore(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}

  /// A linked program (0, with an error line, when its sources do not compile or link): from its
  /// stored binary when there is a usable one, else from source, then stored for the next start.
  GLuint Link(const ShaderPair& sources);

  /// Programs loaded from stored binaries, and programs linked from source and stored.
  int fromStore() const { return fromStore_; }
  int stored() const { return stored_; }

 private:
  std::filesystem::path folder_;
  int fromStore_ = 0, stored_ = 0;
};

}  // namespace engine
