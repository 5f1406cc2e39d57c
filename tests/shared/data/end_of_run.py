#!/usr/bin/env python3
"""Oracles of the end-of-run tests.

end_of_run.py parm-make PATH   writes a user-parameter file: two records of 60
                               little-endian 32-bit words; record 2 holds
                               IFLSTA 11, IPPSTA 5, IDUMMY(i) 100 + i.
end_of_run.py parm-show PATH   prints the 60 words of record 2.
end_of_run.py elapsed ZONE START END
                               seconds of real time between two local clock
                               readings "YYYY-MM-DD HH:MM:SS" in ZONE.
"""
import struct
import sys
from datetime import datetime
from zoneinfo import ZoneInfo

WORDS = 60
cmd = sys.argv[1]
if cmd == "parm-make":
    rec1 = struct.pack("<%di" % WORDS, *range(1, WORDS + 1))
    rec2 = struct.pack("<%di" % WORDS, 11, 5, *[100 + i for i in range(1, WORDS - 1)])
    open(sys.argv[2], "wb").write(rec1 + rec2)
elif cmd == "parm-show":
    data = open(sys.argv[2], "rb").read()
    print(" ".join(str(w) for w in struct.unpack_from("<%di" % WORDS, data, 4 * WORDS)))
elif cmd == "elapsed":
    zone = ZoneInfo(sys.argv[2])
    start, end = (datetime.strptime(t, "%Y-%m-%d %H:%M:%S").replace(tzinfo=zone) for t in sys.argv[3:5])
    print(int(end.timestamp() - start.timestamp()))
else:
    sys.exit("unknown command " + cmd)
