#!/usr/bin/python3
# Texts of several heights as TEXT, MTEXT and inside a scaled block insert,
# each a row of capitals well apart:  ezdxf_texts.py <out.dxf>
import sys

import ezdxf

doc = ezdxf.new("R2000")
msp = doc.modelspace()
E0, N0 = 612000.0, 5234000.0

# (x, y) of each text's insertion point and its height; the test knows them
msp.add_text("HHHH", dxfattribs={"insert": (E0 + 0, N0 + 0), "height": 1.0})
msp.add_text("HHHH", dxfattribs={"insert": (E0 + 0, N0 + 20), "height": 2.5})
msp.add_text("HHHH", dxfattribs={"insert": (E0 + 0, N0 + 40), "height": 5.0})
m = msp.add_mtext("HHHH", dxfattribs={"insert": (E0 + 40, N0 + 45), "char_height": 4.0})
m.dxf.attachment_point = 1  # top left
block = doc.blocks.new("TAG")
block.add_text("HHHH", dxfattribs={"insert": (0, 0), "height": 1.5})
msp.add_blockref("TAG", (E0 + 40, N0 + 10), dxfattribs={"xscale": 2.0, "yscale": 2.0})
doc.saveas(sys.argv[1])
