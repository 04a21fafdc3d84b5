#pragma once
// The rider controller: the scene component on the riding body. Its operations are split by concern:
//   Controller.cpp          creation, start and the frame step
//   Controller_Physics.cpp  the physics step, the contact check and the probes
//   Controller_Landing.cpp  touch-down, take-off and the crash rules
//   Controller_Flight.cpp   flight planning (vertical-ramp flights, rail landings)
//   Controller_Ground.cpp   free ground riding and the jump
//   Controller_Grind.cpp    rail grinding and its timed routines
//   Controller_Air.cpp      air movement and trick rotations
//   Controller_Searches.cpp landing-spot searches and the radial wheel probe
#include <cstdint>
#include <optional>
#include <string>

#include "engine/math/Quat.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Schema.h"
#include "game/GAME/Scripts/Bike.h"
#include "game/GAME/Scripts/ControllerOutput.h"
#include "game/GAME/Scripts/RailLandingPlan.h"
#include "game/GAME/Scripts/Rider.h"
#include "game/GAME/Scripts/SecondTrickCommand.h"
#include "game/GAME/Scripts/SoundController.h"
#include "game/GAME/Scripts/TrickCommand.h"
#include "game/GAME/Scripts/VerticalRamp.h"

namespace engine {
class ActionSet;
class InputAction;
class RigidBody;
class BoxCollider;
class Collider;
class SplineContainer;
} // namespace engine

namespace game {

/// The rider controller on the riding body: input, frame step, physics step, contact probes,
/// touch-down and take-off, flight planning, crash rules and the movement modes.
class Controller : public engine::Component {
    ENGINE_COMPONENT(Controller)
  public:
    Controller();
    ~Controller() override;

    void describe(engine::Schema& s) override;

    // Scene references (scene data; only read) ---------------------------------------------------
    /// The action set holding the eight input actions.
    engine::AssetRef<engine::ActionSet> inputActions;
    /// Layers that count as ground for the ground rays and the wheel probes (bit mask).
    int32_t groundLayer = 0;
    /// Layers that count as rails for the rail probes and the rail search (bit mask).
    int32_t grindingLayer = 0;
    /// The rider figure: alive test, vulnerability, crash.
    engine::ComponentRef<Rider> rider;
    /// The bike's animation driver; carries the four probe boxes.
    engine::ComponentRef<Bike> bike;
    /// The scene's trick output.
    engine::ComponentRef<ControllerOutput> controllerOutput;
    /// The grinding effect, active while a grind's particles are on.
    engine::Ref<engine::SceneObject> GrindingParticles;

    // References taken at creation and start ------------------------------------------------------
    /// The riding body: the rigid body on this object (taken at creation).
    engine::RigidBody* r = nullptr;
    /// The bike's one-shot sounds (taken at start from the bike's object).
    SoundController* bikeSoundController = nullptr;

    // Riding-phase flags --------------------------------------------------------------------------
    /// The body is on the ground.
    bool isGrounded = false;
    /// A grind runs: the body is kinematic and follows a rail.
    bool isGrinding = false;
    /// The flight is a ramp return onto a vertical ramp's landing spline.
    bool shouldLandOnRamp = false;
    /// The flight is a transfer along a vertical ramp's transfer spline.
    bool shouldLandTransfer = false;
    /// A rail landing is planned for this flight.
    bool shouldLandGrind = false;
    /// Cleared at every touch-down; nothing sets it.
    bool shouldLandWall = false;
    /// A vertical-ramp exit is to be a transfer ("Acceleration" not pressed, every frame).
    bool transferRequested = false;
    /// A jump is being charged.
    bool jumpTriggered = false;
    /// The coming take-off is a jump.
    bool jumpRequested = false;
    /// A switch landing is in progress: the rider turns to ride on.
    bool shouldSwitchAfterLandRamp = false;
    /// On the ground, the body's up axis is more than 70 degrees from world up.
    bool isPotentiallyramp = false;
    /// While false, every contact of the riding body kills the rider.
    bool secondtrickcomplete = true;

    // Trick commands ------------------------------------------------------------------------------
    /// The latched main air trick of this flight; `None` on the ground.
    TrickCommand trickCommand = TrickCommand::None;
    /// The second-trick command as last applied.
    SecondTrickCommand secondTrickCommand = SecondTrickCommand::None;

