#!/usr/bin/env python3
"""Arm key angles for the interaction scenes.

Prints the scene generator's four arm angles (upper raise, upper swing, fore
raise, fore swing) that put a person's hand at a given offset from its own
shoulder, in the user's frame the interaction mode works in: x towards the
hand's own side (out), y up, reach towards the sensor, metres. The person stands
upright (no lean); the elbow hangs down and a little out, as a relaxed arm does.

    arm_angles.py <height mm> <x> <y> <reach> [<x> <y> <reach> ...]
"""
import math
import sys


def segment_lengths(height):
    # The body proportions of tools/scenes/Body.cpp for an adult (1750 mm and up).
    child = min(max((1750.0 - height) / 550.0, 0.0), 1.0)
    head = (0.13 + 0.045 * child) * height
    shoulder_y = height - head - 0.052 * height
    hip_y = (0.53 - 0.04 * child) * height
    scale = (shoulder_y - hip_y) / (0.288 * height)
    upper = 0.186 * height * scale / 1000.0
    fore = (0.146 * height * scale + 0.04 * height) / 1000.0
    return upper, fore


def sub(a, b): return [a[i] - b[i] for i in range(3)]
def add(a, b): return [a[i] + b[i] for i in range(3)]
def mul(a, k): return [a[i] * k for i in range(3)]
def dot(a, b): return sum(a[i] * b[i] for i in range(3))
def norm(a): return math.sqrt(dot(a, a))
def unit(a): return mul(a, 1.0 / norm(a))


def angles(direction):
    # direction = (out, up, forward); see segmentDirection in Body.cpp.
    d = unit(direction)
    raise_deg = math.degrees(math.acos(max(-1.0, min(1.0, -d[1]))))
    swing_deg = math.degrees(math.atan2(d[2], d[0]))
    return raise_deg, swing_deg


def solve(height, target):
    upper, fore = segment_lengths(height)
    distance = norm(target)
    if distance >= upper + fore:
        raise SystemExit("target %s is out of reach (arm %.3f m)" % (target, upper + fore))
    along = (upper * upper - fore * fore + distance * distance) / (2 * distance)
    radius = math.sqrt(max(upper * upper - along * along, 0.0))
    axis = unit(target)
    hang = [0.3, -1.0, 0.0]  # elbow down and a little out
    bend = unit(sub(hang, mul(axis, dot(hang, axis))))
    elbow = add(mul(axis, along), mul(bend, radius))
    upper_angles = angles(elbow)
    fore_angles = angles(sub(target, elbow))
    return upper_angles + fore_angles


def main():
    if len(sys.argv) < 5 or (len(sys.argv) - 2) % 3:
        raise SystemExit(__doc__)
    height = float(sys.argv[1])
    values = [float(v) for v in sys.argv[2:]]
    for i in range(0, len(values), 3):
        x, y, reach = values[i:i + 3]
        print("%.1f %.1f %.1f %.1f" % solve(height, [x, y, reach]))


if __name__ == "__main__":
    main()
