#!/usr/bin/env python3
"""Writes the alarm subsystem's built-in sound and icons (run from this folder).

The files are committed, so the build does not run this; it only needs the
Python standard library: a two-tone PCM WAV and small PNG icons drawn from
simple shapes with 4x4 supersampling.
"""
import math
import struct
import wave
import zlib

# --- sound -----------------------------------------------------------------


def write_alarm_wav(path, rate=16000):
    """Two alternating tones, 0.2 s each, twice, with short fades."""
    samples = []
    for tone in (880.0, 660.0, 880.0, 660.0):
        n = int(rate * 0.2)
        fade = int(rate * 0.01)
        for i in range(n):
            env = min(1.0, i / fade, (n - 1 - i) / fade)
            samples.append(int(0.45 * 32767 * env * math.sin(2 * math.pi * tone * i / rate)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


# --- images ----------------------------------------------------------------


def png(path, size, shade):
    """shade(x, y) -> (r, g, b, a) in 0..1 for a point in the unit square."""
    ss = 4
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    r, g, b, a = shade((px + (sx + 0.5) / ss) / size, (py + (sy + 0.5) / ss) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = ss * ss
            alpha = acc[3] / n
            if alpha > 0:
                rgb = [acc[i] / acc[3] for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row += bytes(int(round(v * 255)) for v in rgb + [alpha])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    data += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(data)


def hexc(text, a=1.0):
    return (int(text[0:2], 16) / 255, int(text[2:4], 16) / 255, int(text[4:6], 16) / 255, a)


CLEAR = (0, 0, 0, 0)


def layers(*shapes):
    """Later shapes paint over earlier ones; each is (inside(x, y), colour)."""
    def shade(x, y):
        out = CLEAR
        for inside, colour in shapes:
            if inside(x, y):
                out = colour
        return out
    return shade


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def segment(x0, y0, x1, y1, w):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= w * w
    return inside


def either(*tests):
    return lambda x, y: any(t(x, y) for t in tests)


def warning_sign():
    red = hexc("c0392b")
    return layers(
        (polygon([(0.5, 0.06), (0.96, 0.9), (0.04, 0.9)]), red),
        (polygon([(0.5, 0.2), (0.84, 0.83), (0.16, 0.83)]), hexc("ffffff")),
        (either(segment(0.5, 0.38, 0.5, 0.62, 0.045), circle(0.5, 0.73, 0.05)), hexc("1f272e")),
    )


def document(band):
    return layers(
        (polygon([(0.18, 0.06), (0.64, 0.06), (0.84, 0.26), (0.84, 0.94), (0.18, 0.94)]), hexc("7f8c8d")),
        (polygon([(0.22, 0.1), (0.62, 0.1), (0.8, 0.28), (0.8, 0.9), (0.22, 0.9)]), hexc("fdfefe")),
        (rect(0.1, 0.5, 0.9, 0.78), hexc(band)),
        (either(rect(0.3, 0.3, 0.7, 0.34), rect(0.3, 0.38, 0.7, 0.42)), hexc("95a5a6")),
    )


def main():
    write_alarm_wav("../sounds/alarm.wav")
    png("../images/alarm2.png", 48, warning_sign())
    png("../images/alarm.png", 32, warning_sign())
    png("../images/go-back-left-arrow.png", 32, layers(
        (either(polygon([(0.12, 0.5), (0.45, 0.2), (0.45, 0.8)]), rect(0.4, 0.42, 0.88, 0.58)), hexc("ffffff"))))
    png("../images/imageNotFound.png", 24, layers(
        (circle(0.5, 0.5, 0.46), hexc("27ae60")),
        (either(segment(0.27, 0.52, 0.43, 0.68, 0.07), segment(0.43, 0.68, 0.74, 0.34, 0.07)), hexc("ffffff"))))
    png("../images/gotation_icon.png", 24, layers(
        (polygon([(0.5, 0.08), (0.94, 0.48), (0.06, 0.48)]), hexc("234f7d")),
        (rect(0.18, 0.46, 0.82, 0.92), hexc("234f7d")),
        (rect(0.42, 0.62, 0.58, 0.92), hexc("f4d03f"))))
    png("../images/modifack_icon.png", 24, layers(
        (segment(0.22, 0.78, 0.74, 0.26, 0.1), hexc("e67e22")),
        (segment(0.74, 0.26, 0.82, 0.18, 0.1), hexc("c0392b")),
        (polygon([(0.1, 0.9), (0.14, 0.7), (0.3, 0.86)]), hexc("1f272e"))))
    for name, band in (("html", "e44d26"), ("xml", "8e44ad"), ("xlsx", "1d6f42"), ("csv", "2980b9")):
        png("../images/%s-icon.png" % name, 32, document(band))


if __name__ == "__main__":
    main()
