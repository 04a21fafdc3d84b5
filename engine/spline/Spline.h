#pragma once
// A cubic Bezier spline evaluated by arc length: the rails riders grind along, the landing lines of
// vertical ramps and the centre lines that ramp surfaces are extruded from.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace engine {

class Schema;

/// One knot. The curve from knot a to knot b has the control points a.position,
/// a.position + a.tangentOut, b.position + b.tangentIn and b.position, all in the spline's space.
struct BezierKnot {
    Vec3 position{};   ///< m.
    Vec3 tangentIn{};  ///< m, offset of the incoming control point (points back along the curve).
    Vec3 tangentOut{}; ///< m, offset of the outgoing control point.
    Quat rotation{};   ///< Orientation at the knot; its up axis is the spline's up vector there.

    /// Serialized fields: position, tangentIn, tangentOut, rotation.
    void describe(Schema& s);
};

/// Position, unit tangent and unit up vector at one parameter.
struct SplineSample {
    Vec3 position{}; ///< m.
    Vec3 tangent{};  ///< Unit direction of travel (zero only on a spline of no length).
    Vec3 up{};       ///< Unit up vector, perpendicular to the tangent where possible.
};

/// Result of a nearest-point search.
struct SplineNearest {
    Vec3 point{};          ///< m, the nearest point found on the spline.
    float t = 0.0f;        ///< Its normalised parameter, 0..1.
    float distance = 0.0f; ///< m, from the query point (the largest float on an empty spline).
};

/// A value type: copying a spline copies its knots and settings.
///
/// The parameter t runs from 0 at the first knot to 1 at the end (back at the first knot when
/// closed) in proportion to arc length, so t advancing by speed / length() * h moves at that speed.
class Spline {
  public:
    Spline() = default;
    /// A spline through these knots.
    explicit Spline(std::vector<BezierKnot> knots, bool closed = false);
    /// Straight segments through the points (zero tangents, identity rotations).
    static Spline linear(std::span<const Vec3> points, bool closed = false);
    /// A smooth curve through the points (tangents of a uniform Catmull-Rom curve).
    static Spline smooth(std::span<const Vec3> points, bool closed = false);

    // Knots -------------------------------------------------------------------------------------
    /// Every knot, in order.
    const std::vector<BezierKnot>& knots() const { return knots_; }
    /// Number of knots.
    std::size_t knotCount() const { return knots_.size(); }
    /// Knot i (i < knotCount()).
    const BezierKnot& knot(std::size_t i) const { return knots_[i]; }
    /// True when the spline has no knots.
    bool empty() const { return knots_.empty(); }
    /// Replaces knot i.
    void setKnot(std::size_t i, const BezierKnot& k);
    /// Appends a knot.
    void addKnot(const BezierKnot& k);
    /// Inserts a knot before index i.
    void insertKnot(std::size_t i, const BezierKnot& k);
    /// Removes knot i.
    void removeKnot(std::size_t i);
    /// Replaces every knot.
    void setKnots(std::vector<BezierKnot> knots);
    /// Removes every knot.
    void clear();
    /// True when a last curve joins the last knot back to the first.
    bool closed() const { return closed_; }
    /// Opens or closes the spline.
    void setClosed(bool closed);
    /// Number of curves: knots - 1 when open, knots when closed (0 with fewer than two knots).
    std::size_t curveCount() const;

    // Evaluation (spline space) ------------------------------------------------------------------
    /// Total arc length (m, in the spline's own units).
    float length() const;
    /// Point at normalised t (clamped to 0..1 when open, wrapped when closed).
    Vec3 evaluatePosition(float t) const;
    /// Unit tangent (direction of travel) at t.
    Vec3 evaluateTangent(float t) const;
    /// Unit up vector at t: the knot rotations' up axes interpolated along the curve, made
    /// perpendicular to the tangent (kept as interpolated where the tangent is parallel to it).
    Vec3 evaluateUp(float t) const;
    /// Position, tangent and up at t in one pass.
    SplineSample evaluate(float t) const;

    /// Nearest point on the spline to `point`. Each curve is sampled at `resolution` samples per
    /// metre (at least `resolution` per curve), then the best sample is refined `iterations` times by
    /// sampling more finely around it, and finally polished on the curve itself.
    SplineNearest nearestPoint(Vec3 point, int resolution = 4, int iterations = 2) const;

    /// Serialized fields: closed, knots.
    void describe(Schema& s);

  private:
    struct CurvePoint {
        std::size_t curve = 0;
        float u = 0.0f; // Bezier parameter within the curve, 0..1
    };
    struct Cache {
        bool valid = false;
        float length = 0.0f;
        std::vector<float> curveEnd;         // cumulative arc length at the end of each curve
        std::vector<std::vector<float>> arc; // per curve, arc length at u = j / (size - 1)
    };

    void invalidate() { cache_.valid = false; }
    const Cache& cache() const;
    void controlPoints(std::size_t curve, Vec3 (&p)[4]) const;
    CurvePoint toCurve(float t) const;
    float toT(std::size_t curve, float u) const;
    Vec3 positionAt(CurvePoint c) const;
    Vec3 tangentAt(CurvePoint c) const;
    Vec3 knotUpAt(CurvePoint c) const;
    Vec3 upAt(CurvePoint c, Vec3 tangent) const;

    std::vector<BezierKnot> knots_;
    bool closed_ = false;
    mutable Cache cache_;
};

} // namespace engine
