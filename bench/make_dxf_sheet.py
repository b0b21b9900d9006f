# The 10,000-entity R2000 sheet of the DXF import bench, made with ezdxf:
# 500 closed LWPOLYLINE outlines with bulges, dashed centre lines, circles,
# arcs, ellipses and splines on five layers in mixed order (the layer
# changes thousands of times), and a block of LWPOLYLINE, ELLIPSE and SPLINE
# inserted 500 times. Usage: python3 make_dxf_sheet.py out.dxf
import random, sys
import ezdxf

random.seed(7)
doc = ezdxf.new("R2000", setup=True)
for name, ltype in (("OUTLINE", "CONTINUOUS"), ("CENTER", "CENTER"), ("HOLES", "CONTINUOUS"),
                    ("CURVES", "CONTINUOUS"), ("PARTS", "CONTINUOUS")):
    doc.layers.add(name, linetype=ltype)
msp = doc.modelspace()
part = doc.blocks.new(name="PART")
part.add_lwpolyline([(0, 0, 0), (8, 0, 0.4), (8, 5, 0), (0, 5, -0.3)], format="xyb", close=True,
                    dxfattribs={"layer": "PARTS"})
part.add_ellipse((4, 2.5), major_axis=(2, 0.5), ratio=0.5, dxfattribs={"layer": "PARTS"})
part.add_spline([(1, 1), (3, 4), (5, 1), (7, 4)], dxfattribs={"layer": "PARTS"})
makers = []
for i in range(500):
    x, y = (i % 25) * 40.0, (i // 25) * 40.0
    makers.append(lambda x=x, y=y: msp.add_lwpolyline(
        [(x, y, 0), (x + 30, y, 0.2), (x + 30, y + 30, 0), (x, y + 30, -0.2)], format="xyb", close=True,
        dxfattribs={"layer": "OUTLINE"}))
    makers.append(lambda x=x, y=y: msp.add_blockref("PART", (x + 5, y + 5), dxfattribs={"rotation": 15}))
    for k in range(4):
        makers.append(lambda x=x, y=y, k=k: msp.add_line((x - 2 + k, y + 15), (x + 32 - k, y + 15),
                                                         dxfattribs={"layer": "CENTER"}))
        makers.append(lambda x=x, y=y, k=k: msp.add_line((x + 15, y - 2 + k), (x + 15, y + 32 - k),
                                                         dxfattribs={"layer": "CENTER"}))
    for k in range(5):
        makers.append(lambda x=x, y=y, k=k: msp.add_circle((x + 5 + 4 * k, y + 25), 1.2,
                                                           dxfattribs={"layer": "HOLES"}))
    for k in range(3):
        makers.append(lambda x=x, y=y, k=k: msp.add_arc((x + 8 + 7 * k, y + 8), 2.5, 30 * k, 200 + 30 * k,
                                                        dxfattribs={"layer": "CURVES"}))
    makers.append(lambda x=x, y=y: msp.add_ellipse((x + 22, y + 22), major_axis=(3, 1), ratio=0.4,
                                                   start_param=0.5, end_param=5.0, dxfattribs={"layer": "CURVES"}))
    makers.append(lambda x=x, y=y: msp.add_spline([(x + 2, y + 2), (x + 6, y + 9), (x + 10, y + 3), (x + 14, y + 8)],
                                                  dxfattribs={"layer": "CURVES"}))
random.shuffle(makers)
for make in makers:
    make()
doc.saveas(sys.argv[1])
