// Linked shader programs, kept as the driver's own binaries in a cache folder so that later
// starts load them instead of compiling. Internal to render_gl; needs a current OpenGL context.
#pragma once

#include <epoxy/gl.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "engine/desktop/detail/render_gl_shaders.h"

namespace engine {

/// Links programs from source or from their stored binaries in one folder.
class GlProgramStore {
 public:
  /// `folder` empty: every program is linked from source and nothing is stored. Without
  /// `storeLinked`, stored binaries are loaded but a program linked from source is not stored
  /// (a worker's context, whose programs the main context has stored already).
  explicit GlProgramStore(std::filesystem::path folder = {}, bool storeLinked = true)
      : folder_(std::move(folder)), storeLinked_(storeLinked) {}

  /// A linked program (0, with an error line, when its sources do not compile or link): from its
  /// stored binary when there is a usable one, else from source, then stored for the next start.
  /// The binary is written by the background writer (file_write.h); until it is on disk a link
  /// in this process (a fresh context's) takes it from memory.
  GLuint Link(const ShaderPair& sources);
  /// Waits until the binaries this store handed to the writer are written (or failed, with
  /// their warning lines).
  void FinishStores() const;
  /// Whether a binary of this program is kept in the folder (a file for it, or one this
  /// process is writing); says nothing of whether the driver takes it.
  bool HasStored(const ShaderPair& sources) const;

  /// Programs loaded from stored binaries, and programs linked from source and stored.
  int fromStore() const { return fromStore_; }
  int stored() const { return static_cast<int>(storing_.size()); }

 private:
  std::filesystem::path folder_;
  bool storeLinked_ = true;
  std::vector<std::filesystem::path> storing_;
  int fromStore_ = 0;
};

}  // namespace engine
