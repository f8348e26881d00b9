#!/usr/bin/env python3
"""Draws the program's built-in images (PNG, standard library only).

    python3 tools/make-icons.py resources/images

zavix.png   window icon and about-box logo: a blue rounded tile with a white carrier wave
app.png     application icon: the same tile, larger
busy.png    busy indicator: a ring of twelve dots fading round the circle
"""
import math
import os
import struct
import sys
import zlib


def png(path, size, pixel):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            # 4x4 supersampling keeps the edges smooth.
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    r, g, b, a = pixel((x + (sx + 0.5) / 4) / size, (y + (sy + 0.5) / 4) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / 16
            if a > 0:
                row += bytes([round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                              round(a * 255)])
            else:
                row += bytes([0, 0, 0, 0])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def tile(u, v):
    # Rounded square, corner radius 0.18, with a sine carrier across the middle.
    r = 0.18
    dx = max(abs(u - 0.5) - (0.5 - r), 0)
    dy = max(abs(v - 0.5) - (0.5 - r), 0)
    if dx * dx + dy * dy > r * r:
        return (0, 0, 0, 0)
    wave = 0.5 - 0.22 * math.sin((u - 0.12) / 0.76 * 2 * math.pi * 2)
    if 0.12 <= u <= 0.88 and abs(v - wave) < 0.055:
        return (255, 255, 255, 1)
    # Vertical gradient from a light to a deep blue.
    return (int(40 + 30 * (1 - v)), int(110 + 60 * (1 - v)), int(200 + 40 * (1 - v)), 1)


def busy(u, v):
    x, y = u - 0.5, v - 0.5
    for i in range(12):
        angle = 2 * math.pi * i / 12
        cx, cy = 0.36 * math.sin(angle), -0.36 * math.cos(angle)
        if (x - cx) ** 2 + (y - cy) ** 2 < 0.075 ** 2:
            return (60, 120, 210, 0.15 + 0.85 * (i + 1) / 12)
    return (0, 0, 0, 0)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/images"
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "zavix.png"), 128, tile)
    png(os.path.join(out, "app.png"), 256, tile)
    png(os.path.join(out, "busy.png"), 64, busy)


if __name__ == "__main__":
    main()
