// Textured, coloured quads streamed to the GPU: the background, sprites, camera-facing particles
// and the UI all draw through this one program and vertex buffer. Internal to render_gl; needs
// a current OpenGL context.
#pragma once

#include <epoxy/gl.h>

#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/desktop/ui_draw.h"

namespace engine {

/// The quad program and its vertex stream.
class GlQuads {
 public:
  /// Takes the linked quad and background programs and makes the vertex buffer; false without
  /// either.
  bool Init(GLuint program, GLuint background);
  GLuint program() const { return program_; }
  /// Binds the program with that view-projection matrix.
  void Use(const Mat4& viewProj) const;
  /// Adds a quad of two triangles centred at `c`, spanned by `right` and `up`.
  void Push(const Vec3& c, const Vec3& right, const Vec3& up, const Color& col,
            Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1});
  /// The vertices added so far, to add to.
  std::vector<UiVertex>& vertices() { return vertices_; }
  /// Draws what was added with the background program (vertex colours only) and empties the
  /// list; returns the draw calls made (0 or 1).
  int FlushBackground(const Mat4& viewProj);
  /// Draws what was added with one texture and empties the list; returns the draw calls made
  /// (0 or 1). Quads whose texture coordinates run from 2 to 3 are round dots fading at their
  /// rim that read no texture.
  int Flush(GLuint texture);
  /// Uploads a whole vertex list for draws of its ranges (the UI's batches).
  void Upload(const std::vector<UiVertex>& vertices);
  /// Draws `count` vertices from `first` of the uploaded list.
  void DrawRange(int first, int count) const;
  /// Runs once before the first draw through these quads (FlushBackground, Flush, Upload).
  std::function<void()> beforeFirstDraw;

 private:
  GLuint program_ = 0, background_ = 0, vao_ = 0, vbo_ = 0;
  GLint viewProj_ = -1, tex_ = -1, backgroundViewProj_ = -1;
  std::vector<UiVertex> vertices_;
};

}  // namespace engine
