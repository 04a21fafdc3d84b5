#pragma once
// The splines of a scene object (rails, landing lines, ramp centre lines), in its local space.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/spline/Spline.h"

namespace engine {

/// A list of splines in the object's local space. Scene data:
/// `"splines": [ { "closed": false, "knots": [ { "position", "tangentIn", "tangentOut", "rotation" } ] } ]`.
class SplineContainer : public Component {
    ENGINE_COMPONENT(SplineContainer)

  public:
    /// Every spline, in the object's local space (m, unscaled).
    std::vector<Spline> splines;

    /// Serialized fields: splines.
    void describe(Schema& s) override;

    /// The first spline; an empty spline when the container holds none.
    const Spline& spline() const;
    /// The first spline, added (empty) when the container holds none, so it can be written.
    Spline& spline();
    /// True when the first spline exists and has knots.
    bool hasSpline() const { return !splines.empty() && !splines.front().empty(); }

    // The first spline, in local space ----------------------------------------------------------
    /// Local position at normalised t.
    Vec3 evaluatePosition(float t) const { return spline().evaluatePosition(t); }
    /// Local unit tangent at t.
    Vec3 evaluateTangent(float t) const { return spline().evaluateTangent(t); }
    /// Local unit up vector at t.
    Vec3 evaluateUp(float t) const { return spline().evaluateUp(t); }
    /// Length in the spline's own (local, unscaled) units.
    float length() const { return spline().length(); }
    /// Nearest point to a local point: the local point and its t.
    SplineNearest nearestPoint(Vec3 localPoint, int resolution = 4, int iterations = 2) const {
        return spline().nearestPoint(localPoint, resolution, iterations);
    }

    // The first spline, in world space ----------------------------------------------------------
    /// World position at t (the object's position, rotation and scale applied).
    Vec3 worldPosition(float t) const;
    /// World unit tangent at t: the local tangent through the object's full transform, normalised.
    Vec3 worldTangent(float t) const;
    /// World unit up vector at t: the local up turned by the object's rotation.
    Vec3 worldUp(float t) const;
    /// World position, tangent and up at t.
    SplineSample worldEvaluate(float t) const;
    /// Nearest point to a world point: the world point, its t and the world distance.
    SplineNearest nearestPointWorld(Vec3 worldPoint, int resolution = 4, int iterations = 2) const;
};

} // namespace engine
