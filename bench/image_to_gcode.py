#!/usr/bin/python3
"""Runs LinuxCNC's image-to-gcode without its Tk dialog.

image-to-gcode asks for its options in a Tk window (which needs a display
and python3-pil.imagetk). This loads the program as a module, puts a
function that returns fixed options in place of the dialog and calls its
main(); the G-code goes to standard output.

    image_to_gcode.py PICTURE [pixel_mm depth_mm stepover_mm tool_mm [alternating]]

Defaults: 0.1 mm per pixel, 1 mm deep, 0.5 mm between rows, a 90-degree
V cutter 3 mm across, rows only, all in the positive direction (the word
"alternating" cuts every other row back), no roughing.
"""
import sys
import types

PROGRAM = "/usr/bin/image-to-gcode"


def load_program():
    module = types.ModuleType("image_to_gcode")
    module.__file__ = PROGRAM
    with open(PROGRAM, encoding="utf-8") as f:
        code = compile(f.read(), PROGRAM, "exec")
    # The program finds its libraries relative to sys.argv[0].
    sys.argv = [PROGRAM] + sys.argv[1:]
    exec(code, module.__dict__)
    return module


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    picture = sys.argv[1]
    alternating = "alternating" in sys.argv[2:]
    numbers = [float(v) for v in sys.argv[2:6] if v != "alternating"]
    pixel, depth, stepover, tool = numbers + [0.1, 1.0, 0.5, 3.0][len(numbers):]
    options = dict(
        units=1,                  # G21, millimetres
        invert=False,
        normalize=False,
        expand=0,
        tolerance=0.01,
        pixel_size=pixel,
        feed_rate=1000.0,
        plunge_feed_rate=300.0,
        spindle_speed=20000.0,
        pattern=0,                # rows
        converter=2 if alternating else 0,  # alternating or positive direction
        depth=depth,
        pixelstep=max(1, int(round(stepover / pixel))),
        tool_diameter=tool,
        safety_height=1.0,
        tool_type=3,              # "45 Degree": z = r * tan(45), a 90-degree V
        bounded=0,
        contact_angle=45.0,
        roughing_offset=0.0,
        roughing_depth=0.25,
    )
    sys.argv = [PROGRAM, picture]
    module = load_program()
    module.ui = lambda im, nim, name: dict(options)
    module.main()


if __name__ == "__main__":
    main()
