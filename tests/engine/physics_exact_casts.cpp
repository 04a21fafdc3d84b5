// Casts against boxes, spheres and capsules report the true surface: hits from just above the
// surface, exact face normals, sphere casts rolling round edges, and thin boxes at their
// authored size.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/Engine.h"
#include "engine/math/Scalar.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

// Each axis is checked on its own with a non-fatal EXPECT, so one failure still shows how far off
// the other two are. The tolerance is per component, not on the length of the difference.
void expectVec(Vec3 actual, Vec3 expected, float tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Returns the collider rather than the object, because the tests compare its address with
// hit.collider. The size is the full extent: a height of 1 centred at y = -0.5 spans -1 to 0.
BoxCollider& box(Engine& e, const char* name, Vec3 at, Vec3 size, Quat rotation = Quat::identity()) {
    SceneObject& o = e.createObject(name);
    o.setPosition(at);
    o.setRotation(rotation);
    auto& b = o.addComponent<BoxCollider>();
    b.setSize(size);
    return b;
}

// A 2 x 1 x 2 m slab whose top face lies at y = 0.
struct Slab : ::testing::Test {
    // Must stay declared before the collider below, whose initialiser already creates an object in
    // this engine; members are initialised in declaration order.
    Engine e;
    BoxCollider& ground = box(e, "Ground", {0, -0.5f, 0}, {2, 1, 2});
};

TEST_F(Slab, RaysFromJustAboveHitTheExactFace) {
    struct Case {
        const char* what;
        Vec3 origin, dir;
        Vec3 point, normal;
        float distance;
    };
    // The expected values follow from the slab's faces at x = +-1, z = +-1, y = 0 and y = -1. In
    // the slanted case a 45 degree ray starting 5 mm up also moves 5 mm sideways, so it lands at x
    // = 0.005 after 0.005 * sqrt(2), about 0.0071 m.
    const Case cases[] = {
        {"one metre up", {0.3f, 1, 0.2f}, {0, -1, 0}, {0.3f, 0, 0.2f}, {0, 1, 0}, 1.0f},
        {"1 cm up", {0.3f, 0.01f, 0.2f}, {0, -1, 0}, {0.3f, 0, 0.2f}, {0, 1, 0}, 0.01f},
        {"2 mm up near the edge", {0.99f, 0.002f, 0}, {0, -1, 0}, {0.99f, 0, 0}, {0, 1, 0}, 0.002f},
        {"0.5 mm up by a corner",
         {-0.995f, 0.0005f, 0.995f},
         {0, -1, 0},
         {-0.995f, 0, 0.995f},
         {0, 1, 0},
         0.0005f},
        {"slanted, 5 mm up",
         {0, 0.005f, 0},
         Vec3{1, -1, 0}.normalized(),
         {0.005f, 0, 0},
         {0, 1, 0},
         0.005f * std::sqrt(2.0f)},
        {"level onto a side face", {3, -0.25f, 0.5f}, {-1, 0, 0}, {1, -0.25f, 0.5f}, {1, 0, 0}, 2.0f},
        {"3 mm off a side face", {-0.5f, -0.9f, -1.003f}, {0, 0, 1}, {-0.5f, -0.9f, -1}, {0, 0, -1}, 0.003f},
        {"up onto the bottom", {0.2f, -1.01f, 0}, {0, 1, 0}, {0.2f, -1, 0}, {0, -1, 0}, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        // Fatal, since the checks below read a hit that only a successful cast is expected to
        // fill.
        ASSERT_TRUE(Physics::raycast(e, c.origin, c.dir, hit, 10.0f));
        EXPECT_EQ(hit.collider, &ground);
        expectVec(hit.point, c.point, 1e-6f);
        // The face normal itself, not a rounded edge's: a level face reads exactly 90 degrees.
        EXPECT_EQ(hit.normal.x, c.normal.x);
        EXPECT_EQ(hit.normal.y, c.normal.y);
        EXPECT_EQ(hit.normal.z, c.normal.z);
        EXPECT_NEAR(hit.distance, c.distance, 1e-6f);
    }
}

TEST_F(Slab, RaysStartingInsideOrLeavingDoNotHit) {
    struct Case {
        const char* what;
        Vec3 origin, dir;
    };
    const Case cases[] = {
        {"inside, down", {0, -0.001f, 0}, {0, -1, 0}},
        {"inside, up", {0, -0.5f, 0}, {0, 1, 0}},
        {"above, up", {0, 0.001f, 0}, {0, 1, 0}},
        {"beside, away", {1.001f, -0.5f, 0}, {1, 0, 0}},
        {"just past the edge, down", {1.001f, 0.5f, 0}, {0, -1, 0}},
        {"too short", {0, 0.5f, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This overload takes no hit record, only the reach. The 0.4 m limit is what makes the
        // last case a miss: starting at y = 0.5, the ray ends at y = 0.1, short of the top face.
        EXPECT_FALSE(Physics::raycast(e, c.origin, c.dir, 0.4f));
    }
}

// For a swept sphere the distance is how far its centre travels until first contact, while the
// point lies on the slab and not at the centre. From a height of r + 0.001 that gives a distance
// of 0.001 and a point at y = 0.
TEST_F(Slab, SphereCastsFromJustAboveAndRoundTheEdge) {
    const float r = 0.3f;
    struct Case {
        const char* what;
        Vec3 origin, dir;
        Vec3 point, normal;
        float distance;
    };
    // At contact the centre is r from the edge, so its height above the edge is sqrt(0.09 -
    // 0.0225), about 0.26. Starting at y = 1 it travels about 0.74 m, and the normal runs from the
    // edge to the centre, about (0.5, 0.866, 0).
    const float dx = 0.15f, drop = std::sqrt(r * r - dx * dx); // centre 0.15 m past the edge
    const Case cases[] = {
        {"1 mm above the face", {0.2f, r + 0.001f, 0}, {0, -1, 0}, {0.2f, 0, 0}, {0, 1, 0}, 0.001f},
        {"3 mm above the face near the edge",
         {0.95f, r + 0.003f, 0},
         {0, -1, 0},
         {0.95f, 0, 0},
         {0, 1, 0},
         0.003f},
        {"onto the edge", {1 + dx, 1, 0}, {0, -1, 0}, {1, 0, 0}, Vec3{dx, drop, 0} / r, 1 - drop},
        {"level onto a side face", {2, -0.5f, 0}, {-1, 0, 0}, {1, -0.5f, 0}, {1, 0, 0}, 1 - r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        ASSERT_TRUE(Physics::sphereCast(e, c.origin, r, c.dir, hit, 5.0f));
        EXPECT_EQ(hit.collider, &ground);
        expectVec(hit.point, c.point, 1e-5f);
        expectVec(hit.normal, c.normal, 1e-5f);
        EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
    }
    // A sphere that already overlaps the slab does not report it.
    RaycastHit hit;
    // The centre is 0.29 m above the face with a radius of 0.3 m, an overlap of 1 cm.
    EXPECT_FALSE(Physics::sphereCast(e, {0, r - 0.01f, 0}, r, {0, -1, 0}, hit, 5.0f));
}

// Covers the two ways a shape's frame can differ from the world's: a rotated object, and a
// collider offset inside a body. The hit must come back in world space and name the right
// collider.
TEST(PhysicsExactCasts, TurnedBoxesAndBodyCompounds) {
    Engine e;
    const Quat tilt = Quat::angleAxis(30, Vec3::forward());
    auto& ramp = box(e, "Ramp", {0, 0, 0}, {4, 1, 4}, tilt);
    // A kinematic body carrying a box on a child object, offset from the body's pivot.
    SceneObject& cart = e.createObject("Cart");
    cart.setPosition({10, 0, 0});
    SceneObject& deck = e.createObject("Deck", &cart);
    // This is a world position, not an offset from the cart: the rays below expect the deck around
    // x = 10 with its top at y = 1.1.
    deck.setPosition({10, 1, 0});
    auto& deckBox = deck.addComponent<BoxCollider>();
    deckBox.setSize({1, 0.2f, 1});
    auto& ball = deck.addComponent<SphereCollider>();
    ball.setCenter({0.3f, 0.5f, 0});
    ball.setRadius(0.1f);
    // The body goes on the parent after both child colliders exist. Hits then report the body's
    // object, the cart, as hit.object, while hit.collider still names the individual shape.
    cart.addComponent<RigidBody>().setKinematic(true);

    const Vec3 up = tilt * Vec3::up();
    const Vec3 top = up * 0.5f; // centre of the turned top face
    RaycastHit hit;
    // Starts 3 mm off the turned face and runs along its normal, so the hit point must be the face
    // centre itself.
    ASSERT_TRUE(Physics::raycast(e, top + up * 0.003f, -up, hit, 1.0f));
    EXPECT_EQ(hit.collider, &ramp);
    expectVec(hit.normal, up, 1e-6f);
    expectVec(hit.point, top, 1e-5f);
    EXPECT_NEAR(hit.distance, 0.003f, 1e-5f);

    // The deck's top is at 1 + 0.1 = 1.1, so this ray starts 4 mm above it.
    ASSERT_TRUE(Physics::raycast(e, {9.8f, 1.104f, 0.2f}, {0, -1, 0}, hit, 1.0f));
    EXPECT_EQ(hit.collider, &deckBox);
    EXPECT_EQ(hit.object, &cart);
    expectVec(hit.point, {9.8f, 1.1f, 0.2f}, 1e-5f);
    EXPECT_EQ(hit.normal.y, 1.0f);
    // The sphere beside it in the same compound is credited to itself.
    ASSERT_TRUE(Physics::raycast(e, {10.3f, 3, 0}, {0, -1, 0}, hit, 5.0f));
    EXPECT_EQ(hit.collider, &ball);
    // The ball's centre is at 1 + 0.5 = 1.5, and its radius adds 0.1.
    EXPECT_NEAR(hit.point.y, 1.6f, 1e-5f);
    // The sphere's lowest point starts at 1.3 - 0.19 = 1.11, 1 cm above the deck, and its side
    // reaches only x = 9.99, clear of the ball, which begins at x = 10.2.
    ASSERT_TRUE(Physics::sphereCast(e, {9.8f, 1.3f, 0}, 0.19f, {0, -1, 0}, hit, 1.0f));
    EXPECT_EQ(hit.collider, &deckBox);
    EXPECT_NEAR(hit.distance, 0.01f, 1e-5f);
}

TEST(PhysicsExactCasts, SphereAndCapsuleNormalsPointFromTheirCore) {
    Engine e;
    SceneObject& ballObject = e.createObject("Ball");
    auto& ball = ballObject.addComponent<SphereCollider>();
    ball.setRadius(0.5f);
    SceneObject& pipeObject = e.createObject("Pipe");
    pipeObject.setPosition({5, 0, 0});
    auto& pipe = pipeObject.addComponent<CapsuleCollider>();
    pipe.setRadius(0.25f);
    pipe.setHeight(1.5f); // cap centres at y = +-0.5

    struct Case {
        const char* what;
        Collider* collider;
        Vec3 origin, dir;
        float radius; // 0: a ray
        Vec3 normal;
        float distance;
    };
    // Surface heights 0.2 m off the axis: about 0.458 on the ball and 0.5 + 0.15 = 0.65 on the
    // cap. Dividing the offset from the core by the radius gives the normal, for the cap (0.2 /
    // 0.25, 0.15 / 0.25) = (0.8, 0.6).
    const float ballY = std::sqrt(0.25f - 0.04f), capY = 0.5f + std::sqrt(0.0625f - 0.04f);
    // For sphere casts both radii come off the gap between centres: 2 - 0.5 - 0.25 = 1.25 onto the
    // ball, and 2 - 0.25 - 0.25 = 1.5 onto the capsule's side.
    const Case cases[] = {
        {"ray off the sphere's pole", &ball, {0.2f, 1, 0}, {0, -1, 0}, 0, {0.4f, ballY / 0.5f, 0}, 1 - ballY},
        {"ray 1 mm above the sphere", &ball, {0, 0.501f, 0}, {0, -1, 0}, 0, {0, 1, 0}, 0.001f},
        {"ray onto the capsule's cap",
         &pipe,
         {5.2f, 2, 0},
         {0, -1, 0},
         0,
         {0.8f, (capY - 0.5f) / 0.25f, 0},
         2 - capY},
        {"ray onto the capsule's side", &pipe, {5, 0.2f, 2}, {0, 0, -1}, 0, {0, 0, 1}, 1.75f},
        {"sphere onto the sphere", &ball, {0, 2, 0}, {0, -1, 0}, 0.25f, {0, 1, 0}, 1.25f},
        {"sphere onto the capsule's side", &pipe, {3, 0.1f, 0}, {1, 0, 0}, 0.25f, {-1, 0, 0}, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool found = c.radius > 0 ? Physics::sphereCast(e, c.origin, c.radius, c.dir, hit, 5.0f)
                                        : Physics::raycast(e, c.origin, c.dir, hit, 5.0f);
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.collider, c.collider);
        expectVec(hit.normal, c.normal, 1e-5f);
        EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
    }
    // Starting inside either shape finds nothing.
    EXPECT_FALSE(Physics::raycast(e, {0, 0.4f, 0}, {0, -1, 0}, 5.0f));
    // At y = 0.7 the start lies in the upper cap, above the straight part that ends at 0.5. The 5
    // m reach carries the ray out through the surface, which must not count as a hit either.
    EXPECT_FALSE(Physics::raycast(e, {5, 0.7f, 0}, {0, 1, 0}, 5.0f));
}

TEST(PhysicsExactCasts, ThinBoxesKeepTheirSize) {
    Engine e;
    const float thicknesses[] = {0.08f, 0.02f, 0.005f};
    for (int i = 0; i < 3; ++i) {
        const float t = thicknesses[i];
        SCOPED_TRACE(t);
        const float x = 10.0f * static_cast<float>(i);
        // Centred at half its thickness, so the bottom is at y = 0 and the top at y = t. The
        // planks share one engine, and the 10 m spacing keeps them out of each other's casts.
        auto& plank = box(e, "Plank", {x, t * 0.5f, 0}, {2, t, 0.5f});
        // The cast is unchecked and relies on the collider's shape being a btBoxShape.
        auto* shape = static_cast<btBoxShape*>(plank.shape());
        ASSERT_NE(shape, nullptr);
        expectVec(fromBt(shape->getHalfExtentsWithMargin()), {1, t * 0.5f, 0.25f}, 1e-7f);
        // The margin may take at most a tenth of the half thickness: 0.25 mm for the 5 mm plank.
        EXPECT_LE(shape->getMargin(), 0.1f * t * 0.5f + 1e-7f);
        RaycastHit hit;
        // Aimed near a corner, 0.1 m and 0.05 m in from the edges, where a rounded or shrunken box
        // would show first.
        ASSERT_TRUE(Physics::raycast(e, {x + 0.9f, t + 0.001f, 0.2f}, {0, -1, 0}, hit, 1.0f));
        EXPECT_NEAR(hit.point.y, t, 1e-6f);
        ASSERT_TRUE(Physics::raycast(e, {x, t * 0.5f, 1}, {0, 0, -1}, hit, 2.0f));
        EXPECT_NEAR(hit.point.z, 0.25f, 1e-6f);
        EXPECT_EQ(hit.normal.z, 1.0f);
        // The sphere is thicker than every plank here and meets the end face at x + 1, so it
        // travels 1.5 - 1 - 0.1 = 0.4 m.
        ASSERT_TRUE(Physics::sphereCast(e, {x + 1.5f, t * 0.5f, 0}, 0.1f, {-1, 0, 0}, hit, 2.0f));
        EXPECT_NEAR(hit.distance, 0.4f, 1e-5f);
    }
    // A crate dropped on the thinnest plank comes to rest on its top face.
    SceneObject& crate = e.createObject("Crate");
    // x = 20 is where the loop put its last plank, 5 mm thick.
    crate.setPosition({20, 0.5f, 0});
    crate.addComponent<BoxCollider>().setSize({0.4f, 0.4f, 0.4f});
    crate.addComponent<RigidBody>();
    // 150 frames of 0.02 s give the crate 3 s to fall about 0.3 m and settle.
    for (int k = 0; k < 150; ++k)
        e.advanceFrame(0.02f);
    // Plank top plus half the crate's height. The 2 mm tolerance is smaller than the plank's
    // thickness, so a crate that sank through to the bottom would fail.
    EXPECT_NEAR(crate.position().y, 0.005f + 0.2f, 2e-3f);
}

} // namespace
