/*
 * Draws frames with OpenGL in an SDL window. drawFrame sizes the off-screen targets, renders
 * shadow depth from the light, draws sky, meshes and debug lines into the scene buffer, resolves
 * and scales that to the window, and puts the overlay on top. Meshes, textures and rendered text
 * are uploaded on first use and cached; a changed version number triggers a new upload of a mesh
 * or texture, while text is dropped after long disuse. setQuality only marks the targets stale, so
 * new ones appear with the next drawFrame. readPixels reads the window's buffer, so it belongs
 * after drawFrame and before present.
 */
#include "engine/render/gl/GlBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>

#include "engine/render/gl/GlShaders.h"

namespace engine {

namespace {
constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Bones past this count are not sent to the shaders: an item with 70 uploads its first 64.
constexpr int kMaxBones = 64;
constexpr int64_t kCacheFrames = 240; // frames an unused text texture survives

// Nine packed floats, 36 bytes. The order must match the attribute offsets set in upload, and the
// bone index travels as a float so that one buffer type serves the whole vertex.
struct Vertex {
    float px, py, pz, nx, ny, nz, u, v, bone;
};

// Like the other setters here, this writes to the program in use, so glUseProgram(prog) must come
// first. A name the program does not have gives location -1, which OpenGL ignores. GL_FALSE sends
// the matrix untransposed, so Mat4 must hold its columns one after another.
void setMat(unsigned prog, const char* name, const Mat4& m) {
    glUniformMatrix4fv(glGetUniformLocation(prog, name), 1, GL_FALSE, m.data());
}
void setVec3(unsigned prog, const char* name, Vec3 v) {
    glUniform3f(glGetUniformLocation(prog, name), v.x, v.y, v.z);
}
void setColor3(unsigned prog, const char* name, Color c) {
    glUniform3f(glGetUniformLocation(prog, name), c.r, c.g, c.b);
}
void setInt(unsigned prog, const char* name, int v) {
    glUniform1i(glGetUniformLocation(prog, name), v);
}
void setFloat(unsigned prog, const char* name, float v) {
    glUniform1f(glGetUniformLocation(prog, name), v);
}

// A vertex array over one interleaved float buffer with attributes of the given sizes, in order.
void makeStreamVertexArray(unsigned& vao, unsigned& vbo, std::initializer_list<int> sizes) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Sizes {3, 4} give a stride of 7 floats or 28 bytes, with attribute 0 at byte 0 and attribute
    // 1 at byte 12. Each attribute remembers the buffer bound at the time of the pointer call,
    // which is why vbo is bound above.
    int stride = 0;
    for (int n : sizes)
        stride += n;
    int offset = 0;
    unsigned index = 0;
    for (int n : sizes) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index++, n, GL_FLOAT, GL_FALSE, GLsizei(stride * sizeof(float)),
                              reinterpret_cast<void*>(std::size_t(offset) * sizeof(float)));
        offset += n;
    }
}

// A variable that is set but empty counts as no display.
bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}
} // namespace

