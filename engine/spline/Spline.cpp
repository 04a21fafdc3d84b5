#include "engine/spline/Spline.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Schema.h"

namespace engine {

namespace {

// Arc-length table density: samples per metre of control polygon, within these bounds per curve.
// The polygon bounds the arc from above, so the table is never coarser than intended.
constexpr float kTableSamplesPerMetre = 16.0f;
constexpr int kTableMinSamples = 32;
constexpr int kTableMaxSamples = 2048;
// Up vectors within about 0.06 degrees of the tangent (squared sine below this) cannot be made
// perpendicular to it reliably.
constexpr float kParallelUp = 1e-6f;
// Newton steps that polish the refined nearest point on the curve itself.
constexpr int kPolishSteps = 4;

Vec3 bezier(const Vec3 (&p)[4], float u) {
    const float v = 1.0f - u;
    return p[0] * (v * v * v) + p[1] * (3.0f * v * v * u) + p[2] * (3.0f * v * u * u) + p[3] * (u * u * u);
}

Vec3 bezierDerivative(const Vec3 (&p)[4], float u) {
    const float v = 1.0f - u;
    return (p[1] - p[0]) * (3.0f * v * v) + (p[2] - p[1]) * (6.0f * v * u) + (p[3] - p[2]) * (3.0f * u * u);
}

Vec3 bezierSecond(const Vec3 (&p)[4], float u) {
    return (p[2] - p[1] * 2.0f + p[0]) * (6.0f * (1.0f - u)) + (p[3] - p[2] * 2.0f + p[1]) * (6.0f * u);
}

// Unit vector without the 1e-5 guard of Vec3::normalized: tiny curves still have a direction.
Vec3 unitOrZero(Vec3 v) {
    const float sq = v.sqrMagnitude();
    return sq > 1e-24f ? v / std::sqrt(sq) : Vec3::zero();
}

} // namespace

void BezierKnot::describe(Schema& s) {
    s.field("position", position);
    s.field("tangentIn", tangentIn);
    s.field("tangentOut", tangentOut);
    s.field("rotation", rotation);
}

Spline::Spline(std::vector<BezierKnot> knots, bool closed) : knots_(std::move(knots)), closed_(closed) {}

Spline Spline::linear(std::span<const Vec3> points, bool closed) {
    std::vector<BezierKnot> knots;
    knots.reserve(points.size());
    for (const Vec3& p : points)
        knots.push_back({p, {}, {}, Quat::identity()});
    return Spline(std::move(knots), closed);
}

Spline Spline::smooth(std::span<const Vec3> points, bool closed) {
    const std::size_t n = points.size();
    std::vector<BezierKnot> knots;
    knots.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A uniform Catmull-Rom curve written as Bezier handles: a sixth of the neighbour chord.
        const Vec3 prev = i > 0 ? points[i - 1] : (closed ? points[n - 1] : points[i]);
        const Vec3 next = i + 1 < n ? points[i + 1] : (closed ? points[0] : points[i]);
        const Vec3 handle = (next - prev) / 6.0f;
        knots.push_back({points[i], -handle, handle, Quat::identity()});
    }
    return Spline(std::move(knots), closed);
}

void Spline::setKnot(std::size_t i, const BezierKnot& k) {
    knots_.at(i) = k;
    invalidate();
}

void Spline::addKnot(const BezierKnot& k) {
    knots_.push_back(k);
    invalidate();
}

void Spline::insertKnot(std::size_t i, const BezierKnot& k) {
    knots_.insert(knots_.begin() + static_cast<std::ptrdiff_t>(std::min(i, knots_.size())), k);
    invalidate();
}

void Spline::removeKnot(std::size_t i) {
    if (i >= knots_.size()) return;
    knots_.erase(knots_.begin() + static_cast<std::ptrdiff_t>(i));
    invalidate();
}

