#pragma once
// A diagnostic component for test scenes: it logs its lifecycle, counts its frames and physics
// steps, and can run a timed routine, pause time and load the next scene. The runner's report
// lists every probe under "probes".
#include <string>

#include "engine/input/ActionSet.h"
#include "engine/scene/Component.h"
#include "engine/scene/Schema.h"

namespace engine {

class Probe : public Component {
    ENGINE_COMPONENT(Probe)
  public:
    std::string label = "probe"; ///< Prefix of its log lines.
    int routineFrames = 0;       ///< Frames the start routine waits first.
    float routineSeconds = 0.0f; ///< Then scaled seconds it waits (s); no routine when both are 0.
    std::string nextScene;       ///< Loaded when the routine finishes (empty: none).
    int pauseAtFrame = -1;       ///< Frame number whose onFrame sets the time scale to 0.
    int resumeAtFrame = -1;      ///< Frame number whose onFrame sets the time scale back to 1.
    bool keepAlive = false;      ///< Kept alive across scene loads from onCreate on.
    Ref<SceneObject> target;     ///< Logged at start, proving references resolve.
    AssetRef<ActionSet> actions; ///< Action set of the watched action.
    std::string watchAction;     ///< Enabled at start; its press and release edges are logged.

    int frames = 0;       ///< onFrame calls so far.
    int physicsSteps = 0; ///< onPhysicsStep calls so far.
    bool started = false; ///< onStart ran.

  private:
    InputAction* watched_ = nullptr;

  public:
    void describe(Schema& s) override;
    void onCreate() override;
    void onActivate() override;
    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onDestroy() override;
};

} // namespace engine