GlBackend::GlBackend(const GlWindowSettings& s) {
    // SDL reads this variable when video starts, so it has to be set before SDL_InitSubSystem. The
    // last argument 0 keeps a driver the user has already chosen in the environment.
    if (!haveDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot start video: ") + SDL_GetError());
    // These attributes only affect contexts created afterwards, so askFor must run before each
    // attempt. It requests either OpenGL ES 3.0 or desktop core 3.3.
    auto askFor = [](bool gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    };
    // PARKRIDER_GLES=1 asks for the mobile dialect first, so desktop runs can check the shaders in it.
    const char* forceGles = std::getenv("PARKRIDER_GLES");
    const bool gles = s.preferGles || (forceGles && std::string(forceGles) == "1");
    askFor(gles);
    // The buffer attributes go before SDL_CreateWindow, since the window's pixel format is chosen
    // there.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= s.visible ? (SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE) : SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                               s.height, flags);
    if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    context_ = SDL_GL_CreateContext(window_);
    // compile picks its shader header by es_, so this must match the context actually obtained
    // before the first program is built.
    es_ = gles;
    if (!context_) {
        // Some drivers offer only one of the two; the shaders are written for both.
        askFor(!gles);
        context_ = SDL_GL_CreateContext(window_);
        es_ = !gles;
    }
    if (!context_)
        throw std::runtime_error(std::string("cannot create an OpenGL context: ") + SDL_GetError());
    // A hidden window gets interval 0 even when vsync is asked for, so its swaps do not wait for a
    // screen refresh.
    SDL_GL_SetSwapInterval(s.vsync && s.visible ? 1 : 0);
    if (TTF_WasInit() == 0) TTF_Init();

    litProgram_ = compile(gl::kLitVertex, gl::kLitFragment);
    depthProgram_ = compile(gl::kDepthVertex, gl::kDepthFragment);
    skyProgram_ = compile(gl::kSkyVertex, gl::kSkyFragment);
    lineProgram_ = compile(gl::kLineVertex, gl::kLineFragment);
    overlayProgram_ = compile(gl::kOverlayVertex, gl::kOverlayFragment);

    // The core profile refuses to draw without a bound vertex array, even when no attributes are
    // read. drawSky binds this empty one.
    glGenVertexArrays(1, &emptyVao_);
    // Lines: position (3) + colour (4); overlay quads: position (2) + uv (2).
    makeStreamVertexArray(lineVao_, lineVbo_, {3, 4});
    makeStreamVertexArray(quadVao_, quadVbo_, {2, 2});
    glBindVertexArray(0);
}

GlBackend::~GlBackend() {
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    // OpenGL objects can only be deleted while their context exists, so the order is GPU objects,
    // then the context, then the window. When the context was never created there is nothing to
    // delete.
    if (context_) {
        for (auto& [k, m] : meshes_) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ebo);
        }
        for (auto& [k, t] : textures_)
            glDeleteTextures(1, &t.id);
        for (auto& [k, t] : texts_)
            glDeleteTextures(1, &t.id);
        releaseTargets();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
}

// Puts the dialect header in front of both sources. The #version line has to come first in a
// shader, so the sources must not bring their own. A compile or link failure throws with the
// driver's log.
unsigned GlBackend::compile(const char* vs, const char* fs) {
    const std::string header =
        es_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    auto stage = [&](GLenum type, const char* src) {
        const unsigned sh = glCreateShader(type);
        const std::string full = header + src;
        const char* p = full.c_str();
        glShaderSource(sh, 1, &p, nullptr);
        glCompileShader(sh);
        int ok = 0;
        glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetShaderInfoLog(sh, sizeof log, nullptr, log);
            throw std::runtime_error(std::string("shader does not compile: ") + log);
        }
        return sh;
    };
    const unsigned v = stage(GL_VERTEX_SHADER, vs);
    const unsigned f = stage(GL_FRAGMENT_SHADER, fs);
    const unsigned prog = glCreateProgram();
    glAttachShader(prog, v);
    glAttachShader(prog, f);
    glLinkProgram(prog);
    // Deleting the stages here only marks them: they stay alive while attached and go away with
    // the program.
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(prog, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shader program does not link: ") + log);
    }
    return prog;
}

// Clamps the scale to 0.25 to 1 and the sample count to at least 1, then zeroes the remembered
// size. ensureTargets never computes a size below 1, so its comparison must fail and everything is
// rebuilt, shadow map included.
void GlBackend::setQuality(const QualityLevel& q) {
    quality_ = q;
    quality_.renderScale = std::clamp(q.renderScale, 0.25f, 1.0f);
    quality_.msaa = std::max(1, q.msaa);
    // Targets are rebuilt on the next frame with the new sample count and scale.
    targetW_ = targetH_ = 0;
}

// Returns the cached buffers while the version matches, so whoever edits a mesh has to change its
// version or the old shape stays on screen. The vao test catches a new entry whose version happens
// to equal the mesh's.
GlBackend::GpuMesh& GlBackend::upload(const Mesh& mesh) {
    GpuMesh& g = meshes_[&mesh];
    if (g.version == mesh.version && g.vao) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    std::vector<Vertex> verts(mesh.positions.size());
    // An optional array counts only when it has one entry per position. Otherwise it is ignored as
    // a whole, and every vertex gets the up normal, a default uv or bone 0.
    const bool hasNormals = mesh.normals.size() == mesh.positions.size();
    const bool hasUv = mesh.uvs.size() == mesh.positions.size();
    const bool hasBones = mesh.boneIndices.size() == mesh.positions.size();
    for (std::size_t i = 0; i < verts.size(); ++i) {
        const Vec3 p = mesh.positions[i];
        const Vec3 n = hasNormals ? mesh.normals[i] : Vec3::up();
        const Vec2 uv = hasUv ? mesh.uvs[i] : Vec2{};
        verts[i] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, hasBones ? float(mesh.boneIndices[i]) : 0.0f};
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so it is made while g.vao is bound.
    // The array is unbound at the end so that later index bindings cannot change this mesh.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    // The four attributes start at bytes 0, 12, 24 and 32 of the 36-byte vertex: position, normal,
    // uv and bone.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    glBindVertexArray(0);
    g.version = mesh.version;
    g.indexCount = int(mesh.indices.size());
    return g;
}