void Spline::setKnots(std::vector<BezierKnot> knots) {
    knots_ = std::move(knots);
    invalidate();
}

void Spline::clear() {
    knots_.clear();
    invalidate();
}

void Spline::setClosed(bool closed) {
    closed_ = closed;
    invalidate();
}

std::size_t Spline::curveCount() const {
    if (knots_.size() < 2) return 0;
    return closed_ ? knots_.size() : knots_.size() - 1;
}

void Spline::describe(Schema& s) {
    // The visitor may write either field; the arc-length table is rebuilt on the next query.
    invalidate();
    s.field("closed", closed_);
    s.field("knots", knots_);
}

void Spline::controlPoints(std::size_t curve, Vec3 (&p)[4]) const {
    const BezierKnot& a = knots_[curve];
    const BezierKnot& b = knots_[(curve + 1) % knots_.size()];
    p[0] = a.position;
    p[1] = a.position + a.tangentOut;
    p[2] = b.position + b.tangentIn;
    p[3] = b.position;
}

const Spline::Cache& Spline::cache() const {
    if (cache_.valid) return cache_;
    const std::size_t curves = curveCount();
    cache_.curveEnd.assign(curves, 0.0f);
    cache_.arc.assign(curves, {});
    float total = 0.0f;
    for (std::size_t c = 0; c < curves; ++c) {
        Vec3 p[4];
        controlPoints(c, p);
        const float polygon = distance(p[0], p[1]) + distance(p[1], p[2]) + distance(p[2], p[3]);
        const int n = std::clamp(static_cast<int>(std::ceil(polygon * kTableSamplesPerMetre)),
                                 kTableMinSamples, kTableMaxSamples);
        std::vector<float>& arc = cache_.arc[c];
        arc.resize(static_cast<std::size_t>(n) + 1);
        arc[0] = 0.0f;
        Vec3 prev = p[0];
        for (int j = 1; j <= n; ++j) {
            const Vec3 q = bezier(p, static_cast<float>(j) / static_cast<float>(n));
            arc[static_cast<std::size_t>(j)] = arc[static_cast<std::size_t>(j) - 1] + distance(prev, q);
            prev = q;
        }
        total += arc.back();
        cache_.curveEnd[c] = total;
    }
    cache_.length = total;
    cache_.valid = true;
    return cache_;
}

float Spline::length() const {
    return cache().length;
}

Spline::CurvePoint Spline::toCurve(float t) const {
    const Cache& k = cache();
    const std::size_t curves = k.curveEnd.size();
    if (curves == 0) return {};
    if (closed_ && (t < 0.0f || t > 1.0f)) t -= std::floor(t);
    t = clamp01(t);
    if (k.length <= 0.0f) return {0, t};
    const float s = t * k.length;
    // First curve that ends beyond s; curves of no length are never chosen.
    auto it = std::upper_bound(k.curveEnd.begin(), k.curveEnd.end(), s);
    if (it == k.curveEnd.end()) {
        std::size_t c = curves - 1;
        while (c > 0 && k.arc[c].back() <= 0.0f)
            --c;
        return {c, 1.0f};
    }
    const std::size_t c = static_cast<std::size_t>(it - k.curveEnd.begin());
    const std::vector<float>& arc = k.arc[c];
    const float local = s - (k.curveEnd[c] - arc.back());
    auto jt = std::upper_bound(arc.begin(), arc.end(), local);
    const std::size_t j = static_cast<std::size_t>(std::max<std::ptrdiff_t>(jt - arc.begin(), 1)) - 1;
    const std::size_t n = arc.size() - 1;
    if (j >= n) return {c, 1.0f};
    const float span = arc[j + 1] - arc[j];
    const float f = span > 0.0f ? (local - arc[j]) / span : 0.0f;
    return {c, clamp01((static_cast<float>(j) + f) / static_cast<float>(n))};
}

