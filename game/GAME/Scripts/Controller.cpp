/*
 * Sets up the rider controller and runs its frame step. Creation finds the body and the input
 * actions, and start finds the bike's sounds. Each frame then reads input and velocity and, while
 * the rider lives, takes one of three paths: grinding, free ground or air. Each path sets the
 * bike's pose fields or animation state and ends by writing the shared outputs. The frame step
 * reads `isGrounded` and `isGrinding` to choose the path but does not change them.
 */
#include "game/GAME/Scripts/Controller.h"

#include <string>

#include "engine/anim/AnimationController.h"
#include "engine/app/Engine.h"
#include "engine/input/ActionSet.h"
#include "engine/log/Log.h"
#include "engine/math/Scalar.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/spline/SplineContainer.h"
#include "game/GAME/Scripts/ControllerInput.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Controller);

namespace {

constexpr int kTargetFrameRate = 60;
constexpr int kHopLayerA = 0;
constexpr int kHopLayerB = 6;
constexpr float kSecondTrickThreshold = 0.1f;
constexpr float kGrindCrouchRate = 20.0f;        // per s, toward 1
constexpr float kCrouchHoldAfterLanding = 0.45f; // s on the ground
constexpr float kCrouchRate = 5.0f;              // per s
constexpr float kSwitchAlignment = 0.98f;        // dot of the unit horizontal directions
constexpr float kSwitchTurnRate = 30.0f;         // per s, toward -1 or +1
constexpr float kSwitchTimeLimit = 1.0f;         // s on the ground
constexpr float kPedallingSpeedLimit = 12.0f;    // m/s
constexpr float kCadenceDivisor = 15.0f;
constexpr float kBankingDelay = 1.5f;    // s on the ground
constexpr float kJumpPoseDecay = 3.0f;   // per s, toward 0
constexpr float kAirUncrouchRate = 5.0f; // per s, toward 0
constexpr float kKmhPerMs = 3.6f;

// The eight input actions, in look-up and enabling order.
constexpr const char* kActionNames[] = {"Move",         "Acceleration", "Jump",         "SecondTrick1",
                                        "SecondTrick2", "SecondTrick3", "SecondTrick4", "Transfer"};

// The action of that name in `set`, or null; quiet, since the caller reports what is missing.
engine::InputAction* findAction(const engine::ActionSet* set, const std::string& name) {
    if (!set) return nullptr;
    for (const auto& a : set->actions())
        if (a->name() == name) return a.get();
    return nullptr;
}

constexpr int32_t kStateGrinding = -2;
constexpr int32_t kStateCoasting = 0;
constexpr int32_t kStatePedalling = 1;
constexpr int32_t kStateAirNeutral = 3;
constexpr int32_t kStateTailWhip = 4;
constexpr int32_t kStateTableTop = 5;
constexpr int32_t kStateBarSpin = 6;
constexpr int32_t kStateNoHander = 7;

} // namespace

Controller::Controller() = default;
Controller::~Controller() = default;

void Controller::describe(engine::Schema& s) {
    // The controller cannot ride without these, so scene data that lacks one is refused at load.
    s.required("inputActions", inputActions);
    // A set without one of the eight actions cannot drive the rider, so scene data naming it is refused.
    if (const engine::ActionSet* set = inputActions.get())
        for (const char* name : kActionNames)
            if (!findAction(set, name))
                s.reject("inputActions",
                         "the action set \"" + inputActions.path + "\" has no action \"" + name + "\"");
    s.field("groundLayer", groundLayer);
    s.field("grindingLayer", grindingLayer);
    s.required("rider", rider);
    s.required("bike", bike);
    s.required("controllerOutput", controllerOutput);
    s.required("GrindingParticles", GrindingParticles);
    s.field("isGrounded", isGrounded);
    s.field("isGrinding", isGrinding);
    s.field("shouldLandOnRamp", shouldLandOnRamp);
    s.field("shouldLandTransfer", shouldLandTransfer);
    s.field("shouldLandGrind", shouldLandGrind);
    s.field("shouldLandWall", shouldLandWall);
    s.field("transferRequested", transferRequested);
    s.field("jumpTriggered", jumpTriggered);
    s.field("jumpRequested", jumpRequested);
    s.field("shouldSwitchAfterLandRamp", shouldSwitchAfterLandRamp);
    s.field("isPotentiallyramp", isPotentiallyramp);
    s.field("secondtrickcomplete", secondtrickcomplete);
    s.field("trickCommand", trickCommand);
    s.field("secondTrickCommand", secondTrickCommand);
    s.field("timeInAir", timeInAir);
    s.field("timeOnGround", timeOnGround);
    s.field("groundVelocity", groundVelocity);
    s.field("groundSampleReal", groundSampleReal);
    s.field("groundSample", groundSample);
    s.field("airGroundSample", airGroundSample);
    s.field("lastVerticalRamp", lastVerticalRamp);
    s.field("currentGrdiningRailSpline", currentGrdiningRailSpline);
    s.field("shouldSwtichContinueVelocity", shouldSwtichContinueVelocity);
    s.field("shouldSwitchSign", shouldSwitchSign);
    s.field("landingUpHelper", landingUpHelper);
    s.field("sideCam", sideCam);
}

