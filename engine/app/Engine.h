#pragma once
// The engine: owns every system and every setting that outlives a scene, and runs the frame:
//  1. pending scene load   2. System::beginFrame (input)   3. pending onStart calls
//  4. physics steps: onPhysicsStep of every component, then System::physicsStep (simulation and
//     contact callbacks), as many whole steps as the scaled time allows (none at time scale 0)
//  5. onFrame of every component   6. timed routines   7. System::animate
//  8. System::lateUpdate, System::render   9. deferred destroys
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/app/ProjectSettings.h"
#include "engine/app/RunOptions.h"
#include "engine/app/System.h"
#include "engine/app/Time.h"
#include "engine/scene/SceneObject.h"

#ifndef PARKRIDER_ASSETS_DIR
#define PARKRIDER_ASSETS_DIR "assets"
#endif

namespace engine {

class Preferences;
class AssetStore;

/// Start-up settings of an Engine.
struct EngineConfig {
    std::filesystem::path assetsDir = PARKRIDER_ASSETS_DIR; ///< Root of scenes, UI, audio, data.
    std::filesystem::path prefsFile;                        ///< Empty: the user's data directory.
    bool headless = true;                                   ///< No window, no sound device.
    int width = 1280;                                       ///< Screen size in pixels.
    int height = 720;
    std::optional<ScreenRect> safeArea; ///< Safe area (px); absent: the whole screen.
    bool debugDraw = false;             ///< Draw debug lines (development builds).
};

class Engine {
  public:
    Engine() : Engine(EngineConfig{}) {}
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    /// Project-wide settings (assets/project.json, defaults when the file is absent).
    const ProjectSettings& project() const { return project_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }

    /// Runs one frame of `unscaledDt` seconds.
    void advanceFrame(float unscaledDt);

    // Scenes ------------------------------------------------------------------------------------
    /// Requests a scene load by name (assets/scenes/<name>.scene.json); it happens at the start of
    /// the next frame. Throws engine::DataError for a missing or broken file when it is carried out.
    void loadScene(const std::string& name);
    /// Loads at once (start-up and tests); objects not kept alive are destroyed first.
    void loadSceneNow(const std::string& name);
    /// Loads a scene file from any path at once (tests).
    void loadSceneFile(const std::filesystem::path& file);
    const std::string& activeSceneName() const { return activeScene_; }
    int scenesLoaded() const { return scenesLoaded_; }
    bool hasPendingSceneLoad() const { return !pendingScene_.empty(); }

    /// Creates an empty object (a root of the active scene, or a child of `parent`).
    SceneObject& createObject(const std::string& name, SceneObject* parent = nullptr);
    /// Copies an object tree; references inside the tree point to the copies.
    SceneObject& copy(const SceneObject& original, SceneObject* parent = nullptr);
    /// Destroys at the end of the frame; the object and its children stop getting callbacks now.
    void destroy(SceneObject& o);
    /// Destroys at once.
    void destroyImmediate(SceneObject& o);
    /// Keeps a root object (and its tree) alive across scene loads.
    void keepAlive(SceneObject& o);

    /// Root objects of the active scene, then the kept-alive roots.
    std::vector<SceneObject*> roots() const;
    /// Visits every object depth first in scene order (active scene, then kept-alive objects).
    void forEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive = false) const;
    /// First object with this name (active only).
    SceneObject* findObject(const std::string& name) const;
    /// First enabled component of type T on an active object, in scene order.
    template <class T> T* findComponent() const {
        T* found = nullptr;
        forEachComponentWhile([&](Component& c) {
            if (auto* p = dynamic_cast<T*>(&c); p && c.enabled()) {
                found = p;
                return false;
            }
            return true;
        });
        return found;
    }
    /// Every enabled component of type T on active objects, in scene order.
    template <class T> std::vector<T*> findComponents() const {
        std::vector<T*> out;
        forEachComponentWhile([&](Component& c) {
            if (auto* p = dynamic_cast<T*>(&c); p && c.enabled()) out.push_back(p);
            return true;
        });
        return out;
    }
    void forEachComponentWhile(const std::function<bool(Component&)>& fn) const;

    // Systems -----------------------------------------------------------------------------------
    /// The system of type T, created on first use (T needs a constructor taking Engine&).
    template <class T> T& system() {
        auto it = systemsByType_.find(typeid(T));
        if (it != systemsByType_.end()) return static_cast<T&>(*it->second);
        auto s = std::make_unique<T>(*this);
        T& ref = *s;
        addSystem(typeid(T), std::move(s));
        return ref;
    }
    template <class T> T* findSystem() const {
        auto it = systemsByType_.find(typeid(T));
        return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Global settings -------------------------------------------------------------------------
    /// Graphics quality index into project().qualityLevels (survives scene loads).
    int qualityLevel() const { return qualityLevel_; }
    /// Sets the quality index, clamped to the defined levels.
    void setQualityLevel(int index);

    /// The preferences store (defined with the prefs module).
    Preferences& prefs();
    /// Loaded assets by path (defined with the scene-data module).
    AssetStore& assets();

    /// Engine bookkeeping, called by SceneObject.
    void componentAttached(Component& c);
    void objectActivationChanged(SceneObject& o, bool active);
    bool isLoadingScene() const { return loadingScene_; }

  private:
    void addSystem(std::type_index type, std::unique_ptr<System> s);
    void runPendingStarts();
    void runRoutines();
    void runDestroys();
    void unloadScene();
    void finishSceneLoad();
    void destroyTree(SceneObject& o);

    EngineConfig config_;
    ProjectSettings project_;
    Time time_;
    int qualityLevel_ = 0;
    std::vector<std::unique_ptr<System>> systems_;
    std::unordered_map<std::type_index, System*> systemsByType_;
    std::vector<std::shared_ptr<SceneObject>> sceneRoots_;
    std::vector<std::shared_ptr<SceneObject>> keepAliveRoots_;
    std::vector<std::weak_ptr<SceneObject>> pendingDestroys_;
    std::vector<std::weak_ptr<Component>> pendingStarts_;
    std::string activeScene_;
    std::string pendingScene_;
    int scenesLoaded_ = 0;
    bool loadingScene_ = false;
};

} // namespace engine