float Spline::toT(std::size_t curve, float u) const {
    const Cache& k = cache();
    if (k.curveEnd.empty() || k.length <= 0.0f) return 0.0f;
    const std::vector<float>& arc = k.arc[curve];
    const std::size_t n = arc.size() - 1;
    const float x = clamp01(u) * static_cast<float>(n);
    const std::size_t j = std::min(static_cast<std::size_t>(x), n - 1);
    const float local = arc[j] + (arc[j + 1] - arc[j]) * (x - static_cast<float>(j));
    const float start = k.curveEnd[curve] - arc.back();
    return clamp01((start + local) / k.length);
}

Vec3 Spline::positionAt(CurvePoint c) const {
    if (knots_.empty()) return Vec3::zero();
    if (knots_.size() == 1) return knots_[0].position;
    Vec3 p[4];
    controlPoints(c.curve, p);
    return bezier(p, c.u);
}

Vec3 Spline::tangentAt(CurvePoint c) const {
    if (knots_.size() < 2) return Vec3::zero();
    Vec3 p[4];
    controlPoints(c.curve, p);
    Vec3 d = bezierDerivative(p, c.u);
    if (d.sqrMagnitude() > 1e-12f) return unitOrZero(d);
    // A knot with a zero tangent (a straight "linear" knot) has no derivative exactly there; the
    // direction the curve moves off in is the chord of a small step into the curve.
    constexpr float kStep = 1e-3f;
    d = bezier(p, std::min(c.u + kStep, 1.0f)) - bezier(p, std::max(c.u - kStep, 0.0f));
    if (d.sqrMagnitude() > 1e-24f) return unitOrZero(d);
    return unitOrZero(p[3] - p[0]);
}

Vec3 Spline::knotUpAt(CurvePoint c) const {
    if (knots_.empty()) return Vec3::up();
    if (knots_.size() == 1) return knots_[0].rotation * Vec3::up();
    const Quat a = knots_[c.curve].rotation;
    const Quat b = knots_[(c.curve + 1) % knots_.size()].rotation;
    return Quat::slerp(a, b, c.u) * Vec3::up();
}

Vec3 Spline::upAt(CurvePoint c, Vec3 tangent) const {
    const Vec3 up = knotUpAt(c);
    const Vec3 ortho = projectOnPlane(up, tangent);
    if (ortho.sqrMagnitude() > kParallelUp) return unitOrZero(ortho);
    // Up along the tangent, as where a quarter pipe's face turns vertical under level knots: take
    // the up from a little way along the curve, where it is still defined, so the frame turns
    // smoothly through the vertical instead of snapping to an arbitrary side.
    if (knots_.size() >= 2)
        for (float step : {1e-3f, 1e-2f, 5e-2f})
            for (float dir : {-1.0f, 1.0f}) {
                const float u = c.u + dir * step;
                if (u < 0.0f || u > 1.0f) continue;
                const CurvePoint n{c.curve, u};
                const Vec3 o = projectOnPlane(knotUpAt(n), tangentAt(n));
                if (o.sqrMagnitude() <= kParallelUp) continue;
                const Vec3 r = unitOrZero(projectOnPlane(unitOrZero(o), tangent));
                if (r.sqrMagnitude() > 0.5f) return r;
            }
    return unitOrZero(up);
}

Vec3 Spline::evaluatePosition(float t) const {
    return positionAt(toCurve(t));
}

Vec3 Spline::evaluateTangent(float t) const {
    return tangentAt(toCurve(t));
}

Vec3 Spline::evaluateUp(float t) const {
    const CurvePoint c = toCurve(t);
    return upAt(c, tangentAt(c));
}

SplineSample Spline::evaluate(float t) const {
    const CurvePoint c = toCurve(t);
    SplineSample s;
    s.position = positionAt(c);
    s.tangent = tangentAt(c);
    s.up = upAt(c, s.tangent);
    return s;
}

