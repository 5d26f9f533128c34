#pragma once
// Shader bodies in the subset common to GLSL 3.30 core and GLSL ES 3.00 (the version
// line is added at run time). Colours are premultiplied by alpha throughout; textures
// hold their top row first, hence the flipped v.

#include <string_view>

namespace platform {

// Lit or unlit meshes: colour x texture x (ambient + light x n.l). Drawn instanced: each
// instance brings its model matrix, normal matrix and colour.
inline constexpr std::string_view MESH_VERTEX_SHADER = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * (aModel * vec4(aPosition, 1.0));
}
)";

inline constexpr std::string_view MESH_FRAGMENT_SHADER = R"(
precision highp float;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uLit;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 base = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y)) * vColor;
  float diffuse = max(dot(normalize(vNormal), -uLightDirection), 0.0);
  vec3 light = mix(vec3(1.0), uAmbient + uLightColor * diffuse, uLit);
  fragColor = vec4(base.rgb * light, base.a);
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
  vUv = aUv;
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
  fragColor = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y)) * vColor;
}
)";

}  // namespace platform