    // Timers (s) ----------------------------------------------------------------------------------
    /// Frame time since the last take-off (s).
    float timeInAir = 0.0f;
    /// Frame time since the last touch-down, grinding included (s).
    float timeOnGround = 0.0f;

    // Ground and contact samples ------------------------------------------------------------------
    /// The body's velocity at the last grounded physics step (m/s).
    engine::Vec3 groundVelocity{};
    /// Normal of the ground under the body, from the last grounded ground ray that hit.
    engine::Vec3 groundSampleReal{};
    /// Downhill vector: 3 times the horizontal part of the unit ground normal.
    engine::Vec3 groundSample{};
    /// Normal of whatever lies straight below the airborne body.
    engine::Vec3 airGroundSample{};
    /// The `VerticalRamp` under the last counted wheel ray, or none.
    engine::ComponentRef<VerticalRamp> lastVerticalRamp;

    // Rail grinding -------------------------------------------------------------------------------
    /// The rail the probes touched last; the rail of a grind; none after a take-off.
    engine::ComponentRef<engine::SplineContainer> currentGrdiningRailSpline;

    // Switch landing and flight -------------------------------------------------------------------
    /// Velocity carried through a switch landing (m/s); zero until given.
    engine::Vec3 shouldSwtichContinueVelocity{};
    /// Turn sense (+1 or -1) of the switch-landing turn.
    float shouldSwitchSign = 1.0f;
    /// Ground normal at the point of a planned ramp return or transfer.
    engine::Vec3 landingUpHelper{};

    // Outputs -------------------------------------------------------------------------------------
    /// The "Move" stick's x value, written every frame while alive.
    float sideCam = 0.0f;

    // Engine callbacks ----------------------------------------------------------------------------
    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onCollisionBegin(const engine::Collision& collision) override;

    // Frame step ----------------------------------------------------------------------------------
    /// The second trick the four buttons ask for in this frame.
    SecondTrickCommand ParseSecondTrickCommand() const;
    /// The second-trick animation switch: state code on a press edge or a table-top release.
    void ApplySecondTrickCommand(bool fromFrameStep);

    // Physics step and probes ---------------------------------------------------------------------
    /// The contact check: six probes decide touch-down and take-off.
    void rev();
    /// Nine rays under a wheel box against `layer`; true when one counts.
    bool WheelGroundDetectorBox(engine::BoxCollider& box, int32_t layer);
    /// A row of rays at 1 cm spacing under a peg box against the rail layers; true when one hits.
    bool WheelGroundDetectorBox2(engine::BoxCollider& box);
    /// True when the angle (deg) between a hit normal and world up equals `verticalThreshold` exactly.
    bool IsVerticalSurface(engine::Vec3 hitNormal, float verticalThreshold) const;

    // Touch-down, take-off and crash --------------------------------------------------------------
    /// What a touch-down does: landing pose, switch landing, plan reset, landing sound.
    void HandleLandingEvent();
    /// What a take-off does: air state reset, banking, flight planning.
    void HandleAirExitEvent();
    /// True when the rider faces along the current rail, either way, within about 36.87 degrees.
    bool checkGrindingAligned();

    // Flight planning -----------------------------------------------------------------------------
    /// Sets the launch velocity and landing up vector of a vertical-ramp flight toward
    /// `landingPoint` (zero: the hop back onto the ground ahead); `arkpeak` in m.
    void HandleRampReturnExit(engine::Vec3 landingPoint, float arkpeak);

    // Ground riding and jump ----------------------------------------------------------------------
    /// One free-ground physics step.
    void FreeGroundMovements();
    /// Eases the body's rotation onto the ground below it.
    void AlignToGroundOnGround();
    /// True for a mainly upward push of a stick.
    bool ParseJump(engine::Vec2 rightStick) const;
    /// Yaw turn (deg, -180..180] from one flat direction to another.
    float ComputeYawDelta(engine::Vec3 forwardFlat, engine::Vec3 targetFlat) const;

