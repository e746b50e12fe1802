#!/usr/bin/python3
"""Reads an exported DXF with ezdxf and writes what it holds as JSON: the
points, the texts with their layers and heights, the layer table, the 3D
polylines' vertices and the audit's errors."""
import json
import sys

import ezdxf
from ezdxf import recover


def main(path, out):
    doc, auditor = recover.readfile(path)
    msp = doc.modelspace()
    result = {
        "points": [[e.dxf.layer] + list(e.dxf.location) for e in msp.query("POINT")],
        "texts": [[e.dxf.text, e.dxf.layer, e.dxf.height] + list(e.dxf.insert) for e in msp.query("TEXT")],
        "layers": [layer.dxf.name for layer in doc.layers],
        "polylines": [[e.dxf.layer, [list(v.dxf.location) for v in e.vertices]]
                      for e in msp.query("POLYLINE")],
        "pdsize": doc.header.get("$PDSIZE", None),
        "errors": [str(err.message) for err in auditor.errors],
    }
    audit = doc.audit()
    result["errors"] += [str(err.message) for err in audit.errors]
    with open(out, "w", encoding="utf-8") as f:
        json.dump(result, f)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
