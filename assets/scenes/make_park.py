#!/usr/bin/env python3
"""Writes the test park and the riding-body prefabs from their measurements.

Ramp faces are splines swept into strips by the engine at load (SplineExtruder), so this file only
lays out knots: every transition is a circle (concave radius >= 3 m, convex crests >= 15 m where the
rider rolls over them), written as Bezier arcs of at most 30 degrees. The solid under each surface
is a row of boxes kept 6 cm inside it, so the wheels only ever touch the surface itself.

Outputs (relative to assets/):
  scenes/MapTestPark.scene.json
  prefabs/RidingBody.prefab.json   riding body: physics, probes, bike and rider
  prefabs/BikeModel.prefab.json    the bike made of primitives (animated pivots)
  prefabs/RiderFigure.prefab.json  the rider made of primitives (skeleton below "Hips")
Usage: python3 assets/scenes/make_park.py
"""
import json
import math
import os
import re

ASSETS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

GROUND, RAMP, RAIL = 3, 4, 6


def r4(x):
    v = round(float(x), 4)
    return 0.0 if v == 0 else v


def v3(p):
    return [r4(p[0]), r4(p[1]), r4(p[2])]


def mat(name):
    return "asset:materials/" + name + ".mat.json"


# Vectors and rotations -------------------------------------------------------------------------

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def length(a):
    return math.sqrt(a[0] ** 2 + a[1] ** 2 + a[2] ** 2)


def norm(a):
    n = length(a)
    return (a[0] / n, a[1] / n, a[2] / n)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def quat_from_to(a, b):
    """The shortest rotation turning direction a onto direction b, as [x, y, z, w]."""
    a, b = norm(a), norm(b)
    d = dot(a, b)
    if d < -0.999999:
        axis = cross((1, 0, 0), a)
        if length(axis) < 1e-6:
            axis = cross((0, 0, 1), a)
        axis = norm(axis)
        return [r4(axis[0]), r4(axis[1]), r4(axis[2]), 0.0]
    c = cross(a, b)
    q = (c[0], c[1], c[2], 1.0 + d)
    n = math.sqrt(sum(x * x for x in q))
    return [r4(x / n) for x in q]


# Scene objects ---------------------------------------------------------------------------------

def obj(name, pos=None, rot=None, comps=None, children=None, layer=None, oid=None, tag=None,
        active=None, scale=None):
    o = {}
    if oid:
        o["id"] = oid
    o["name"] = name
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = v3(pos)
    if rot is not None:
        o["rotation"] = [r4(x) for x in rot]
    if scale is not None:
        o["scale"] = scale
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def renderer(material, shadows=True):
    c = {"type": "MeshRenderer", "material": mat(material)}
    if not shadows:
        c["castShadows"] = False
    return c


def box(name, center, size, material=None, layer=None, collider=False, rot=None, shadows=True):
    comps = []
    if material:
        comps += [{"type": "MeshFilter", "primitive": "box", "size": v3(size)}, renderer(material, shadows)]
    if collider:
        comps.append({"type": "BoxCollider", "size": v3(size)})
    return obj(name, center, rot, comps, layer=layer)


def prim(name, primitive, pos, material, rot=None, **dims):
    f = {"type": "MeshFilter", "primitive": primitive}
    for k, v in dims.items():
        f[k] = v3(v) if isinstance(v, (tuple, list)) else r4(v)
    return obj(name, pos, rot, [f, renderer(material)])


def tube(name, a, b, radius, material):
    """A cylinder from point a to point b (in the parent's frame)."""
    d = sub(b, a)
    return prim(name, "cylinder", mul(add(a, b), 0.5), material, quat_from_to((0, 1, 0), d),
                radius=radius, height=length(d))


# Profiles: lines with circular fillets ---------------------------------------------------------

