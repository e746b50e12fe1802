# ezdxf writing what our DXF export writes for the bench's job: a POINT and
# an ID label (TEXT) for each point, and each figure as a 3D POLYLINE.
#   write_drawing.py <out.dxf> <points> <figures> <vertices per figure>
import sys

import ezdxf

out, points, figures, vertices = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
doc = ezdxf.new("R12")
msp = doc.modelspace()
for i in range(points):
    e, n, z = 500000.0 + (i % 1000) * 0.5, 4000000.0 + (i // 1000) * 0.5, 100.0 + i % 50
    msp.add_point((e, n, z), dxfattribs={"layer": "0"})
    msp.add_text(str(i + 1), dxfattribs={"layer": "ID", "height": 1.0, "insert": (e, n, z)})
for f in range(figures):
    base = 500000.0 + f * 3.0
    msp.add_polyline3d([(base + k, 4000000.0 + k * 0.25, 100.0) for k in range(vertices)], dxfattribs={"layer": "0"})
doc.saveas(out)
