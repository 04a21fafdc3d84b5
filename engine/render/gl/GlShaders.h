/*
 * Holds the GLSL text for five programs: lit meshes, depth seen from the light, sky, coloured
 * lines and a 2D overlay. The depth and lit vertex stages place a vertex with the same matrix
 * choice, so the lit fragment can compare its own light-space depth with the one read from the
 * shadow map. Attribute locations are fixed in the text and vertex layouts must match them; both
 * mesh programs read position at 0 and bone index at 3.
 */
#pragma once
// Shader sources. Written in the common subset of GLSL 3.30 core and GLSL ES 3.00; the back end
// prepends the version line for the context it runs on.
namespace engine::gl {

inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in float aBone;
uniform mat4 uModel;
uniform mat4 uBones[64];
uniform int uSkinned;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vLightPos;
void main() {
    mat4 m = uSkinned != 0 ? uBones[int(aBone + 0.5)] : uModel;
    vec4 wp = m * vec4(aPos, 1.0);
    vWorldPos = wp.xyz;
    vNormal = mat3(m) * aNormal;
    vUV = aUV;
    vLightPos = uLightViewProj * wp;
    gl_Position = uViewProj * wp;
}
)";

// shadowFactor averages nine depth comparisons, so six lit taps give 0.667; points outside the map
// count as lit. The bias grows as the surface turns from the light: a dot product of 0.5 gives
// 0.00125, and 0.0008 is the floor. uLightDir points away from the light and must have unit
// length. Fog runs linearly from uFog.x to uFog.y: with 50 and 150, distance 100 mixes in half.
// Unlit surfaces return before lighting and fog.
inline constexpr const char* kLitFragment = R"(
precision highp float;
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vLightPos;
uniform vec4 uColor;
uniform int uHasTexture;
uniform sampler2D uTexture;
uniform int uUnlit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uSpecular;
uniform float uShininess;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform int uShadows;
uniform sampler2D uShadowMap;
uniform float uShadowTexel;
out vec4 fragColor;
float shadowFactor(vec3 n) {
    if (uShadows == 0) return 1.0;
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = max(0.0025 * (1.0 - dot(n, -uLightDir)), 0.0008);
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y) {
            float d = texture(uShadowMap, p.xy + vec2(float(x), float(y)) * uShadowTexel).r;
            lit += (p.z - bias > d) ? 0.0 : 1.0;
        }
    return lit / 9.0;
}
void main() {
    vec4 base = uColor;
    if (uHasTexture != 0) base *= texture(uTexture, vUV);
    if (uUnlit != 0) { fragColor = base; return; }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = -uLightDir;
    float diff = max(dot(n, l), 0.0);
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 hv = normalize(l + v);
    float spec = diff > 0.0 ? pow(max(dot(n, hv), 0.0), uShininess) * uSpecular : 0.0;
    float sh = shadowFactor(n);
    vec3 c = base.rgb * (uAmbient + uLightColor * diff * sh) + uLightColor * spec * sh;
    float dist = length(uCameraPos - vWorldPos);
    float fog = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, fog), base.a);
}
)";

// The matrix choice must stay the same as in kLitVertex, or shadows would separate from the meshes
// that cast them.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in float aBone;
uniform mat4 uModel;
uniform mat4 uBones[64];
uniform int uSkinned;
uniform mat4 uLightViewProj;
void main() {
    mat4 m = uSkinned != 0 ? uBones[int(aBone + 0.5)] : uModel;
    gl_Position = uLightViewProj * m * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kDepthFragment = R"(
precision highp float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Builds one screen-covering triangle from gl_VertexID, with no attributes: vertices 0, 1 and 2
// land at (-1,-1), (3,-1) and (-1,3). Depth 0.9999 stays just inside the far plane.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float t = clamp(dir.y * 1.6, 0.0, 1.0);
    vec3 ground = uHorizon * 0.82;
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, sqrt(t)) : mix(uHorizon, ground, clamp(-dir.y * 4.0, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

inline constexpr const char* kLineVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

inline constexpr const char* kLineFragment = R"(
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Positions are pixels from the top left, so y is flipped: on a 1280x720 screen (640,180) becomes
// (0,0.5).
inline constexpr const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
uniform vec2 uScreen;
out vec2 vUV;
void main() {
    vUV = aUV;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// With uAlphaOnly the texture acts as a mask: its alpha scales the colour's alpha and its RGB is
// ignored.
inline constexpr const char* kOverlayFragment = R"(
precision highp float;
in vec2 vUV;
uniform vec4 uColor;
uniform int uHasTexture;
uniform int uAlphaOnly;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = clamp(uColor, 0.0, 1.0);
    if (uHasTexture != 0) {
        vec4 t = texture(uTexture, vUV);
        c = uAlphaOnly != 0 ? vec4(c.rgb, c.a * t.a) : c * t;
    }
    fragColor = c;
}
)";

} // namespace engine::gl
