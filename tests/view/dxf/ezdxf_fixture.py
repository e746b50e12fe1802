#!/usr/bin/python3
# Writes one drawing with ezdxf and, beside it, what ezdxf itself makes of
# every entity in world coordinates (inserts expanded through ezdxf's own
# virtual entities), as JSON:  ezdxf_fixture.py <version> <out.dxf> <out.json>
import json
import math
import sys

import ezdxf
from ezdxf.math import Vec3

version, out_dxf, out_json = sys.argv[1], sys.argv[2], sys.argv[3]
r12 = version == "R12"
doc = ezdxf.new(version)
msp = doc.modelspace()

E0, N0 = 612000.0, 5234000.0  # survey-sized coordinates


def at(x, y, z=0.0):
    return (E0 + x, N0 + y, z)


doc.layers.add("WALLS", color=3)
doc.layers.add("TREES", color=5)


def polyline(layout, pts, closed=False, dxfattribs=None):
    # pts: (x, y, bulge); R12 has no light polylines
    attribs = dict(dxfattribs or {})
    if r12:
        p = layout.add_polyline2d([(x, y) for x, y, _ in pts], dxfattribs=attribs)
        for v, (_, _, b) in zip(p.vertices, pts):
            v.dxf.bulge = b
        if closed:
            p.close(True)
        return p
    elevation = attribs.pop("elevation", 0.0)
    p = layout.add_lwpolyline(pts, format="xyb", dxfattribs=attribs)
    p.dxf.elevation = elevation
    p.closed = closed
    return p


# plain geometry
msp.add_line(at(0, 0), at(10, 0, 2), dxfattribs={"layer": "WALLS"})
msp.add_circle(at(5, 5), 2.0, dxfattribs={"layer": "WALLS"})
# mirrored and tilted object coordinate systems (centres given in OCS)
msp.add_circle((-(E0 + 20), N0 + 5, 0), 1.5, dxfattribs={"extrusion": (0, 0, -1), "layer": "TREES"})
tilt = Vec3(0.3, 0.4, 0.866).normalize()
ocs = ezdxf.math.OCS(tilt)
centre_ocs = ocs.from_wcs(Vec3(at(30, 5, 1)))
msp.add_circle(centre_ocs, 1.2, dxfattribs={"extrusion": tilt, "layer": "TREES"})
msp.add_arc(ocs.from_wcs(Vec3(at(40, 5, 2))), 3.0, 20, 200, dxfattribs={"extrusion": tilt})
msp.add_arc((-(E0 + 50), N0 + 5, 0), 2.5, 350, 80, dxfattribs={"extrusion": (0, 0, -1)})
# polylines with bulges, one at an elevation, one mirrored
polyline(msp, [(E0 + 0, N0 + 20, 0.5), (E0 + 6, N0 + 20, 0), (E0 + 6, N0 + 26, -1), (E0 + 10, N0 + 26, 0)],
         dxfattribs={"layer": "WALLS"})
polyline(msp, [(E0 + 20, N0 + 20, 0), (E0 + 26, N0 + 20, 1), (E0 + 26, N0 + 26, 0)], closed=True,
         dxfattribs={"elevation": 4.0} if not r12 else {})
polyline(msp, [(-(E0 + 40), N0 + 20, 0.4), (-(E0 + 46), N0 + 20, 0), (-(E0 + 46), N0 + 26, 0)],
         dxfattribs={"extrusion": (0, 0, -1)})
msp.add_text("%%c50", dxfattribs={"insert": at(1, 1), "height": 1.0})

# blocks: a base point away from the origin, a nested one that names a
# block defined after it, and an anonymous one
door = doc.blocks.new("DOOR", base_point=(1, 2, 0))
door.add_line((1, 2), (3, 2))
door.add_circle((2, 3), 0.8)
door.add_arc((1, 2), 1.5, 0, 90)
outer = doc.blocks.new("OUTER")
outer.add_blockref("INNER", (5, 0), dxfattribs={"rotation": 90})
outer.add_line((0, 0), (0, 4))
inner = doc.blocks.new("INNER", base_point=(0, 1, 0))
inner.add_line((0, 1), (2, 1))
inner.add_circle((1, 2), 0.6)
anon = doc.blocks.new_anonymous_block()
anon.add_line((0, 0), (1, 1))
anon.add_circle((0, 0), 0.5)

msp.add_blockref("DOOR", at(60, 0), dxfattribs={"xscale": 2, "yscale": 2, "zscale": 2, "rotation": 30})
msp.add_blockref("DOOR", (-(E0 + 70), N0, 0), dxfattribs={"extrusion": (0, 0, -1)})
msp.add_blockref("DOOR", ocs.from_wcs(Vec3(at(80, 10, 3))), dxfattribs={"extrusion": tilt, "rotation": 15})
msp.add_blockref("OUTER", at(90, 0), dxfattribs={"xscale": 1.5, "yscale": 1.5, "zscale": 1.5})
msp.add_blockref(anon.name, at(100, 0), dxfattribs={"rotation": 45})

doc.saveas(out_dxf)

items = []


def v(p):
    return [p.x, p.y, p.z]


def describe(e):
    t = e.dxftype()
    if t == "LINE":
        items.append({"type": "line", "a": v(Vec3(e.dxf.start)), "b": v(Vec3(e.dxf.end))})
    elif t == "CIRCLE":
        c = e.ocs().to_wcs(e.dxf.center)
        items.append({"type": "circle", "c": v(c), "r": e.dxf.radius, "n": v(Vec3(e.dxf.extrusion).normalize())})
    elif t == "ARC":
        c = e.ocs().to_wcs(e.dxf.center)
        items.append({"type": "arc", "c": v(c), "r": e.dxf.radius, "a": v(e.start_point), "b": v(e.end_point)})
    elif t in ("LWPOLYLINE", "POLYLINE", "INSERT"):
        for sub in e.virtual_entities():
            describe(sub)
    elif t == "TEXT":
        items.append({"type": "text", "p": v(e.ocs().to_wcs(e.dxf.insert)), "text": e.dxf.text})


for e in msp:
    describe(e)
with open(out_json, "w") as f:
    json.dump({"anonymous": anon.name, "items": items}, f)
