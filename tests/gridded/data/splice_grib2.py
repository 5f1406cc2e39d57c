#!/usr/bin/env python3
"""Builds GRIB2 test messages from single-field ecCodes files.

fields OUT A B C ...  one message: section 0, 1 and 3 of A, then sections 4-7
                      of every file in turn, then "7777" (total length patched)
local OUT IN G1 G2 .. IN with a section 2 after section 1 holding 8-bit
                      integer groups (layout version 1), one per argument:
                      G is a count of values 0,1,2,... or text whose characters
                      end with a 0 each ("a|b" gives "a\\0b\\0")
"""
import struct
import sys


def sections(msg):
    out, at = [], 16
    while msg[at:at + 4] != b"7777":
        n = struct.unpack(">I", msg[at:at + 4])[0]
        out.append((msg[at + 4], msg[at:at + n]))
        at += n
    return msg[:16], out


def finish(sect0, body):
    total = 16 + len(body) + 4
    return sect0[:8] + struct.pack(">Q", total) + body + b"7777"


def group(values):
    head = struct.pack(">IfhBB", len(values), 0.0, 0, 8, 1)
    return head + bytes(values)


def main():
    mode, out = sys.argv[1], sys.argv[2]
    if mode == "fields":
        msgs = [open(p, "rb").read() for p in sys.argv[3:]]
        sect0, first = sections(msgs[0])
        body = b"".join(s for k, s in first if k in (1, 3))
        for m in msgs:
            body += b"".join(s for k, s in sections(m)[1] if k >= 4)
    else:
        sect0, secs = sections(open(sys.argv[3], "rb").read())
        groups = []
        for g in sys.argv[4:]:
            if g.isdigit():
                groups.append(group([v % 256 for v in range(int(g))]))
            else:
                groups.append(group(b"".join(w.encode() + b"\0" for w in g.split("|"))))
        payload = struct.pack(">BBH", 2, 1, len(groups)) + b"".join(groups)
        sect2 = struct.pack(">I", 4 + len(payload)) + payload
        body = b""
        for k, s in secs:
            body += s
            if k == 1:
                body += sect2
    open(out, "wb").write(finish(sect0, body))


main()