// Uploads when the texture is new or its version changed. A cache hit returns without binding, so
// callers bind the id themselves. An upload binds on the active unit, which must therefore not be
// the one holding the shadow map.
unsigned GlBackend::texture(const Texture& t) {
    GpuTexture& g = textures_[&t];
    if (g.id && g.version == t.version) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t.pixels.data());
    // The minifying filter set below reads smaller levels, so they are rebuilt after every upload;
    // without them the texture would be incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    g.version = t.version;
    return g.id;
}

// Renders each distinct text, size and weight once, in white, so that uColor can tint it and the
// same words in two colours share a texture. Returns null when the font does not open or rendering
// fails. A font that failed is stored as null and tried again on the next call.
GlBackend::TextTexture* GlBackend::textTexture(const std::string& text, int px, bool bold) {
    auto key = std::make_tuple(text, px, bold);
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font*& font = fonts_[{px, bold}];
    if (!font) font = TTF_OpenFont(bold ? kFontBold : kFontRegular, px);
    if (!font) return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    // SDL names this format by its packed value; on little-endian machines the bytes lie in memory
    // as R, G, B, A, which is what GL_RGBA with unsigned bytes expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    TextTexture t;
    t.w = rgba->w;
    t.h = rgba->h;
    t.lastUsed = frame_;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // SDL may pad its rows, so the real row length is given in pixels: a pitch of 416 bytes means
    // 104 pixels. It goes back to 0 afterwards because texture() uploads tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    return &(texts_[key] = t);
}