class Path:
    """A path in a ramp's (z, y) plane: straight pieces joined by circular arcs."""

    def __init__(self):
        self.pieces = []  # ("line", p0, p1) or ("arc", centre, radius, a0, a1)

    @staticmethod
    def filleted(points, radii):
        """Corner points with a fillet radius for each inner corner (0: sharp)."""
        path = Path()
        cur = points[0]
        for i in range(1, len(points) - 1):
            p, q, nxt = points[i - 1], points[i], points[i + 1]
            d0 = norm2(sub2(q, p))
            d1 = norm2(sub2(nxt, q))
            turn = math.atan2(d0[0] * d1[1] - d0[1] * d1[0], d0[0] * d1[0] + d0[1] * d1[1])
            rad = radii[i - 1]
            if rad <= 0 or abs(turn) < 1e-9:
                path.pieces.append(("line", cur, q))
                cur = q
                continue
            t = rad * math.tan(abs(turn) / 2)
            t0 = (q[0] - d0[0] * t, q[1] - d0[1] * t)
            t1 = (q[0] + d1[0] * t, q[1] + d1[1] * t)
            side = 1 if turn > 0 else -1  # +1: turning up (concave)
            n0 = (-d0[1] * side, d0[0] * side)
            centre = (t0[0] + n0[0] * rad, t0[1] + n0[1] * rad)
            a0 = math.atan2(t0[1] - centre[1], t0[0] - centre[0])
            a1 = a0 + turn
            path.pieces.append(("line", cur, t0))
            path.pieces.append(("arc", centre, rad, a0, a1))
            cur = t1
        path.pieces.append(("line", cur, points[-1]))
        path.pieces = [pc for pc in path.pieces if pc[0] != "line" or dist2(pc[1], pc[2]) > 1e-6]
        return path

    def arc(self, centre, radius, a0, a1):
        self.pieces.append(("arc", centre, radius, a0, a1))
        return self

    def line(self, p0, p1):
        self.pieces.append(("line", p0, p1))
        return self

    def knots(self, x=0.0):
        """Bezier knots in 3D (x across, y up, z along) with up vectors along the surface normal."""
        ks = []

        def knot(p, d, tin, tout):
            # The surface normal is the travel direction turned a quarter toward up.
            nz, ny = -d[1], d[0]
            pitch = math.degrees(math.atan2(nz, ny))
            k = {"position": v3((x, p[1], p[0]))}
            if tin:
                k["tangentIn"] = v3((0, tin[1], tin[0]))
            if tout:
                k["tangentOut"] = v3((0, tout[1], tout[0]))
            k["rotation"] = [r4(pitch), 0.0, 0.0]
            return k

        def put(p, d, tin, tout):
            if ks and dist2((ks[-1]["position"][2], ks[-1]["position"][1]), p) < 1e-4:
                if tout:
                    ks[-1]["tangentOut"] = v3((0, tout[1], tout[0]))
                return
            ks.append(knot(p, d, tin, tout))

        for pc in self.pieces:
            if pc[0] == "line":
                _, p0, p1 = pc
                d = norm2(sub2(p1, p0))
                put(p0, d, None, None)
                ks.append(knot(p1, d, None, None))
            else:
                _, c, rad, a0, a1 = pc
                n = max(1, int(math.ceil(abs(a1 - a0) / math.radians(30))))
                da = (a1 - a0) / n
                h = 4.0 / 3.0 * math.tan(abs(da) / 4) * rad
                sgn = 1 if a1 > a0 else -1
                for i in range(n + 1):
                    a = a0 + da * i
                    p = (c[0] + rad * math.cos(a), c[1] + rad * math.sin(a))
                    d = (-math.sin(a) * sgn, math.cos(a) * sgn)
                    tin = (-d[0] * h, -d[1] * h) if i > 0 else None
                    tout = (d[0] * h, d[1] * h) if i < n else None
                    if i == 0:
                        put(p, d, None, tout)
                    else:
                        ks.append(knot(p, d, tin, tout))
        return ks

    def samples(self, step=0.02):
        """Points along the path with their unit normals, (z, y, nz, ny)."""
        out = []
        for pc in self.pieces:
            if pc[0] == "line":
                _, p0, p1 = pc
                d = norm2(sub2(p1, p0))
                n = max(1, int(dist2(p0, p1) / step))
                for i in range(n + 1):
                    f = i / n
                    out.append((p0[0] + (p1[0] - p0[0]) * f, p0[1] + (p1[1] - p0[1]) * f, -d[1], d[0]))
            else:
                _, c, rad, a0, a1 = pc
                sgn = 1 if a1 > a0 else -1
                n = max(2, int(abs(a1 - a0) * rad / step))
                for i in range(n + 1):
                    a = a0 + (a1 - a0) * i / n
                    d = (-math.sin(a) * sgn, math.cos(a) * sgn)
                    out.append((c[0] + rad * math.cos(a), c[1] + rad * math.sin(a), -d[1], d[0]))
        return out


def sub2(a, b):
    return (a[0] - b[0], a[1] - b[1])


def norm2(a):
    n = math.hypot(a[0], a[1])
    return (a[0] / n, a[1] / n)


