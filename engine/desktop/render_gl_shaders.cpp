// Shader bodies in the common subset of GLSL 3.30 and GLSL ES 3.00; each flavour adds its own
// version line and, for ES, full float precision so both draw the same picture.
#include "engine/desktop/detail/render_gl_shaders.h"

namespace engine {
namespace {

// Meshes are drawn instanced: every copy of one mesh in materials that differ only in their
// colours is one draw, each copy's placement and colours attributes of its own.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aShade;
layout(location = 9) in vec4 aSpec;
layout(location = 10) in float aShininess;
uniform mat4 uViewProj;
uniform vec3 uEye;
out vec3 vNormal;
out vec3 vView;  // from the surface to the eye
out vec2 vUv;
flat out vec4 vColor;
flat out vec4 vShade;
flat out vec3 vSpec;
void main() {
  vec4 world = aModel * vec4(aPos, 1.0);
  // The way to the eye varies linearly over a triangle, as the place does: worked out per
  // vertex, it reaches each fragment interpolated instead of being taken from the place there.
  vView = uEye - world.xyz;
  // The normal turns with the copy's cofactor matrix: its inverse transpose times its
  // determinant, three cross products instead of an inverse per vertex. The fragment stage
  // normalizes the normal and turns it towards the eye, so neither the determinant's size nor
  // its sign (a mirroring copy) shows.
  mat3 m = mat3(aModel);
  vNormal = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * aNormal;
  vUv = aUv;
  vColor = aColor;
  // What is the same for a whole copy is worked out once per vertex, not per fragment: the
  // highlight colour times its strength, and the highlight exponent rides in the shade
  // colour's unused alpha, so the rasterizer sets up three constant inputs instead of four.
  vShade = vec4(aShade.rgb, aShininess);
  vSpec = aSpec.rgb * aSpec.a;
  gl_Position = uViewProj * world;
})";

// Wrapped diffuse light blends from a shade colour to the base colour, with a soft highlight and
// a light rim: a clean, friendly look that reads well on small screens.
const char* kMeshFs = R"(
in vec3 vNormal;
in vec3 vView;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vShade;  // rgb: the shade colour; a: the highlight exponent, below 0 unlit
flat in vec3 vSpec;   // the highlight colour times its strength
uniform sampler2D uTex;
// The light falls from one fixed direction, from above over the viewer's left shoulder: the way
// towards it, normalized, as a constant the shader compiler folds in rather than a uniform read
// per fragment.
const vec3 kToLight = vec3(-0.356290609, 0.81437856, -0.458087921);
out vec4 fragColor;
void main() {
  vec4 base = vColor;
#ifdef TEXTURED
  base *= texture(uTex, vUv);
#endif
  // An unlit copy says so by its exponent, an input the fragment already has, rather than by a
  // uniform read per fragment.
  if (vShade.a < 0.0) { fragColor = base; return; }
  vec3 n = normalize(vNormal);
  vec3 v = normalize(vView);
  // Surfaces seen from behind are lit as their front; the normal turned round faces the eye,
  // so its cosine with the view is the magnitude of the one before.
  float facing = dot(n, v);
  if (facing < 0.0) n = -n;
  facing = abs(facing);
  vec3 l = kToLight;
  float diff = max(dot(n, l), 0.0);
  float wrap = min(diff * 0.75 + 0.25, 1.0);  // diff is never below 0
  vec3 col = mix(vShade.rgb, base.rgb, wrap);
  vec3 h = normalize(l + v);
  float spec = pow(max(dot(n, h), 0.0), vShade.a);
  col += vSpec * spec;
  float edge = 1.0 - facing;
  float rim = edge * edge * edge;
  col += vec3(0.12) * rim;
  fragColor = vec4(col, base.a);
})";

// Billboards and sprites: position, uv and colour per vertex, already in world space.
const char* kQuadVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
})";

// Soft round dots (particles without a picture) carry texture coordinates from 2 to 3 across
// their quad: they fade at their rim and show no picture, so they draw in one call with
// particles whose pictures come from the particle atlas.
const char* kQuadFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 picture = texture(uTex, vUv);
  vec4 c = vColor;
  if (vUv.x >= 1.5) {
    float r = length((vUv - 2.0) * 2.0 - 1.0);
    c.a *= clamp((1.0 - r) * 2.5, 0.0, 1.0);
  } else {
    c *= picture;
  }
  if (c.a <= 0.003) discard;
  fragColor = c;
})";

// The background: the quad program's vertices in their own colours. It never discards, so the
// rasterizer tests depth before shading and the parts that meshes cover cost nothing. It reads
// both texture coordinates (always 0.5, so the test always passes) because a software
// rasterizer builds its triangle set-up per list of interpolated inputs: with the same inputs as
// the quad program, both programs share one set-up routine, which is compiled at every start.
const char* kBackgroundFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
  fragColor = min(vUv.x, vUv.y) >= 0.0 ? vColor : vec4(0.0);
})";

// ES fragment shaders have no default float precision; high precision (which every ES 3.0
// device has) keeps the picture the same as the desktop one.
std::string Header(GlFlavour flavour) {
  return flavour == GlFlavour::Es ? "#version 300 es\nprecision highp float;\nprecision highp int;"
                                  : "#version 330 core";
}

ShaderPair Pair(GlFlavour flavour, const char* vs, const char* fs) {
  const std::string header = Header(flavour);
  return {header + vs, header + fs};
}

}  // namespace

ShaderPair MeshShaders(GlFlavour flavour, bool textured) {
  ShaderPair pair = Pair(flavour, kMeshVs, kMeshFs);
  // After the version line, which must come first.
  if (textured) pair.fragment.insert(pair.fragment.find('\n') + 1, "#define TEXTURED\n");
  return pair;
}
ShaderPair QuadShaders(GlFlavour flavour) { return Pair(flavour, kQuadVs, kQuadFs); }
ShaderPair BackgroundShaders(GlFlavour flavour) { return Pair(flavour, kQuadVs, kBackgroundFs); }

}  // namespace engine