    // Rail grinding -------------------------------------------------------------------------------
    /// One grind physics step.
    void OnGroundGrdiningMovements();
    /// The hop direction the stick asks for: "none", "left", "right", "forward" or "backward".
    std::string ParseGrindingHop() const;
    /// Switches a collider off for 1 s of scaled time.
    engine::Routine DeactivateColliderTemporarily(engine::Collider* myCollider);
    /// Switches collisions between layers 0 and 6 off for 0.2 s of scaled time.
    engine::Routine DeactivateLayercol();
    /// Switches the current grinding object's collider off for 0.4 s (nothing starts it).
    engine::Routine DisableCurrentGrdiningObjectCollider();

    // Air movement --------------------------------------------------------------------------------
    /// One free-air physics step.
    void FreeAirMovements();
    /// One air step toward a planned rail landing.
    void ToGrindingAirMovements();
    /// The main trick the stick asks for now (`ground` unused).
    TrickCommand ParseMainTrickCommand(bool ground) const;
    /// One step of the latched trick.
    void AirRotations();
    /// One step of landing assistance.
    void AirLandingAssitance();

    // Landing-spot searches -----------------------------------------------------------------------
    /// Two fans of 24 rays around a wheel; true when a non-vertical ground surface is hit.
    bool WheelGroundDetectorRadial2(engine::SceneObject& wheel);
    /// The best-scored transfer spot near a predicted landing, or none.
    std::optional<engine::Vec3> FindTransferSpot(engine::Vec3 predictedLanding);
    /// The best-scored spot to land back on the ramp; zero when nothing is hit.
    std::optional<engine::Vec3> FindLandBackRampSpot(engine::Vec3 predictedLanding);

  private:
    friend struct ControllerTestAccess;

    // Input actions (looked up at creation; null when the action set lacks the name).
    engine::InputAction* moveAction = nullptr;
    engine::InputAction* accelerationAction = nullptr;
    engine::InputAction* jumpAction = nullptr;
    engine::InputAction* secondTrick1Action = nullptr;
    engine::InputAction* secondTrick2Action = nullptr;
    engine::InputAction* secondTrick3Action = nullptr;
    engine::InputAction* secondTrick4Action = nullptr;
    engine::InputAction* transferAction = nullptr;

    // The second-trick command read from the buttons in this frame.
    SecondTrickCommand nextTrickCommand = SecondTrickCommand::None;
    // The body's height (m) at the end of the last frame step.
    float lastY = 0.0f;
    // Surface normal at the last counted wheel ray (or radial probe ray).
    engine::Vec3 lastRampNormal{};
    // Hit point of the last counted wheel ray that records one (world, m).
    engine::Vec3 lastRampHit{};
    // Normalised position of the body on the rail spline; -1 while unplaced.
    float splinetime = -1.0f;
    // Direction of travel along the rail (+1 or -1); 0 while unplaced.
    float splinetimesign = 0.0f;
    // +1 when the rider faces along the rail spline's tangent, -1 against it.
    float rotsign = 1.0f;
    // Latched hop direction: "none", "left", "right", "forward" or "backward".
    std::string hopdir = "none";
    // Landing rotation along the rail planned at take-off (written before use).
    engine::Quat grindingLandRotation{0.0f, 0.0f, 0.0f, 0.0f};
    // The rail object whose collider the unstarted routine switches off; nothing sets it.
    engine::Ref<engine::SceneObject> currentGrdiningObject;
    // Direction whose horizontal part the rider turns to after a switch landing.
    engine::Vec3 turnNormal{};

    // Looks for a rail below a predicted landing point and plans the landing on it.
    RailLandingPlan CheckForGrindingRail(engine::Vec3 predictedLandingPoint);
    // Takes the spline container of a probe's last hit object as the current rail, if it has one.
    void recordRail(const engine::SceneObject* hitObject);

    // Movement-mode steps (Controller_Ground.cpp, Controller_Air.cpp, Controller_Grind.cpp).
    // The switch-landing sub-mode of the free ground step; h is the step length (s).
    void SwitchLandingMovements(float h);
    // The jump: charged while "Jump" is held, fired on the first ground step after.
    void GroundJump();
    // The main-trick latch shared by both air steps.
    void TrickLatch();
    // What both grind exits share: unplace, make the body dynamic, count the take-off as a jump.
    void LeaveRail();
    // Hop off in the latched direction; `railUp` is the rail's up vector at this step.
    void HopExit(engine::Vec3 railUp, engine::Collider* railCollider);
    // Leave at the rail's end, switching its collider off for a while.
    void RailEndExit(engine::Collider* railCollider);
};

} // namespace game