void Controller::onCreate() {
    // The frame step uses `r` without a null test, so the riding object must carry a rigid body.
    r = object().getComponent<engine::RigidBody>();
    // A forward or backward grind hop switches layers 0 and 6 apart for 0.2 s; the switch is global,
    // so a scene left inside that time would leave them apart for good. A new rider starts them
    // colliding again.
    engine::Physics::setLayerCollision(engine(), kHopLayerA, kHopLayerB, true);
    const engine::ActionSet* set = inputActions.get();
    // Paired with `kActionNames` by index: a new action must go into the same position in both
    // lists, or a button drives the wrong action.
    engine::InputAction** slots[] = {&moveAction,         &accelerationAction, &jumpAction,
                                     &secondTrick1Action, &secondTrick2Action, &secondTrick3Action,
                                     &secondTrick4Action, &transferAction};
    for (std::size_t i = 0; i < std::size(kActionNames); ++i)
        *slots[i] = findAction(set, kActionNames[i]);
    // Scene data cannot get here without all eight; a rider built in code may. A missing action
    // reads as at rest; say so once instead of failing on every read.
    for (std::size_t i = 0; i < std::size(kActionNames); ++i) {
        if (*slots[i])
            (*slots[i])->enable();
        else
            engine::Log::line(
                object().name() + ": Controller: " +
                (set ? "the action set \"" + set->source() + "\" has" : std::string("no action set, so")) +
                " no action \"" + kActionNames[i] + "\"");
    }
}

void Controller::onStart() {
    engine().time().setTargetFrameRate(kTargetFrameRate);
    bikeSoundController = bike->object().getComponent<SoundController>();
}

SecondTrickCommand Controller::ParseSecondTrickCommand() const {
    const float st1 = input::value(secondTrick1Action);
    const float st2 = input::value(secondTrick2Action);
    const float st3 = input::value(secondTrick3Action);
    const float st4 = input::value(secondTrick4Action);
    // The order of these tests is the priority when several buttons are held: with buttons 1 and 2
    // both down, button 2 wins and the result is `TailWheep`.
    if (st2 > kSecondTrickThreshold) return SecondTrickCommand::TailWheep;
    if (st1 > kSecondTrickThreshold) return SecondTrickCommand::BarSpin;
    if (st3 > kSecondTrickThreshold) return SecondTrickCommand::NoHander;
    if (st4 > kSecondTrickThreshold) return SecondTrickCommand::TableTop;
    return SecondTrickCommand::None;
}

// Works on edges by comparing the last applied command with the new one. A trick state is set only
// when coming from `None`, so a held button sets it once and a direct change from one trick to
// another sets nothing. Releasing a table-top returns to neutral at once; after the other tricks
// that is left to `Bike::EndTrick`.
void Controller::ApplySecondTrickCommand(bool fromFrameStep) {
    const SecondTrickCommand prev = secondTrickCommand;
    const SecondTrickCommand next = nextTrickCommand;
    Bike& b = *bike;
    if (prev == SecondTrickCommand::None) {
        switch (next) {
        case SecondTrickCommand::TailWheep:
            if (fromFrameStep) {
                const int32_t state = b.animator ? b.animator->getInteger("State") : 0;
                engine::Log::line("TailWheepcurrent state " + std::to_string(state) + " next trick command " +
                                  memberName(next));
            }
            b.ChangeState(kStateTailWhip);
            break;
        case SecondTrickCommand::TableTop:
            b.ChangeState(kStateTableTop);
            break;
        case SecondTrickCommand::BarSpin:
            b.ChangeState(kStateBarSpin);
            break;
        case SecondTrickCommand::NoHander:
            b.ChangeState(kStateNoHander);
            break;
        case SecondTrickCommand::None:
            break;
        }
    } else if (prev == SecondTrickCommand::TableTop && next == SecondTrickCommand::None) {
        b.ChangeState(kStateAirNeutral);
    }
    secondTrickCommand = next;
    // `Bike::EndTrick` reads this copy to decide whether the bike goes back to neutral.
    if (fromFrameStep) b.nextTrickCommand = next;
}

