#pragma once
// Project-wide settings from assets/project.json: they outlive every scene.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/Vec3.h"

namespace engine {

/// One graphics quality preset (the renderer reads it; the game picks one by index).
struct QualityLevel {
    std::string name;         ///< Shown in tools ("Low", "Medium", "Normal").
    bool shadows = true;      ///< Shadow maps on.
    float renderScale = 1.0f; ///< Fraction of the window resolution the 3D view renders at.
    bool particles = true;    ///< Particle effects drawn.
    int msaa = 4;             ///< Samples per pixel of the 3D view (1: no multisampling).
    int shadowMapSize = 2048; ///< Shadow map texels per side.
};

struct ProjectSettings {
    static constexpr int kLayerCount = 32;

    std::string firstScene = "Splash";                 ///< Scene started when no --scene is given.
    float physicsStep = 0.02f;                         ///< Fixed physics step length (s).
    Vec3 gravity{0.0f, -9.81f, 0.0f};                  ///< World gravity (m/s^2).
    std::array<std::string, kLayerCount> layerNames{}; ///< Empty for unnamed layers.
    /// Bit j of entry i: layers i and j collide by default (kept symmetric).
    std::array<uint32_t, kLayerCount> layerCollisions{};
    std::vector<QualityLevel> qualityLevels; ///< By index.
    int defaultQuality = 2;                  ///< Quality index at start-up.
    int windowWidth = 1280;                  ///< Window size (px).
    int windowHeight = 720;
    int targetFrameRate = 60; ///< Frames per second asked of the window back end at start-up.

    ProjectSettings();
    /// Reads a project file; throws DataError naming the file and place for bad content.
    static ProjectSettings load(const std::filesystem::path& file);

    /// Layer index of a name, or -1.
    int layerByName(const std::string& name) const;
    /// Whether layers a and b collide by default.
    bool layersCollide(int a, int b) const;
    void setLayersCollide(int a, int b, bool on);
};

} // namespace engine
