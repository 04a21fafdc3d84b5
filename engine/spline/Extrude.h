#pragma once
// Sweeping a cross-section along a spline into triangles: rail tubes and ramp surfaces.
#include <vector>

#include "engine/math/Vec2.h"
#include "engine/render/Mesh.h"
#include "engine/spline/Spline.h"

namespace engine {

/// A round tube around the spline.
struct TubeSettings {
    float radius = 0.05f;         ///< m.
    int sides = 12;               ///< Vertices around the tube (at least 3).
    float segmentsPerUnit = 4.0f; ///< Rings per metre of spline (at least one segment in all).
    bool caps = true;             ///< Close both ends with discs (open splines only).
    float from = 0.0f;            ///< First spline parameter swept, 0..1.
    float to = 1.0f;              ///< Last spline parameter swept, 0..1.
};

/// An open cross-section swept along the spline (a ramp surface).
struct StripSettings {
    /// Cross-section points in the spline's frame (x to the right of the direction of travel, y along
    /// the spline's up vector), m. Walked in order from left to right, the surface faces up.
    std::vector<Vec2> profile;
    float segmentsPerUnit = 4.0f; ///< Rows per metre of spline (at least one segment in all).
    float from = 0.0f;            ///< First spline parameter swept, 0..1.
    float to = 1.0f;              ///< Last spline parameter swept, 0..1.
};

/// Segments along the spline for a sweep of the range [from, to] at this density.
int sweepSegments(const Spline& spline, float segmentsPerUnit, float from, float to);

/// Appends a tube to `out`: (segments + 1) rings of (sides + 1) vertices (the seam doubled for uvs),
/// plus (sides + 2) vertices per cap. Normals point away from the centre line; uv u runs around the
/// tube, v is the distance along the spline in metres. Does nothing for an empty spline.
void extrudeTube(const Spline& spline, const TubeSettings& settings, Mesh& out);

/// Appends a strip to `out`: (segments + 1) rows of one vertex per profile point. Normals are the
/// profile's normals (its direction turned a quarter toward up) in each row's frame; uv u runs
/// across the profile 0..1, v is the distance along the spline in metres. Needs at least two points.
void extrudeStrip(const Spline& spline, const StripSettings& settings, Mesh& out);

/// The two-point profile of a flat strip `width` metres wide, centred on the spline.
std::vector<Vec2> flatProfile(float width);

} // namespace engine