def dist2(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def surface(name, path, width, layer, material, segments=8.0, extra=None, oid=None):
    """A strip swept along the path: drawn, and collided with through the same mesh."""
    comps = [
        {"type": "SplineContainer", "splines": [{"knots": path.knots()}]},
        {"type": "SplineExtruder", "shape": "Strip", "width": r4(width), "segmentsPerUnit": segments},
        {"type": "MeshFilter"},
        renderer(material),
        {"type": "MeshCollider"},
    ]
    if extra:
        comps += extra
    return obj(name, comps=comps, layer=layer, oid=oid)


def body_slices(name, path, width, material, inset=0.06, max_rise=0.08, max_run=0.3, z_end=None):
    """Boxes from the ground up to `inset` below the surface, in slices along z."""
    pts = [(z - nz * inset, y - ny * inset) for z, y, nz, ny in path.samples()]
    pts = [p for p in pts if p[1] > 0.02]
    if z_end is not None:
        pts = [p for p in pts if p[0] <= z_end]
    pts.sort()
    slices = []
    z0 = pts[0][0]
    zmax = pts[-1][0]
    while z0 < zmax - 1e-3:
        # Grow the slice until it rises too much or gets too long.
        ys = [p for p in pts if p[0] >= z0]
        y0 = min(p[1] for p in ys[:2])
        z1 = z0
        for p in ys:
            if p[0] - z0 > max_run or p[1] - y0 > max_rise:
                break
            z1 = p[0]
        z1 = max(z1, z0 + 0.02)
        z1 = min(z1, zmax)
        top = min(p[1] for p in pts if z0 <= p[0] <= z1 + 1e-9)
        if top > 0.03:
            slices.append((z0, z1, top))
        z0 = z1
    children = []
    for i, (a, b, top) in enumerate(slices):
        children.append(box(f"{name}{i:02d}", (0, top / 2, (a + b) / 2), (width, top, b - a + 0.002), material,
                            GROUND, collider=True, shadows=False))
    return obj(name, children=children)


# Park pieces -----------------------------------------------------------------------------------

def kicker(name, pos, yaw, radius, angle_deg, width, oid=None):
    """A circular kicker face from the ground to a lip at `angle_deg`; the face on the ramp layer."""
    a = math.radians(angle_deg)
    path = Path().arc((0, radius), radius, -math.pi / 2, -math.pi / 2 + a)
    lip_z, lip_y = radius * math.sin(a), radius * (1 - math.cos(a))
    kids = [
        surface("RampSurface", path, width, RAMP, "ramp_wood", 10.0),
        body_slices("Body", path, width - 0.04, "ramp_body"),
        tube("LipEdge", (-width / 2, lip_y - 0.02, lip_z - 0.02), (width / 2, lip_y - 0.02, lip_z - 0.02), 0.025,
             "rail_metal"),
    ]
    return obj(name, pos, [0, yaw, 0], children=kids, oid=oid)


def quarter_pipe(name, pos, width, ramp_id, landing_id, transfer_id, yaw=0):
    """Transition radius 3 m from the ground to a vertical lip at 3.0 .. 3.4 m, wall plane z = 0."""
    rad = 3.0
    path = Path().arc((-rad, rad), rad, -math.pi / 2, 0.0).line((0.0, rad), (0.0, 3.4))
    vr = {"type": "VerticalRamp", "LandingSpline": "#" + landing_id + "/SplineContainer",
          "TransferSpline": "#" + transfer_id + "/SplineContainer"}
    kids = [
        surface("RampSurface", path, width, RAMP, "ramp_wood", 10.0, [vr], oid=ramp_id),
        body_slices("Body", path, width - 0.04, "ramp_body", z_end=0.061),
        tube("Coping", (-width / 2, 3.4, 0.03), (width / 2, 3.4, 0.03), 0.045, "rail_metal"),
    ]
    return obj(name, pos, [0, yaw, 0], children=kids)


def line_spline(name, oid, pos, a, b, yaw=0):
    knots = [{"position": v3(a)}, {"position": v3(b)}]
    return obj(name, pos, [0, yaw, 0], oid=oid, comps=[{"type": "SplineContainer", "splines": [{"knots": knots}]}])


def rail(name, points, smooth=False, posts=True, oid=None):
    """A round rail on the rail layer: spline, tube extruder, drawn and collided mesh, posts."""
    origin = points[0]
    local = [sub(p, origin) for p in points]
    knots = []
    for i, p in enumerate(local):
        k = {"position": v3(p)}
        if smooth and 0 < i < len(local) - 1:
            t = mul(sub(local[i + 1], local[i - 1]), 1.0 / 6.0)
            # Keep the handles shorter than either neighbouring piece.
            lim = 0.4 * min(length(sub(local[i + 1], p)), length(sub(p, local[i - 1])))
            if length(t) > lim:
                t = mul(norm(t), lim)
            k["tangentIn"] = v3(mul(t, -1))
            k["tangentOut"] = v3(t)
        knots.append(k)
    comps = [
        {"type": "SplineContainer", "splines": [{"knots": knots}]},
        {"type": "SplineExtruder", "shape": "Tube", "radius": 0.05, "sides": 12, "segmentsPerUnit": 4, "caps": True},
        {"type": "MeshFilter"},
        renderer("rail_metal"),
        {"type": "MeshCollider"},
    ]
    kids = []
    if posts:
        # Posts under the rail, drawn only: a collider here would be a second rail.
        total = sum(length(sub(local[i + 1], local[i])) for i in range(len(local) - 1))
        n = max(2, int(total / 3.0) + 1)
        for j in range(n):
            s = total * (0.04 + 0.92 * j / (n - 1))
            for i in range(len(local) - 1):
                seg = length(sub(local[i + 1], local[i]))
                if s <= seg or i == len(local) - 2:
                    p = add(local[i], mul(sub(local[i + 1], local[i]), min(1.0, s / seg)))
                    break
                s -= seg
            world_y = origin[1] + p[1]
            base = floor_height(origin[0] + p[0], origin[2] + p[2])
            kids.append(tube(f"Post{j}", (p[0], -0.06, p[2]), (p[0], base - origin[1], p[2]), 0.03, "rail_post")
                        if world_y - base > 0.1 else None)
        kids = [k for k in kids if k]
    return obj(name, origin, layer=RAIL, comps=comps, children=kids, oid=oid)


def floor_height(x, z):
    """Height of the park floor under a point, for rail posts (the bank's deck and slope)."""
    if -30 <= x <= -20 and z <= 10:
        return 1.5
    if -30 <= x <= -20 and 10 < z < 15.6:
        return 1.5 - (z - 10) * math.tan(math.radians(15))
    return 0.0


def hill():
    """Up 10 degrees to 3 m, a plateau, down 15 degrees; crests of 20 m, feet of 5 m."""
    up = 3.0 / math.tan(math.radians(10))
    down = 3.0 / math.tan(math.radians(15))
    z0 = 0.0
    pts = [(z0 - 2.0, 0.0), (z0, 0.0), (z0 + up, 3.0), (z0 + up + 10.0, 3.0), (z0 + up + 10.0 + down, 0.0),
           (z0 + up + 12.0 + down, 0.0)]
    path = Path.filleted(pts, [5.0, 20.0, 20.0, 5.0])
    path.pieces = [pc for pc in path.pieces if not (pc[0] == "line" and pc[1][1] == 0 and pc[2][1] == 0)]
    kids = [surface("HillSurface", path, 12.0, GROUND, "grass", 3.0),
            body_slices("Body", path, 11.96, "earth", max_rise=0.2, max_run=1.2)]
    return obj("Hill", (-44, 0, 0), children=kids)


def bank():
    """Deck 1.5 m high (x -30 .. -20, z 0 .. 10) with a 15 degree slope down toward +z."""
    run = 1.5 / math.tan(math.radians(15))
    # Local frame: yaw 180 at z = 10, so local +z runs toward world -z (up the slope).
    pts = [(-run - 1.0, 0.0), (-run, 0.0), (0.0, 1.5), (3.0, 1.5)]
    path = Path.filleted(pts, [5.0, 15.0])
    path.pieces = [pc for pc in path.pieces if not (pc[0] == "line" and pc[1][1] == 0 and pc[2][1] == 0)]
    crest_end = path.pieces[-1][1][0] if path.pieces[-1][0] == "line" else 0.0
    path.pieces = path.pieces[:-1]  # the deck box carries the flat part
    kids = [surface("BankSlope", path, 10.0, GROUND, "concrete_bank", 4.0),
            body_slices("Body", path, 9.96, "concrete_side", max_rise=0.12, max_run=0.6)]
    deck_len = 10.0 - crest_end
    root = obj("Bank", (-25, 0, 10), [0, 180, 0], children=kids)
    deck = box("BankDeck", (-25, 0.75, deck_len / 2), (10, 1.5, deck_len), "concrete_bank", GROUND, collider=True)
    return root, deck


def funbox(name, pos, yaw):
    """Kicker up to a 0.8 m deck, 4 m of deck, then a 20 degree landing with a 5 m foot."""
    h, ang = 0.8, math.radians(25)
    rad = h / (1 - math.cos(ang))
    up_len = rad * math.sin(ang)
    kick = Path().arc((0, rad), rad, -math.pi / 2, -math.pi / 2 + ang)
    deck0, deck1 = up_len, up_len + 4.0
    land = h / math.tan(math.radians(20))
    rest = Path.filleted([(deck0, h), (deck1, h), (deck1 + land, 0.0), (deck1 + land + 2, 0.0)], [3.0, 5.0])
    rest.pieces = [pc for pc in rest.pieces if not (pc[0] == "line" and pc[1][1] == 0 and pc[2][1] == 0)]
    w = 4.0
    kids = [
        surface("KickerSurface", kick, w, RAMP, "ramp_wood", 10.0),
        surface("DeckSurface", rest, w, GROUND, "ramp_deck", 6.0),
        body_slices("KickerBody", kick, w - 0.04, "ramp_body"),
        body_slices("DeckBody", rest, w - 0.04, "ramp_body"),
        tube("LipEdge", (-w / 2, h - 0.02, up_len - 0.02), (w / 2, h - 0.02, up_len - 0.02), 0.025, "rail_metal"),
    ]
    return obj(name, pos, [0, yaw, 0], children=kids)


def tree(name, x, z, s=1.0):
    return obj(name, (x, 0, z), children=[
        prim("Trunk", "cylinder", (0, 1.5 * s, 0), "tree_trunk", radius=0.18 * s, height=3.0 * s),
        prim("Crown", "sphere", (0, 3.6 * s, 0), "tree_leaves", radius=1.6 * s),
        prim("Crown2", "sphere", (0.5 * s, 4.4 * s, 0.3 * s), "tree_leaves", radius=1.1 * s),
    ])


def ground_tiles():
    """The floor: one box collider and drawn tiles of 32 m (the texture marks 4 m slabs)."""
    tiles = []
    for i in range(4):
        for j in range(5):
            x, z = -48 + 32 * i, -24 + 32 * j
            tiles.append(obj(f"Tile{i}_{j}", (x, 0, z), comps=[
                {"type": "MeshFilter", "primitive": "plane", "size": [32, 1, 32]}, renderer("ground_concrete")]))
    grass = obj("Grass", (0, -0.02, 40), comps=[
        {"type": "MeshFilter", "primitive": "plane", "size": [400, 1, 400]}, renderer("grass")])
    col = obj("Ground", (0, -0.5, 40), layer=GROUND, comps=[{"type": "BoxCollider", "size": [128, 1, 160]}],
              children=tiles)
    for t in tiles:  # placed in the collider's frame
        t["position"][1] = 0.5
        t["position"][2] = r4(t["position"][2] - 40)
    return col, grass


def walls():
    out = []
    for name, c, s in [("Wall_N", (0, 0.75, 120.25), (128.5, 1.5, 0.5)), ("Wall_S", (0, 0.75, -40.25), (128.5, 1.5, 0.5)),
                       ("Wall_E", (64.25, 0.75, 40), (0.5, 1.5, 161)), ("Wall_W", (-64.25, 0.75, 40), (0.5, 1.5, 161))]:
        out.append(box(name, c, s, "wall", GROUND, collider=True))
    return out


# The riding body -------------------------------------------------------------------------------

def wheel(name, pos, hub_x=0.05):
    """Tyre, rim, spokes, hub and pegs; turns about its local x."""
    kids = [
        prim("Tyre", "torus", (0, 0, 0), "tyre", [0, 0, 90], radius=0.235, tubeRadius=0.028),
        prim("Rim", "torus", (0, 0, 0), "rim", [0, 0, 90], radius=0.205, tubeRadius=0.012),
        prim("Hub", "cylinder", (0, 0, 0), "chrome", [0, 0, 90], radius=0.025, height=0.11),
    ]
    for i in range(6):
        a = math.radians(30 * i)
        kids.append(box(f"Spoke{i}", (0, 0, 0), (0.006, 0.40, 0.006), "chrome", rot=[r4(math.degrees(a)), 0, 0]))
    for side in (-1, 1):
        kids.append(prim(f"Peg{'L' if side < 0 else 'R'}", "cylinder", (side * 0.105, 0, 0), "peg", [0, 0, 90],
                         radius=0.019, height=0.11))
    return obj(name, pos, children=kids)


def bike_model():
    """Pivots and rest poses as the bike clips key them (see data/bike.graph.json)."""
    steer_at = (0, 0.62, 0.38)
    frame_at = (0, 0.62, 0.38)

    def f(p):  # a bike-space point in the frame pivot's space
        return sub(p, frame_at)

    head_top, head_bottom = (0, 0.62, 0.38), (0, 0.47, 0.42)
    bb, seat_c, rear = (0, 0.30, -0.02), (0, 0.66, -0.22), (0, 0.26, -0.50)
    frame = [
        tube("HeadTube", f(head_bottom), f(head_top), 0.028, "frame"),
        tube("TopTube", f((0, 0.60, 0.37)), f(seat_c), 0.019, "frame"),
        tube("DownTube", f((0, 0.50, 0.40)), f(bb), 0.022, "frame"),
        tube("SeatTube", f(bb), f((0, 0.70, -0.235)), 0.019, "frame"),
        tube("SeatPost", f((0, 0.68, -0.225)), f((0, 0.73, -0.245)), 0.013, "chrome"),
        prim("BottomBracket", "cylinder", f(bb), "frame", [0, 0, 90], radius=0.03, height=0.08),
        box("Seat", f((0, 0.75, -0.28)), (0.11, 0.045, 0.24), "seat", rot=[-8, 0, 0]),
    ]
    for s in (-1, 1):
        frame.append(tube(f"ChainStay{s}", f((s * 0.02, 0.30, -0.02)), f((s * 0.06, 0.26, -0.50)), 0.012, "frame"))
        frame.append(tube(f"SeatStay{s}", f((s * 0.02, 0.64, -0.22)), f((s * 0.06, 0.27, -0.49)), 0.011, "frame"))
    frame.append(obj("RearWheel", (0, -0.36, -0.88), children=wheel("Wheel", (0, 0, 0))["children"]))
    cranks = obj("Cranks", (0, -0.32, -0.40), children=[
        prim("Sprocket", "cylinder", (0.07, 0, 0), "chrome", [0, 0, 90], radius=0.085, height=0.008),
        box("ArmL", (-0.085, 0.0875, 0), (0.02, 0.2, 0.028), "chrome"),
        box("ArmR", (0.085, -0.0875, 0), (0.02, 0.2, 0.028), "chrome"),
        obj("Pedal_L", (-0.12, 0.175, 0), children=[box("PedalBody", (-0.03, 0, 0), (0.1, 0.022, 0.09), "pedal"),
                                                   obj("FootTarget_L")]),
        obj("Pedal_R", (0.12, -0.175, 0), children=[box("PedalBody", (0.03, 0, 0), (0.1, 0.022, 0.09), "pedal"),
                                                   obj("FootTarget_R")]),
    ])
    frame.append(cranks)
    frame_pivot = obj("FramePivot", frame_at, children=frame)

    def s(p):  # bike-space point in the steer pivot's space
        return sub(p, steer_at)

    front_hub = (0, 0.26, 0.50)
    steer = []
    for side in (-1, 1):
        steer.append(tube(f"ForkLeg{side}", s((side * 0.045, 0.47, 0.42)), s((side * 0.05, 0.26, 0.50)), 0.014,
                          "frame"))
    steer.append(box("ForkCrown", s((0, 0.47, 0.42)), (0.12, 0.03, 0.05), "frame"))
    bars = [
        box("Stem", (0, 0.03, -0.01), (0.05, 0.05, 0.08), "chrome"),
        tube("RiserL", (-0.07, 0.03, -0.01), (-0.26, 0.33, 0.02), 0.011, "chrome"),
        tube("RiserR", (0.07, 0.03, -0.01), (0.26, 0.33, 0.02), 0.011, "chrome"),
        tube("CrossBar", (-0.15, 0.17, 0.005), (0.15, 0.17, 0.005), 0.009, "chrome"),
        tube("TopBar", (-0.36, 0.33, 0.02), (0.36, 0.33, 0.02), 0.011, "chrome"),
        tube("GripL", (-0.37, 0.33, 0.02), (-0.24, 0.33, 0.02), 0.017, "grip"),
        tube("GripR", (0.24, 0.33, 0.02), (0.37, 0.33, 0.02), 0.017, "grip"),
        obj("GripTarget_L", (-0.30, 0.33, 0.02)),
        obj("GripTarget_R", (0.30, 0.33, 0.02)),
    ]
    steer.append(obj("BarPivot", (0, 0, 0), children=bars))
    fw = wheel("FrontWheel", sub(front_hub, steer_at))
    steer.append(fw)
    steer_pivot = obj("SteerPivot", steer_at, children=steer)

    rider_root = obj("RiderRoot", children=[
        obj("HipsTarget", (0, 0.95, -0.15), oid="HipsTarget"),
        obj("LookTarget", (0, 1.55, 3.0), oid="LookTarget"),
        obj("ElbowHint_L", (-0.32, 0.85, -0.25), oid="ElbowHint_L"),
        obj("ElbowHint_R", (0.32, 0.85, -0.25), oid="ElbowHint_R"),
        obj("KneeHint_L", (-0.2, 0.85, 0.6), oid="KneeHint_L"),
        obj("KneeHint_R", (0.2, 0.85, 0.6), oid="KneeHint_R"),
    ])
    # Ids for the rider's constraints: grips and feet.
    bars[-2]["id"], bars[-1]["id"] = "GripTarget_L", "GripTarget_R"
    cranks["children"][3]["children"][1]["id"] = "FootTarget_L"
    cranks["children"][4]["children"][1]["id"] = "FootTarget_R"
    return obj("BikePivot", children=[steer_pivot, frame_pivot, rider_root])


RIDER_LAYER = 7


def sensor(o, collider, tagged):
    """Makes `o` a body-part sensor: a trigger on the rider layer; the tagged ones count as hits."""
    collider["isTrigger"] = True
    o.setdefault("components", []).append(collider)
    o["layer"] = RIDER_LAYER
    if tagged:
        o["tag"] = "HitSensor"
    return o


def limb(name, pos, child_pos, radius, material, children, part=None):
    """A bone at `pos` (parent space) drawn as a capsule toward its child bone at `child_pos`;
    `part` = (collider radius, collider length, tagged) gives it a body-part sensor along the bone."""
    d = child_pos
    vis = prim(name + "Mesh", "capsule", mul(d, 0.5), material, quat_from_to((0, 1, 0), d), radius=radius,
               height=length(d) + 2 * radius)
    if part:
        sensor(vis, {"type": "CapsuleCollider", "radius": part[0], "height": r4(part[1] + 2 * part[0])}, part[2])
    return obj(name, pos, children=[vis] + children)


def rider_figure():
    """A 1.75 m rider in riding stance; bone positions in the riding body's frame at rest."""
    hips_w = (0, 0.95, -0.15)
    spine_w = (0, 1.07, -0.11)
    chest_w = (0, 1.25, 0.0)
    neck_w = (0, 1.40, 0.08)
    head_w = (0, 1.55, 0.15)

    def arm(side):
        s = -1 if side == "L" else 1
        shoulder = (s * 0.20, 1.33, 0.02)
        grip = (s * 0.30, 0.95, 0.40)
        elbow = (s * 0.36, 1.12, 0.16)
        lower = norm(sub(grip, elbow))
        hand = add(elbow, mul(lower, 0.28))
        hand_o = obj(f"Hand_{side}", sub(hand, elbow), children=[
            prim("HandMesh", "sphere", (0, 0, 0), "glove", radius=0.045)])
        lower_o = limb(f"LowerArm_{side}", sub(elbow, shoulder), sub(hand, elbow), 0.04, "skin", [hand_o],
                       (0.04, 0.28, False))
        upper = limb(f"UpperArm_{side}", sub(shoulder, chest_w), sub(elbow, shoulder), 0.052, "shirt", [lower_o],
                     (0.05, 0.30, True))
        return upper

    def leg(side):
        s = -1 if side == "L" else 1
        hip = (s * 0.10, 0.90, -0.14)
        foot = (s * 0.12, 0.49 if side == "L" else 0.14, -0.02)
        knee = (s * 0.14, 0.78 if side == "L" else 0.55, 0.26 if side == "L" else 0.20)
        lower = norm(sub(foot, knee))
        foot_p = add(knee, mul(lower, 0.42))
        foot_o = obj(f"Foot_{side}", sub(foot_p, knee), children=[
            box("Shoe", (0, -0.02, 0.04), (0.1, 0.07, 0.26), "shoe")])
        lower_o = limb(f"LowerLeg_{side}", sub(knee, hip), sub(foot_p, knee), 0.05, "jeans", [foot_o],
                       (0.05, 0.42, False))
        return limb(f"UpperLeg_{side}", sub(hip, hips_w), sub(knee, hip), 0.068, "jeans", [lower_o],
                    (0.07, 0.42, False))

    head = obj("Head", sub(head_w, neck_w), children=[
        prim("HeadMesh", "sphere", (0, 0.04, 0), "skin", radius=0.11),
        prim("Helmet", "sphere", (0, 0.08, -0.01), "helmet", radius=0.128),
        box("Visor", (0, 0.12, 0.12), (0.2, 0.025, 0.07), "helmet", rot=[-15, 0, 0]),
    ])
    neck = obj("Neck", sub(neck_w, chest_w), children=[
        prim("NeckMesh", "cylinder", (0, 0.07, 0.03), "skin", [22, 0, 0], radius=0.05, height=0.16), head])
    chest = obj("Chest", sub(chest_w, spine_w), children=[
        prim("ChestMesh", "capsule", (0, 0.0, 0.0), "shirt", [30, 0, 0], radius=0.17, height=0.46),
        neck, arm("L"), arm("R")])
    spine = obj("Spine", sub(spine_w, hips_w), children=[
        prim("Belly", "capsule", (0, 0.06, 0.03), "shirt", [25, 0, 0], radius=0.15, height=0.36), chest])
    hips = obj("Hips", hips_w, children=[
        prim("Pelvis", "capsule", (0, 0, 0), "jeans", [0, 0, 90], radius=0.11, height=0.36),
        spine, leg("L"), leg("R")])
    # Sensors that stay clear of ramps, rails and the floor in every riding pose carry the hit tag:
    # hips, chest, head and upper arms. Hands, shins and feet come near the bike and the ground.
    sensor(hips, {"type": "BoxCollider", "size": [0.32, 0.20, 0.22]}, True)
    sensor(chest, {"type": "BoxCollider", "size": [0.36, 0.36, 0.22]}, True)
    sensor(head, {"type": "SphereCollider", "radius": 0.12, "center": [0, 0.04, 0]}, True)
    hips["//"] = ("Body parts: triggers on the rider layer (7) that move with the riding body; "
                  "the HitSensor-tagged ones are the crash sensors.")
    return hips


def rider_constraints():
    chest = "Hips/Spine/Chest"
    c = [{"kind": "Pin", "bone": "Hips", "target": "#model.HipsTarget"}]
    for side in ("L", "R"):
        c.append({"kind": "TwoBone", "bone": f"{chest}/UpperArm_{side}/LowerArm_{side}/Hand_{side}",
                  "target": f"#model.GripTarget_{side}", "hint": f"#model.ElbowHint_{side}", "matchRotation": False})
        c.append({"kind": "TwoBone", "bone": f"Hips/UpperLeg_{side}/LowerLeg_{side}/Foot_{side}",
                  "target": f"#model.FootTarget_{side}", "hint": f"#model.KneeHint_{side}", "matchRotation": False})
    c.append({"kind": "Aim", "bone": f"{chest}/Neck/Head", "target": "#model.LookTarget"})
    return {"type": "RigConstraints", "constraints": c}


def riding_body():
    probe = lambda name, z, size: obj(name, (0, 0.26, z), layer=2, oid=name, comps=[
        {"type": "BoxCollider", "size": v3(size), "isTrigger": True}])
    wheel_col = lambda name, z: obj(name, (0, 0.26, z), comps=[
        {"type": "SphereCollider", "radius": 0.26, "material": "asset:materials/BikeWheels.physmat.json"}])
    bike = obj("Bike", oid="bike", comps=[
        {"type": "AnimationController", "graph": "asset:data/bike.graph.json"},
        {"type": "Bike", "frontWheelBox": "#FrontWheelBox", "rearWheelBox": "#RearWheelBox",
         "frontPegBox": "#FrontPegBox", "rearPegBox": "#RearPegBox"},
        {"type": "SoundController"},
    ], children=[
        obj("Probes", children=[
            probe("FrontWheelBox", 0.5, (0.08, 0.52, 0.30)), probe("RearWheelBox", -0.5, (0.08, 0.52, 0.30)),
            probe("FrontPegBox", 0.5, (0.30, 0.52, 0.04)), probe("RearPegBox", -0.5, (0.30, 0.52, 0.04))]),
        obj("GrindingParticles", (0, 0.07, -0.5), oid="GrindingParticles", active=False, children=[
            prim(f"Spark{i}", "sphere", (0.06 * math.sin(i * 2.1), 0.02 * (i % 3), -0.05 - 0.07 * i), "spark",
                 radius=0.035 - 0.005 * i) for i in range(5)]),
        {"prefab": "prefabs/BikeModel.prefab.json", "id": "model"},
    ])
    rider = obj("Rider", oid="rider", comps=[
        {"type": "Rider"},
        {"type": "AnimationController", "graph": "asset:data/rider.graph.json"},
        rider_constraints(),
    ], children=[{"prefab": "prefabs/RiderFigure.prefab.json"}])
    root = obj("RidingBody", layer=0, comps=[
        {"type": "RigidBody", "mass": 80, "drag": 0, "angularDrag": 6, "maxAngularVelocity": 9,
         "inertiaTensor": [12, 10, 3], "automaticCenterOfMass": False, "centerOfMass": [0, 0.09, 0.07],
         "canSleep": False},
        {"type": "Controller", "inputActions": "asset:data/RiderControls.actions.json", "groundLayer": 24,
         "grindingLayer": 64, "rider": "#rider/Rider", "bike": "#bike/Bike", "controllerOutput": "#session",
         "GrindingParticles": "#GrindingParticles", "secondtrickcomplete": True},
    ], children=[wheel_col("WheelCollider_Front", 0.5), wheel_col("WheelCollider_Rear", -0.5), bike, rider])
    # The same riding body as the fixture park the rider's tests ride (tests/fixtures/park).
    root["//"] = ("Riding body: 80 kg so the 50 N extra gravity and the 100/m of the landing prediction stay "
                  "small; no linear drag, so planned flights (ramp returns, transfers, rail landings in 1 s) stay "
                  "ballistic; angular drag 6 per second stops the switch-landing turn and settles full-stick "
                  "steering; inertia (12, 10, 3) for the force-mode steering and flip torques; 9 rad/s top angular "
                  "speed, which both trick torques reach within a few steps, so a held spin or flip turns about 515 "
                  "degrees a second: a back flip off a kicker comes round a full turn (at 8 it stopped near -345). "
                  "Wheels: spheres fixed to the body, so their "
                  "friction (0.02, minimum-combined) only brakes a slide.")
    return root


# The scene -------------------------------------------------------------------------------------

def touch_controls():
    def ctl(name, anchor, pos, size, comps):
        return obj(name, comps=[{"type": "UIRect", "anchorMin": anchor, "anchorMax": anchor,
                                 "anchoredPosition": pos, "sizeDelta": size}] + comps)

    def button(name, path, pos, size, icon):
        return ctl(name, [1, 0], pos, [size, size], [
            {"type": "CanvasImage", "texture": f"textures/{icon}.png", "color": [1, 1, 1, 0.75]},
            {"type": "OnScreenButton", "controlPath": path}])

    kids = [
        ctl("MoveStick", [0, 0], [190, 190], [260, 260], [
            {"type": "CanvasImage", "texture": "textures/touch_stick_base.png", "color": [1, 1, 1, 0.6]},
            {"type": "OnScreenStick", "controlPath": "<OnScreen>/Stick", "movementRange": 120, "knobSize": 110,
             "knobTexture": "textures/touch_stick_knob.png", "knobColor": [1, 1, 1, 0.85]}]),
        button("PedalButton", "<OnScreen>/AccelerateButton", [-130, 130], 180, "touch_pedal"),
        button("JumpButton", "<OnScreen>/JumpButton", [-310, 110], 140, "touch_jump"),
        button("Trick1", "<OnScreen>/Trick1Button", [-470, 90], 100, "touch_bar"),
        button("Trick2", "<OnScreen>/Trick2Button", [-420, 220], 100, "touch_whip"),
        button("Trick3", "<OnScreen>/Trick3Button", [-290, 275], 100, "touch_nohand"),
        button("Trick4", "<OnScreen>/Trick4Button", [-150, 315], 100, "touch_table"),
    ]
    return obj("TouchControls", comps=[{"type": "Canvas"}], children=[
        obj("SafeAreaRoot", comps=[{"type": "UIRect"}], children=kids)])


def scene():
    objs = []
    ground, grass = ground_tiles()
    env = [obj("Sun", (0, 30, 0), [48, -35, 0], comps=[
        {"type": "Light", "color": [1.0, 0.95, 0.86], "intensity": 1.05, "ambient": [0.42, 0.45, 0.52],
         "skyTop": [0.24, 0.45, 0.82], "skyHorizon": [0.8, 0.87, 0.95], "fogStart": 90, "fogEnd": 320}]),
           ground, grass] + walls()

    env.append(kicker("Kicker_A", (0, 0, 15), 0, 5.53, 35, 3.0))
    env.append(kicker("Kicker_B", (-8, 0, 8), 0, 5.97, 30, 3.0))
    env.append(kicker("Kicker_C", (12, 0, 40), 0, 5.97, 30, 3.0))
    env.append(kicker("Kicker_D", (0, 0, 80), 180, 5.53, 35, 3.0))
    env.append(kicker("Kicker_E", (-38, 0, 70), 90, 4.5, 32, 2.5))
    env.append(funbox("Funbox", (-12, 0, 45), 0))

    env.append(rail("Rail_Ledge", [(5, 0.5, 8), (5, 0.5, 20)]))
    env.append(rail("Rail_Kicker", [(-8, 1.2, 14), (-8, 1.2, 26)]))
    env.append(rail("Rail_Down", [(-22, 2.1, 6), (-22, 2.1, 10), (-22, 0.6, 15.6), (-22, 0.6, 19)], smooth=True))
    env.append(rail("Rail_Long", [(-20, 0.4, 95), (6, 0.4, 95)]))

    bank_root, deck = bank()
    env += [bank_root, deck, hill()]

    env.append(quarter_pipe("QP_A", (19, 0, 70), 6.0, "QP_A_Surface", "QP_A_LandingSpline", "QP_A_TransferSpline"))
    env.append(quarter_pipe("QP_B", (27, 0, 70), 6.0, "QP_B_Surface", "QP_B_LandingSpline", "QP_B_TransferSpline"))
    # The deck stands 7 cm behind the wall plane, so the vertical lip is the only face there.
    env.append(box("QP_Deck", (23, 1.7, 71.035), (14, 3.4, 1.93), "ramp_deck", GROUND, collider=True))
    for sname, sid, a, b, at in [
        ("QP_A_LandingSpline", "QP_A_LandingSpline", (-2.25, 3.4, -0.40), (2.25, 3.4, -0.40), (19, 0, 70)),
        ("QP_A_TransferSpline", "QP_A_TransferSpline", (6.0, 3.4, -0.40), (7.5, 3.4, -0.40), (19, 0, 70)),
        ("QP_B_LandingSpline", "QP_B_LandingSpline", (-2.25, 3.4, -0.40), (2.25, 3.4, -0.40), (27, 0, 70)),
        ("QP_B_TransferSpline", "QP_B_TransferSpline", (-7.5, 3.4, -0.40), (-6.0, 3.4, -0.40), (27, 0, 70))]:
        env.append(line_spline(sname, sid, at, a, b))

    # A lone quarter pipe facing back toward the start (-x): no neighbour to transfer to, so its
    # transfer line is its own landing line, and letting go of the pedal also brings you back.
    env.append(quarter_pipe("QP_C", (44, 0, 20), 8.0, "QP_C_Surface", "QP_C_LandingSpline", "QP_C_LandingSpline", 90))
    env.append(line_spline("QP_C_LandingSpline", "QP_C_LandingSpline", (44, 0, 20), (-3.25, 3.4, -0.40),
                           (3.25, 3.4, -0.40), 90))
    env.append(box("QP_C_Deck", (45.035, 1.7, 20), (1.93, 3.4, 8), "ramp_deck", GROUND, collider=True))

    for i, (x, z, s) in enumerate([(-70, -10, 1.2), (-72, 30, 1.0), (-69, 75, 1.3), (-71, 110, 1.1), (70, 0, 1.1),
                                   (72, 45, 1.3), (69, 90, 1.0), (-30, 128, 1.2), (20, 127, 1.0), (45, -48, 1.2),
                                   (-40, -47, 1.0), (58, 126, 1.1)]):
        env.append(tree(f"Tree{i}", x, z, s))
    env.append(box("Bench", (8, 0.25, -6), (3.0, 0.5, 0.6), "wall", GROUND, collider=True))
    env.append(box("PlanterA", (-5, 0.3, -12), (6.0, 0.6, 1.2), "wall", GROUND, collider=True))

    objs.append(obj("Environment", children=env))
    objs.append({"prefab": "prefabs/RidingBody.prefab.json", "id": "body", "position": [0, 0, 0]})
    objs.append(obj("GameSession", oid="session", comps=[{"type": "ControllerOutput"}]))
    objs.append(touch_controls())
    objs.append(obj("CameraRig", children=[
        obj("FollowVCam", (0, 2.2, -4.5), comps=[
            {"type": "VirtualCamera", "follow": "#body", "fieldOfView": 60},
            {"type": "OrbitalFollow", "radius": 4.5, "verticalAxis": 12, "targetOffset": [0, 1.1, 0],
             "rotationDamping": 0.8, "positionDamping": 0.12, "levelFrame": True}]),
        obj("MainCamera", (0, 2.2, -4.5), tag="MainCamera", comps=[
            {"type": "Camera", "fieldOfView": 60, "nearClip": 0.1, "farClip": 500}]),
    ]))
    return {"name": "MapTestPark", "objects": objs}


# Output ----------------------------------------------------------------------------------------

def dump(path, data):
    text = json.dumps(data, indent=1)
    # Lists of numbers on one line.
    text = re.sub(r"\[\s+([-0-9.e,\s]+?)\s+\]", lambda m: "[" + re.sub(r"\s+", " ", m.group(1)) + "]", text)
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text + "\n")


def main():
    dump("scenes/MapTestPark.scene.json", scene())
    dump("prefabs/RidingBody.prefab.json", riding_body())
    dump("prefabs/BikeModel.prefab.json", bike_model())
    dump("prefabs/RiderFigure.prefab.json", rider_figure())


if __name__ == "__main__":
    main()
