#!/usr/bin/env python3
"""Writes the seed corpus: a catalogue index byte, then a plausible parameter block."""
import os
import struct

IDS = [1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
       27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 100]
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def seed(name, msg_id, params):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([IDS.index(msg_id)]) + params)


os.makedirs(OUT, exist_ok=True)
seed("tagstates", 15, struct.pack("<iiiiih", 1, 1, 7, 0, 100, 8) + bytes(range(8)))
seed("tagrequest", 16, struct.pack("<iii", 2, 1, 256))
seed("activealarms", 20, struct.pack("<iiidhqqq", 1, 1, 2, 1.5, 1, 10, -1, -1) + b"\x01\x00u\x00\x00\x03\x00")
# Event times beyond the calendar: they read as not set.
seed("activealarms-times", 20, struct.pack("<iiidhqqq", 1, 1, 2, 1.5, 1, 2**63 - 1, -2**63, 253402300800000)
     + b"\x01\x00u\x00\x00\x03\x00")
seed("accepted", 4, bytes.fromhex("05006900b523010050"))
seed("reportquery", 30, struct.pack("<h", 2) + b"{}")
seed("transfer", 34, struct.pack("<ihiii", 0, 0, 1, 0, 8) + bytes.fromhex("00000003789c6300") + b"\x00\x00")
seed("alarmdefs", 26, struct.pack("<ii", 1, 5) + b"\x01\x00n\x00\x00\x01\x00c"
     + struct.pack("<hhhibbbddd", 1, 1, 1, 44, 1, 2, 3, 0, 0, 0) + b"\x00\x00")
seed("testmsg", 11, bytes(28) + b"\x00\x00" + b"\x02\x00\x01\x02" + bytes(14))
