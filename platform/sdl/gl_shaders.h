#pragma once
// Shader bodies in the subset common to GLSL 3.30 core and GLSL ES 3.00 (the version
// line is added at run time). Colours are premultiplied by alpha throughout; textures
// hold their top row first, hence the flipped v.

#include <string_view>

namespace platform {

// Lit or unlit meshes: colour x texture x (ambient + light x n.l). Drawn instanced: each
// instance brings its model matrix, normal matrix and colour. The light is worked out per
// vertex (the Tallos' faces are flat, so that is exact for them), which leaves the
// fragment shader a texture read and a multiply; untextured meshes skip the read.
inline constexpr std::string_view MESH_VERTEX_SHADER = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uLit;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec3 normal = aNormalMatrix * aNormal;
  float diffuse = max(dot(normal, -uLightDirection), 0.0) * inversesqrt(max(dot(normal, normal), 1e-12));
  vec3 light = mix(vec3(1.0), uAmbient + uLightColor * diffuse, uLit);
  vUv = vec2(aUv.x, 1.0 - aUv.y);
  vColor = vec4(aColor.rgb * light, aColor.a);
  gl_Position = uViewProjection * (aModel * vec4(aPosition, 1.0));
}
)";

inline constexpr std::string_view MESH_FRAGMENT_SHADER = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

inline constexpr std::string_view PLAIN_MESH_FRAGMENT_SHADER = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";

// Textured, coloured quads: sprites in the world and the overlay in pixels.
inline constexpr std::string_view QUAD_VERTEX_SHADER = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = vec2(aUv.x, 1.0 - aUv.y);
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

inline constexpr std::string_view QUAD_FRAGMENT_SHADER = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace platform
