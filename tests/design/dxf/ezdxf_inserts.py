#!/usr/bin/python3
# Writes a drawing with ezdxf: one block per line of the list file (block
# name, x, y, z separated by tabs) and one insert of it at that place, on a
# layer of its own:  ezdxf_inserts.py <list.tsv> <out.dxf>
import sys

import ezdxf

doc = ezdxf.new("R2000")
msp = doc.modelspace()
with open(sys.argv[1], encoding="utf-8") as f:
    for n, line in enumerate(f):
        name, x, y, z = line.rstrip("\n").split("\t")
        layer = "L%d" % n
        doc.layers.add(layer)
        block = doc.blocks.new(name)
        block.add_circle((0, 0), 0.5)
        block.add_line((-0.5, 0), (0.5, 0))
        msp.add_blockref(name, (float(x), float(y), float(z)), dxfattribs={"layer": layer})
doc.saveas(sys.argv[2])