SplineNearest Spline::nearestPoint(Vec3 point, int resolution, int iterations) const {
    SplineNearest out;
    out.distance = kFloatMax;
    if (knots_.empty()) return out;
    if (knots_.size() == 1) {
        out.point = knots_[0].position;
        out.distance = distance(point, out.point);
        return out;
    }
    resolution = std::max(resolution, 1);
    const Cache& k = cache();
    const std::size_t curves = k.curveEnd.size();
    const float last = static_cast<float>(curves);

    // The search runs over one global parameter g = curve index + u, so a refinement around a knot
    // looks at both curves that meet there (and across the seam of a closed spline).
    const auto at = [&](float g) -> CurvePoint {
        if (closed_) g -= last * std::floor(g / last);
        g = clamp(g, 0.0f, last);
        const std::size_t c = std::min(static_cast<std::size_t>(g), curves - 1);
        return {c, clamp01(g - static_cast<float>(c))};
    };
    const auto dist2 = [&](float g) { return (positionAt(at(g)) - point).sqrMagnitude(); };

    // Coarse pass over every curve.
    float best = kFloatMax;
    float bestG = 0.0f;
    float step = 1.0f;
    for (std::size_t c = 0; c < curves; ++c) {
        const float len = k.arc[c].back();
        const int n = std::clamp(static_cast<int>(std::ceil(static_cast<float>(resolution) * len)),
                                 resolution, 1 << 16);
        for (int i = 0; i <= n; ++i) {
            const float g = static_cast<float>(c) + static_cast<float>(i) / static_cast<float>(n);
            const float d = dist2(g);
            if (d < best) {
                best = d;
                bestG = g;
                step = 1.0f / static_cast<float>(n);
            }
        }
    }

    // Refinements: resample the neighbourhood of the best sample, each pass finer than the last.
    const int fine = std::max(2 * resolution, 4);
    const auto bracket = [&](float g, float h, float& lo, float& hi) {
        lo = g - h;
        hi = g + h;
        if (!closed_) {
            lo = std::max(lo, 0.0f);
            hi = std::min(hi, last);
        }
    };
    float lo = 0.0f, hi = 0.0f;
    bracket(bestG, step, lo, hi);
    for (int it = 0; it < iterations; ++it) {
        const float h = (hi - lo) / static_cast<float>(fine);
        for (int i = 0; i <= fine; ++i) {
            const float g = lo + h * static_cast<float>(i);
            const float d = dist2(g);
            if (d < best) {
                best = d;
                bestG = g;
            }
        }
        bracket(bestG, h, lo, hi);
    }

    // Polish: Newton's method on d/du |B(u) - point|^2 / 2 within the best sample's curve and the
    // last bracket, accepted only while it gets no farther, so a poor step never makes it worse.
    const CurvePoint cp = at(bestG);
    Vec3 p[4];
    controlPoints(cp.curve, p);
    const float uLo = clamp01(cp.u - (bestG - lo));
    const float uHi = clamp01(cp.u + (hi - bestG));
    float bestU = cp.u;
    for (int i = 0; i < kPolishSteps; ++i) {
        const Vec3 r = bezier(p, bestU) - point;
        const Vec3 d1 = bezierDerivative(p, bestU);
        const float f = dot(r, d1);
        const float df = dot(d1, d1) + dot(r, bezierSecond(p, bestU));
        if (df <= 0.0f) break;
        const float u = clamp(bestU - f / df, uLo, uHi);
        const float d = (bezier(p, u) - point).sqrMagnitude();
        // Equal in float is still progress: far from the curve, |r|^2 cannot resolve the last
        // digits along it, while the gradient Newton follows can.
        if (!(d <= best)) break;
        best = d;
        bestU = u;
    }

    out.point = bezier(p, bestU);
    out.t = toT(cp.curve, bestU);
    out.distance = std::sqrt(best);
    return out;
}

} // namespace engine
