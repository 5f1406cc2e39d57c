#!/usr/bin/env python3
"""Writes an XMRG test file: make_xmrg.py PATH ORDER BC BR NC NR REC2 [TRUNCATE]

ORDER is big or little; REC2 the length of the character record (0: none);
cell (column c, row r), both from 1, holds 100 * r + c. TRUNCATE cuts the
file to that many bytes."""
import struct
import sys

path, order, bc, br, nc, nr, rec2 = sys.argv[1:8]
bc, br, nc, nr, rec2 = int(bc), int(br), int(nc), int(nr), int(rec2)
e = ">" if order == "big" else "<"


def record(data):
    return struct.pack(e + "i", len(data)) + data + struct.pack(e + "i", len(data))


out = record(struct.pack(e + "4i", bc, br, nc, nr))
if rec2:
    out += record(("%-*s" % (rec2, "XMRG 2004-01-01 12z test"))[:rec2].encode())
for r in range(1, nr + 1):
    out += record(struct.pack(e + "%dh" % nc, *[100 * r + c for c in range(1, nc + 1)]))
if len(sys.argv) > 8:
    out = out[: int(sys.argv[8])]
open(path, "wb").write(out)
