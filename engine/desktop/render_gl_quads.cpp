// The quad program's vertex stream: vertices gathered on the CPU, uploaded and drawn in one call
// per texture.
#include "engine/desktop/detail/render_gl_quads.h"

namespace engine {

// Returns false before any GL object is made when either program is 0. One vertex array serves
// both programs, because their shaders read position, texture coordinates and colour at the same
// locations, 0 to 2.
bool GlQuads::Init(GLuint program, GLuint background) {
  program_ = program;
  background_ = background;
  if (!program_ || !background_) return false;
  backgroundViewProj_ = glGetUniformLocation(background_, "uViewProj");
  viewProj_ = glGetUniformLocation(program_, "uViewProj");
  tex_ = glGetUniformLocation(program_, "uTex");
  glUseProgram(program_);
  glUniform1i(tex_, 0);
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  // Each pointer call records the buffer bound at that moment, so vbo_ is bound first. The offsets
  // follow UiVertex: three position floats, texture coordinates from byte 12, colour from byte 20.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(20));
  glBindVertexArray(0);
  return true;
}

void GlQuads::Use(const Mat4& viewProj) const {
  glUseProgram(program_);
  glUniformMatrix4fv(viewProj_, 1, GL_FALSE, &viewProj[0][0]);
}

// `right` and `up` are half extents: lengths 2 and 1 give a quad 4 wide and 2 high. Vertices only
// gather here until a flush.
void GlQuads::Push(const Vec3& c, const Vec3& right, const Vec3& up, const Color& col, Vec2 uv0,
                   Vec2 uv1) {
  const Vec3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
  const Vec2 t[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
  // Two triangles share the diagonal from corner 0 to corner 2, so each quad adds six vertices.
  for (int i : {0, 1, 2, 0, 2, 3})
    vertices_.push_back({p[i].x, p[i].y, p[i].z, t[i].x, t[i].y, col.r, col.g, col.b, col.a});
}

namespace {
void RunOnce(std::function<void()>& f) {
  if (!f) return;
  // Emptied before the call, so a callback that comes back here finds nothing to run, and one it
  // sets meanwhile survives.
  std::function<void()> once = std::move(f);
  f = nullptr;
  once();
}
}  // namespace

// Returns the number of draw calls made, 0 or 1. It draws with the program already in use, so Use
// must come first.
int GlQuads::Flush(GLuint texture) {
  if (vertices_.empty()) return 0;
  RunOnce(beforeFirstDraw);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(UiVertex)),
               vertices_.data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
  vertices_.clear();
  return 1;
}

// Leaves the background program in use, so Use is needed again before the next Flush.
int GlQuads::FlushBackground(const Mat4& viewProj) {
  if (vertices_.empty()) return 0;
  RunOnce(beforeFirstDraw);
  glUseProgram(background_);
  glUniformMatrix4fv(backgroundViewProj_, 1, GL_FALSE, &viewProj[0][0]);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(UiVertex)),
               vertices_.data(), GL_STREAM_DRAW);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
  vertices_.clear();
  return 1;
}

// Replaces the contents of vbo_, which the flushes also overwrite, so the DrawRange calls for
// these vertices must come before any flush.
void GlQuads::Upload(const std::vector<UiVertex>& vertices) {
  RunOnce(beforeFirstDraw);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(UiVertex)), vertices.data(),
               GL_STREAM_DRAW);
  glBindVertexArray(vao_);
  glActiveTexture(GL_TEXTURE0);
}

// Both arguments count vertices, not quads.
void GlQuads::DrawRange(int first, int count) const {
  glDrawArrays(GL_TRIANGLES, first, count);
}

}  // namespace engine