void Controller::onFrame() {
    const float dt = engine().time().deltaTime();
    const engine::Vec3 velocity = r->velocity();
    const float speed = velocity.magnitude();
    Bike& b = *bike;

    if (b.animator) b.animator->setFloat("WheelsSpeed", speed);
    // This and the transfer flag are refreshed before the alive test, so they keep following the
    // buttons after a crash, while timers, poses and outputs stand still.
    nextTrickCommand = ParseSecondTrickCommand();
    transferRequested = !input::pressed(accelerationAction);
    if (!rider->isAlive) return;

    // Has to run last on each path: the air path compares the height with `lastY` from the
    // previous frame, and updating it earlier would hide every descent. The sound speed is in
    // km/h, the output speed in m/s, so 10 m/s is passed on as 36 and 10.
    const auto writeOutputs = [&] {
        controllerOutput->speed = speed;
        if (bikeSoundController) bikeSoundController->speed = speed * kKmhPerMs;
        lastY = object().position().y;
        sideCam = input::vector(moveAction).x;
    };

    if (isGrounded) {
        timeOnGround += dt;
        if (isGrinding) {
            b.ChangeState(kStateGrinding);
            // Full crouch from upright takes 0.05 s here, against 0.2 s on free ground. The early
            // return also skips steering and banking, though grind time still counts in
            // `timeOnGround`.
            b.RiderDown = engine::stepToward(b.RiderDown, 1.0f, kGrindCrouchRate * dt);
            writeOutputs();
            return;
        }
        // `groundSample` points downhill, so a negative dot product means riding uphill. On level
        // ground it is zero and the rider does not count as climbing.
        const bool climbs = engine::dot(velocity.normalized(), groundSample) < 0.0f;
        const float crouch =
            (jumpTriggered || timeOnGround < kCrouchHoldAfterLanding || climbs) ? 1.0f : 0.0f;
        b.RiderDown = engine::stepToward(b.RiderDown, crouch, kCrouchRate * dt);
        rider->isVulnerable = true;
        const float a = input::value(accelerationAction);

        if (shouldSwitchAfterLandRamp) {
            const engine::SceneObject& self = object();
            // Both directions are flattened first, so that the body's pitch on a slope does not
            // count as misalignment.
            const engine::Vec3 p = engine::projectOnPlane(turnNormal, engine::Vec3::up()).normalized();
            const engine::Vec3 f = engine::projectOnPlane(self.forward(), engine::Vec3::up()).normalized();
            const float d = engine::dot(p, f);
            // A dot product of 0.98 is about 11.5 degrees; until then the bike leans fully to the
            // side of the shorter turn.
            if (d < kSwitchAlignment) {
                const float target = engine::signedAngle(self.forward(), p, self.up()) < 0.0f ? -1.0f : 1.0f;
                b.Turn = engine::stepToward(b.Turn, target, kSwitchTurnRate * dt);
            } else {
                // Clearing the flag here already gives `Turn` back to the stick further down in
                // this frame; pedalling or coasting is chosen from the next frame on.
                shouldSwitchAfterLandRamp = false;
            }
            // Ends the turn after 1 s on the ground even if the rider never lined up, so steering
            // cannot stay locked.
            if (timeOnGround > kSwitchTimeLimit) shouldSwitchAfterLandRamp = false;
        } else {
            // From 12 m/s upward the rider coasts even with the acceleration held.
            b.ChangeState(a != 0.0f && speed < kPedallingSpeedLimit ? kStatePedalling : kStateCoasting);
        }

        // Cadence grows with both input and speed: full input at 7.5 m/s gives 0.5, and no input
        // gives 0.
        b.OscillationSpeed = a * speed / kCadenceDivisor;
        if (!shouldSwitchAfterLandRamp) b.Turn = input::vector(moveAction).x;
        // Runs on every free-ground frame past the delay, not just once per landing, so the reset
        // must tolerate repeated calls.
        if (timeOnGround > kBankingDelay) controllerOutput->ResetAirRotationSession(object().rotation());
        writeOutputs();
        return;
    }

    // The jump pose fades only while the body is sinking, and a front or back trick keeps it for
    // the whole rotation.
    if (trickCommand != TrickCommand::Front && trickCommand != TrickCommand::Back &&
        object().position().y < lastY)
        b.BikeJump = engine::stepToward(b.BikeJump, 0.0f, kJumpPoseDecay * dt);
    timeInAir += dt;
    b.RiderDown = engine::stepToward(b.RiderDown, 0.0f, kAirUncrouchRate * dt);
    rider->isVulnerable = true;
    // With a rail landing planned, new second tricks are not started and the last applied command
    // stays as it was.
    if (!shouldLandGrind) ApplySecondTrickCommand(true);
    writeOutputs();
}

} // namespace game
