#!/usr/bin/env python3
"""Writes the page's logo as ready-sized bitmaps for the executable's resources, so that showing
it needs no image decoder: one premultiplied 32-bit BMP for each size the logo's box takes at the
given DPIs, a resource script that names them, and a header with the table of sizes.

Usage: logo_bitmaps.py PNG OUT_DIR LEFT TOP RIGHT BOTTOM DPI...
(the box in 96-DPI units, scaled edge by edge and rounded half away from zero, as the page does)
"""
import math
import struct
import sys
import zlib
from pathlib import Path

FIRST_RESOURCE_ID = 200


def read_rgba_png(path):
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit(f"{path}: only 8-bit RGBA, non-interlaced PNG files are read")
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[i] = (row[i] + predictor) & 0xFF
        rows.append(row)
        previous = row
    return width, height, rows


def premultiplied(width, height, rows):
    """Rows of [r, g, b, a] floats, colour premultiplied by alpha, all in 0..1."""
    result = []
    for row in rows:
        out = []
        for x in range(width):
            r, g, b, a = (row[x * 4 + i] / 255.0 for i in range(4))
            out.append([r * a, g * a, b * a, a])
        result.append(out)
    return result


def area_weights(source, target):
    """For each target pixel, the source pixels it covers and by how much (summing to 1)."""
    scale = source / target
    weights = []
    for t in range(target):
        start, end = t * scale, (t + 1) * scale
        row = []
        for s in range(int(math.floor(start)), min(source, int(math.ceil(end)))):
            overlap = min(end, s + 1) - max(start, s)
            if overlap > 0:
                row.append((s, overlap / scale))
        weights.append(row)
    return weights


def resized(pixels, width, height, target_width, target_height):
    across = area_weights(width, target_width)
    down = area_weights(height, target_height)
    rows = []
    for row in pixels:
        rows.append([[sum(row[s][c] * w for s, w in across[x]) for c in range(4)]
                     for x in range(target_width)])
    return [[[sum(rows[s][x][c] * w for s, w in down[y]) for c in range(4)]
             for x in range(target_width)] for y in range(target_height)]


def bmp_bytes(pixels, width, height):
    def byte(v):
        return max(0, min(255, int(round(v * 255))))

    body = bytearray()
    for row in reversed(pixels):  # bottom-up, as a BMP is stored
        for r, g, b, a in row:
            body += bytes((byte(b), byte(g), byte(r), byte(a)))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(body), 3780, 3780, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info))
    return header + info + body


def scale(v96, dpi):
    return int(math.floor(v96 * dpi / 96.0 + 0.5))


def main():
    png, out_dir = sys.argv[1], Path(sys.argv[2])
    left, top, right, bottom = (int(v) for v in sys.argv[3:7])
    dpis = [int(v) for v in sys.argv[7:]]
    sizes = sorted({(scale(right, d) - scale(left, d), scale(bottom, d) - scale(top, d))
                    for d in dpis})
    width, height, rows = read_rgba_png(png)
    pixels = premultiplied(width, height, rows)
    out_dir.mkdir(parents=True, exist_ok=True)
    script = ["// Made by cmake/logo_bitmaps.py from assets/logo.png; do not edit."]
    table = []
    for index, (w, h) in enumerate(sizes):
        name = out_dir / f"logo_{w}x{h}.bmp"
        name.write_bytes(bmp_bytes(resized(pixels, width, height, w, h), w, h))
        script.append(f'{FIRST_RESOURCE_ID + index} BITMAP "{name.as_posix()}"')
        table.append(f"    {{{w}, {h}, {FIRST_RESOURCE_ID + index}}},")
    (out_dir / "logo_bitmaps.rc").write_text("\n".join(script) + "\n")
    (out_dir / "logo_bitmaps.h").write_text(
        "// Made by cmake/logo_bitmaps.py from assets/logo.png; do not edit.\n"
        "#pragma once\n\n"
        "namespace lumivo::logo_bitmaps {\n\n"
        "// The logo's bitmap resources: premultiplied 32-bit, one for each size, smallest first.\n"
        "struct Entry {\n    int width;\n    int height;\n    int resourceId;\n};\n\n"
        "inline constexpr Entry kEntries[] = {\n" + "\n".join(table) + "\n};\n\n"
        "}  // namespace lumivo::logo_bitmaps\n")


if __name__ == "__main__":
    main()
