#!/usr/bin/python3
# A drawing of 200,000 mixed entities for the reading benchmark:
# make_drawing.py <out.dxf>
import random
import sys

import ezdxf

random.seed(7)
doc = ezdxf.new("R2000")
msp = doc.modelspace()
for name in ("WALLS", "PIPES", "TEXT", "TREES"):
    doc.layers.add(name)
tree = doc.blocks.new("TREE")
tree.add_circle((0, 0), 1.0)
tree.add_line((-1, 0), (1, 0))
tree.add_line((0, -1), (0, 1))
E0, N0 = 500000.0, 5200000.0
for i in range(200000):
    x, y = E0 + random.uniform(0, 2000), N0 + random.uniform(0, 1500)
    k = i % 4
    if k == 0:
        msp.add_line((x, y, 100), (x + random.uniform(-20, 20), y + random.uniform(-20, 20), 101),
                     dxfattribs={"layer": "WALLS"})
    elif k == 1:
        msp.add_lwpolyline([(x, y, 0), (x + 5, y, 0.5), (x + 5, y + 5, 0), (x, y + 8, -0.3)], format="xyb",
                           dxfattribs={"layer": "PIPES", "color": 1 + i % 7})
    elif k == 2:
        msp.add_text("P%d" % i, dxfattribs={"insert": (x, y), "height": 1.5, "layer": "TEXT"})
    else:
        msp.add_blockref("TREE", (x, y), dxfattribs={"layer": "TREES", "rotation": i % 360})
doc.saveas(sys.argv[1])
