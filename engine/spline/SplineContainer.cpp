/*
 * Answers queries on a scene object's first spline in local and world space. World queries
 * evaluate locally, then map the result: points go through the full transform, tangents through
 * its matrix and are renormalised, up vectors through the rotation alone.
 */
#include "engine/spline/SplineContainer.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Schema.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SplineContainer);

void SplineContainer::describe(Schema& s) {
    s.field("splines", splines);
}

const Spline& SplineContainer::spline() const {
    // One empty spline shared by every container without splines, since a const call cannot add
    // one.
    static const Spline kEmpty;
    return splines.empty() ? kEmpty : splines.front();
}

Spline& SplineContainer::spline() {
    if (splines.empty()) splines.emplace_back();
    return splines.front();
}

Vec3 SplineContainer::worldPosition(float t) const {
    return object().transformPoint(evaluatePosition(t));
}

Vec3 SplineContainer::worldTangent(float t) const {
    return object().localToWorldMatrix().transformDirection(evaluateTangent(t)).normalized();
}

Vec3 SplineContainer::worldUp(float t) const {
    return object().rotation() * evaluateUp(t);
}

SplineSample SplineContainer::worldEvaluate(float t) const {
    const SplineSample local = spline().evaluate(t);
    const SceneObject& o = object();
    return {o.transformPoint(local.position),
            o.localToWorldMatrix().transformDirection(local.tangent).normalized(), o.rotation() * local.up};
}

SplineNearest SplineContainer::nearestPointWorld(Vec3 worldPoint, int resolution, int iterations) const {
    const SceneObject& o = object();
    SplineNearest n = spline().nearestPoint(o.inverseTransformPoint(worldPoint), resolution, iterations);
    // Keeps the largest-float distance that marks an empty spline; remeasuring below would
    // overwrite it.
    if (spline().empty()) return n;
    n.point = o.transformPoint(n.point);
    // The search measured in local units: at uniform scale 2, a local distance of 3 becomes 6
    // here.
    n.distance = distance(n.point, worldPoint);
    return n;
}

} // namespace engine
