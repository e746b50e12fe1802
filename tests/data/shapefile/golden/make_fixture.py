# Makes the fixture of the import's golden test (run once; its output is
# committed beside it): a PolyLineZ file of about 15,000 vertices with
# measures, a PointZ file and a PolygonZ file, each with an attribute table.
import math
import shapefile

names = ["KERB", "EP", "KERB", "Fence, wire", 'Wall "old"', "", "KERB",
         "x" * 70 + "\u00e9nd", "EP", "TREE"]

w = shapefile.Writer("lines", shapeType=shapefile.POLYLINEZ)
w.field("CODE", "C", 80)
w.field("NUM", "N", 8, 0)
vertices = 0
for r in range(300):
    kind = r % 37
    if kind == 5:
        w.null()
    elif kind == 11:
        # two parts, the second starting where the first ends
        a = [[1000 + i, 2000 + r, 10 + i * 0.25, i] for i in range(7)]
        b = [[1006 + i * 0.5, 2000.5 + r, 12.125, 0] for i in range(5)]
        w.linez([a, b])
        vertices += 12
    elif kind == 17:
        # a vertex that is no number
        w.linez([[[500, r, 1, 0], [501, r, float("nan"), 0], [502, r, 3, 0]]])
        vertices += 3
    elif kind == 23:
        w.linez([[[777.000001, -3.5, 0.0005, 0]]])
        vertices += 1
    else:
        n = 1 + (r * 53) % 97
        pts = [[440000.0 + 0.1234567 * i + r, 3770000.0 - 0.25 * i, 100.0 + math.sin(i) * 5, i] for i in range(n)]
        w.linez([pts])
        vertices += n
    w.record(names[r % len(names)], r)
w.close()
with open("lines.cpg", "w") as f:
    f.write("UTF-8")

w = shapefile.Writer("points", shapeType=shapefile.POINTZ)
w.field("CODE", "C", 40)
for i in range(40):
    w.pointz(10.5 + i, 20.25 - i, 1.0 / (i + 1), 0)
    w.record(["TREE", "TREE", "MH", ""][i % 4])
w.close()

w = shapefile.Writer("polygons", shapeType=shapefile.POLYGONZ)
w.field("CODE", "C", 80)
w.polyz([[[0, 0, 1], [0, 10, 2], [10, 0, 3], [0, 0, 1]]])
w.record("Lot")
w.polyz([[[20, 20, 1], [20, 30, 2], [20, 20, 1]]])
w.record("Sliver")
w.polyz([[[40, 0, 0], [40, 9, 0], [49, 9, 0], [49, 0, 0], [40, 0, 0]], [[42, 2, 0], [42, 3, 0], [43, 3, 0], [42, 2, 0]]])
w.record("Lot")
w.close()
print(vertices, "line vertices")