// Zeroing the names makes a repeated call do nothing, and lets other methods test sceneFbo_ and
// shadowTex_ to learn whether a target exists.
void GlBackend::releaseTargets() {
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (sceneColor_) glDeleteRenderbuffers(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    sceneFbo_ = sceneColor_ = sceneDepth_ = resolveFbo_ = resolveColor_ = shadowFbo_ = shadowTex_ = 0;
    shadowSize_ = 0;
}

void GlBackend::ensureTargets(int w, int h) {
    // A 1280 x 720 window at scale 0.5 gets 640 x 360 targets. The lower bound of 1 keeps a tiny
    // window from asking for an empty buffer.
    const int sw = std::max(1, int(std::lround(w * quality_.renderScale)));
    const int sh = std::max(1, int(std::lround(h * quality_.renderScale)));
    int maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The wanted sample count is capped by what the driver supports, so 8 becomes 4 where
    // GL_MAX_SAMPLES is 4.
    const int samples = std::min(quality_.msaa, std::max(1, maxSamples));
    // This runs every frame and normally ends here. A new window size, scale or sample count
    // releases and recreates all targets, since their storage is not resized in place.
    if (sw == targetW_ && sh == targetH_ && samples == targetSamples_ && sceneFbo_) return;
    releaseTargets();
    targetW_ = sw;
    targetH_ = sh;
    targetSamples_ = samples;
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glGenRenderbuffers(1, &sceneColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    // Zero samples means plain storage without multisampling. Colour and depth must use the same
    // count or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8, sw, sh);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_DEPTH_COMPONENT24, sw,
                                     sh);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    // A multisampled image can only be resolved at its own size; scaling happens in a second blit.
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glGenRenderbuffers(1, &resolveColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sw, sh);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    // With shadows off, shadowTex_ stays 0 after releaseTargets, and drawFrame and drawItems both
    // skip shadows on that.
    if (quality_.shadows) {
        shadowSize_ = std::clamp(quality_.shadowMapSize, 256, 4096);
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Depth is read without a comparison mode, and OpenGL ES does not allow linear filtering
        // of such a texture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // This framebuffer holds depth only, so colour drawing and reading are switched off for it
        // to count as complete on desktop OpenGL. glDrawBuffers is used because ES has no
        // glDrawBuffer.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Renders the casting items' depth as seen from the light. It leaves the shadow framebuffer and
// its viewport set, so drawFrame has to bind the scene target again afterwards.
void GlBackend::drawShadowPass(const std::vector<DrawItem>& items, const Mat4& lightViewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(depthProgram_);
    setMat(depthProgram_, "uLightViewProj", lightViewProj);
    for (const auto& it : items) {
        if (!it.mesh || !it.castShadows || it.mesh->indices.empty()) continue;
        GpuMesh& g = upload(*it.mesh);
        const bool skinned = !it.bones.empty();
        setInt(depthProgram_, "uSkinned", skinned ? 1 : 0);
        // Bone matrices already lead to world space, so a skinned item sends them in place of
        // uModel. The call reads them as one run of floats starting at bones[0].
        if (skinned)
            glUniformMatrix4fv(glGetUniformLocation(depthProgram_, "uBones"),
                               std::min<int>(kMaxBones, int(it.bones.size())), GL_FALSE, it.bones[0].data());
        else
            setMat(depthProgram_, "uModel", it.model);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
    }
}

void GlBackend::drawSky(const RenderView& view, const Mat4& viewProj) {
    glUseProgram(skyProgram_);
    setMat(skyProgram_, "uInvViewProj", viewProj.inverse());
    setColor3(skyProgram_, "uTop", view.skyTop);
    setColor3(skyProgram_, "uHorizon", view.skyHorizon);
    // The sky must leave the cleared depth untouched, or meshes drawn after it could fail the
    // depth test. Writing is turned back on because the meshes need it, and because glClear obeys
    // the same mask.
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

// Draws items in list order with one program, setting the frame's values once and the material,
// colour and transform per item. Each per-item uniform that matters is set again every time, since
// uniforms keep their value from the previous item.
void GlBackend::drawItems(const std::vector<DrawItem>& items, const RenderView& view, const Mat4& viewProj,
                          const Mat4& lightViewProj) {
    glUseProgram(litProgram_);
    setMat(litProgram_, "uViewProj", viewProj);
    setMat(litProgram_, "uLightViewProj", lightViewProj);
    setVec3(litProgram_, "uLightDir", view.lightDirection.normalized());
    setColor3(litProgram_, "uLightColor",
              {view.lightColor.r * view.lightIntensity, view.lightColor.g * view.lightIntensity,
               view.lightColor.b * view.lightIntensity, 1});
    setColor3(litProgram_, "uAmbient", view.ambient);
    setVec3(litProgram_, "uCameraPos", view.cameraPosition);
    // Fog takes the horizon colour, which is also the clear colour, so distant meshes fade toward
    // the sky behind them.
    setColor3(litProgram_, "uFogColor", view.skyHorizon);
    glUniform2f(glGetUniformLocation(litProgram_, "uFog"), view.fogStart, view.fogEnd);
    const bool shadows = quality_.shadows && shadowTex_;
    setInt(litProgram_, "uShadows", shadows ? 1 : 0);
    setInt(litProgram_, "uShadowMap", 1);
    setInt(litProgram_, "uTexture", 0);
    // One texel as a fraction of the map: 1/2048 for a 2048 map, and 0 when there is none to
    // divide by.
    setFloat(litProgram_, "uShadowTexel", shadows ? 1.0f / float(shadowSize_) : 0.0f);
    // The shadow map goes on unit 1, then unit 0 becomes active again, because texture() and the
    // material binding below act on the active unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex_ : 0);
    glActiveTexture(GL_TEXTURE0);
    static const Material kDefault;
    for (const auto& it : items) {
        if (!it.mesh || it.mesh->indices.empty()) continue;
        const Material& m = it.material ? *it.material : kDefault;
        GpuMesh& g = upload(*it.mesh);
        const Color c{m.baseColor.r * it.tint.r, m.baseColor.g * it.tint.g, m.baseColor.b * it.tint.b,
                      m.baseColor.a * it.tint.a};
        glUniform4f(glGetUniformLocation(litProgram_, "uColor"), c.r, c.g, c.b, c.a);
        setInt(litProgram_, "uHasTexture", m.texture ? 1 : 0);
        if (m.texture) glBindTexture(GL_TEXTURE_2D, texture(*m.texture));
        setInt(litProgram_, "uUnlit", m.unlit ? 1 : 0);
        setFloat(litProgram_, "uSpecular", m.specular);
        setFloat(litProgram_, "uShininess", m.shininess);
        const bool skinned = !it.bones.empty();
        setInt(litProgram_, "uSkinned", skinned ? 1 : 0);
        if (skinned)
            glUniformMatrix4fv(glGetUniformLocation(litProgram_, "uBones"),
                               std::min<int>(kMaxBones, int(it.bones.size())), GL_FALSE, it.bones[0].data());
        else
            setMat(litProgram_, "uModel", it.model);
        // Blending depends on material alpha times tint alpha: 0.8 x 0.5 = 0.4 blends, while alpha
        // inside the texture does not turn it on. Blended items still write depth, so one must
        // come after whatever should show through it.
        if (c.a < 0.999f) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
        glDisable(GL_BLEND);
    }
}

void GlBackend::drawLines(const std::vector<DebugLine>& lines, const Mat4& viewProj) {
    if (lines.empty()) return;
    std::vector<float> data;
    // Each line needs two ends of 7 floats, position and colour, matching the layout of lineVao_.
    // Depth testing is still on from drawFrame, so meshes in front hide the lines.
    data.reserve(lines.size() * 14);
    for (const auto& l : lines) {
        for (Vec3 p : {l.from, l.to}) {
            data.insert(data.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
        }
    }
    glUseProgram(lineProgram_);
    setMat(lineProgram_, "uViewProj", viewProj);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, GLsizei(lines.size() * 2));
}

// Paints items in order, later ones over earlier ones, in window pixels. It runs after the scene
// was scaled, so text stays sharp at a low render scale.
void GlBackend::drawOverlay(const Overlay& overlay, int w, int h) {
    if (overlay.items.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(overlayProgram_);
    glUniform2f(glGetUniformLocation(overlayProgram_, "uScreen"), float(w), float(h));
    setInt(overlayProgram_, "uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    auto quad = [&](float x, float y, float qw, float qh, float u0, float v0, float u1, float v1) {
        // Two triangles share the diagonal from top left to bottom right, as six vertices of x, y,
        // u, v.
        const float d[] = {x, y, u0, v0, x + qw, y,      u1, v0, x + qw, y + qh, u1, v1,
                           x, y, u0, v0, x + qw, y + qh, u1, v1, x,      y + qh, u0, v1};
        glBufferData(GL_ARRAY_BUFFER, sizeof d, d, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    };
    // Overlay y runs down from the top while glScissor counts from the bottom: with h = 720, cy =
    // 100 and ch = 50 the box starts at 570. The else branch matters because the previous item's
    // scissor would otherwise stay on.
    auto clip = [&](float cx, float cy, float cw, float ch) {
        if (cw > 0 && ch > 0) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(int(cx), int(float(h) - cy - ch), int(std::ceil(cw)), int(std::ceil(ch)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    };
    for (const auto& item : overlay.items) {
        if (!item.isText) {
            const OverlayQuad& q = item.quad;
            clip(q.clipX, q.clipY, q.clipW, q.clipH);
            glUniform4f(glGetUniformLocation(overlayProgram_, "uColor"), q.color.r, q.color.g, q.color.b,
                        q.color.a);
            setInt(overlayProgram_, "uHasTexture", q.texture ? 1 : 0);
            setInt(overlayProgram_, "uAlphaOnly", 0);
            if (q.texture) glBindTexture(GL_TEXTURE_2D, texture(*q.texture));
            quad(q.x, q.y, q.w, q.h, q.u0, q.v0, q.u1, q.v1);
        } else {
            const OverlayText& t = item.text;
            if (t.text.empty()) continue;
            // Sizes are rounded to whole pixels, at least 4, so 13.6 and 14.2 share one font and
            // one cached texture.
            TextTexture* tt = textTexture(t.text, std::max(4, int(std::lround(t.fontSize))), t.bold);
            if (!tt) continue;
            clip(t.clipX, t.clipY, t.clipW, t.clipH);
            glUniform4f(glGetUniformLocation(overlayProgram_, "uColor"), t.color.r, t.color.g, t.color.b,
                        t.color.a);
            setInt(overlayProgram_, "uHasTexture", 1);
            setInt(overlayProgram_, "uAlphaOnly", 1);
            glBindTexture(GL_TEXTURE_2D, tt->id);
            // The quad has the texture's own size and starts on a whole pixel, so texels land one
            // to one on pixels and letters do not blur.
            quad(std::round(t.x), std::round(t.y), float(tt->w), float(tt->h), 0, 0, 1, 1);
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // Drop text nobody drew for a while (scores and timers change every frame).
    for (auto it = texts_.begin(); it != texts_.end();) {
        // Text last used in frame 259 goes in frame 500, as 241 exceeds 240; text from frame 260
        // stays. This runs after the loop above, so no texture is deleted while it is still needed
        // for drawing.
        if (frame_ - it->second.lastUsed > kCacheFrames) {
            glDeleteTextures(1, &it->second.id);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlBackend::drawFrame(int width, int height, const RenderView& view, const std::vector<DrawItem>& items,
                          const std::vector<DebugLine>& lines, const Overlay& overlay) {
    ++frame_;
    int w = width, h = height;
    // The window's real pixel size replaces the size passed in. A zero size ends the frame before
    // the aspect ratio divides by h, and leaves the last drawn size unchanged.
    drawableSize(w, h);
    if (w <= 0 || h <= 0) return;
    lastW_ = w;
    lastH_ = h;
    ensureTargets(w, h);

    const float aspect = float(w) / float(h);
    const Mat4 proj = Mat4::perspective(view.fieldOfView, aspect, view.nearClip, view.farClip);
    const Mat4 viewProj = proj * Mat4::view(view.cameraPosition, view.cameraRotation);

    // The shadow box follows the camera: 60 m around the point 20 m ahead of it.
    const Vec3 focus = view.cameraPosition + view.cameraRotation.forward() * 20.0f;
    const Vec3 ld = view.lightDirection.normalized();
    // A light pointing almost straight down is nearly parallel to the up vector, which would leave
    // the roll undefined, so forward is used instead. The default direction has a normalized y of
    // about -0.89 and still uses up.
    const Quat lightRot = Quat::lookRotation(ld, std::fabs(ld.y) > 0.99f ? Vec3::forward() : Vec3::up());
    const float extent = 60.0f;
    // The light's eye sits 150 m back from the focus, so the 0.5 to 300 m range reaches about 150
    // m to either side of it. The box is 120 m wide, which makes a texel of a 2048 map about 6 cm.
    const Mat4 lightViewProj = Mat4::orthographic(-extent, extent, -extent, extent, 0.5f, 300.0f) *
                               Mat4::view(focus - ld * 150.0f, lightRot);
    if (quality_.shadows && shadowTex_) drawShadowPass(items, lightViewProj);

    // Target and viewport are set again here because the shadow pass may have left its own.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glViewport(0, 0, targetW_, targetH_);
    glClearColor(view.skyHorizon.r, view.skyHorizon.g, view.skyHorizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    // Our meshes wind their front faces clockwise (left-handed world, no mirroring on the way to
    // the screen), so lighting flips normals of faces seen from behind by that rule.
    glFrontFace(GL_CW);
    drawSky(view, viewProj);
    drawItems(items, view, viewProj, lightViewProj);
    drawLines(lines, viewProj);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    // The first copy merges the samples at equal size; the second stretches the result to the
    // window, such as 640 x 360 to 1280 x 720, with linear filtering.
    glBlitFramebuffer(0, 0, targetW_, targetH_, 0, 0, targetW_, targetH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, targetW_, targetH_, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    drawOverlay(overlay, w, h);
}

// Returns false until a frame has been drawn, leaving the arguments untouched; otherwise it sets
// the size and resizes the buffer itself.
bool GlBackend::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (lastW_ <= 0 || lastH_ <= 0) return false;
    width = lastW_;
    height = lastH_;
    std::vector<uint8_t> raw(std::size_t(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    rgba.resize(raw.size());
    const std::size_t row = std::size_t(width) * 4;
    // OpenGL returns the bottom row first, so the rows are flipped: at height 720, output row 0
    // comes from raw row 719.
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.begin() + std::ptrdiff_t((height - 1 - y) * row), row,
                    rgba.begin() + std::ptrdiff_t(y * row));
    return true;
}

void GlBackend::present() {
    SDL_GL_SwapWindow(window_);
}

// Gives pixels rather than window units, which differ on dense screens: a 1280-unit window can be
// 2560 pixels wide.
void GlBackend::drawableSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window_, &w, &h);
}

std::string GlBackend::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    // SDL returns null when no video driver is running, and a std::string cannot be built from
    // null.
    return d ? d : "";
}

} // namespace engine
