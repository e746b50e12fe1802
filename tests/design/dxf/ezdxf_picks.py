#!/usr/bin/python3
# Writes a small drawing with ezdxf, one item kind per layer, shifted by the
# given easting and northing, and beside it what ezdxf says the items are
# (world coordinates) as JSON:  ezdxf_picks.py <e0> <n0> <out.dxf> <out.json>
import json
import math
import sys

import ezdxf

e0, n0 = float(sys.argv[1]), float(sys.argv[2])
out_dxf, out_json = sys.argv[3], sys.argv[4]
doc = ezdxf.new("R2000")
msp = doc.modelspace()
for name in ("POLY", "ARCS", "CIRC", "BLOCKS", "PTS"):
    doc.layers.add(name)

poly = msp.add_lwpolyline([(e0 + 10, n0 + 10), (e0 + 40, n0 + 12), (e0 + 45, n0 + 40), (e0 + 20, n0 + 55)],
                          dxfattribs={"layer": "POLY"})
poly.dxf.elevation = 3.25
arc = msp.add_arc((e0 + 60, n0 + 20, 1.5), 8.0, 30, 150, dxfattribs={"layer": "ARCS"})
circle = msp.add_circle((e0 + 100, n0 + 200, 2.0), 5.0, dxfattribs={"layer": "CIRC"})
block = doc.blocks.new("MANHOLE")
block.add_circle((0, 0), 0.6)
block.add_line((-0.6, 0), (0.6, 0))
insert = msp.add_blockref("MANHOLE", (e0 + 70, n0 + 80, 4.5), dxfattribs={"layer": "BLOCKS"})
point = msp.add_point((e0 + 33.333, n0 + 44.444, 5.555), dxfattribs={"layer": "PTS"})
doc.saveas(out_dxf)


def xyz(v):
    return [v[0], v[1], v[2]]


z = poly.dxf.elevation
mid = math.radians((arc.dxf.start_angle + arc.dxf.end_angle) / 2)
c = arc.dxf.center
json.dump({
    "polyline": [[x, y, z] for x, y in poly.vertices()],
    "arc": [xyz(arc.start_point),
            [c[0] + arc.dxf.radius * math.cos(mid), c[1] + arc.dxf.radius * math.sin(mid), c[2]],
            xyz(arc.end_point)],
    "circle": {"centre": xyz(circle.dxf.center), "radius": circle.dxf.radius},
    "insert": xyz(insert.dxf.insert),
    "point": xyz(point.dxf.location),
}, open(out_json, "w"))
