#!/usr/bin/env python3
"""Control-record files of the three forecast databases, made with struct.

control_files.py make DIR SEED
    Writes into DIR, for the set of files told apart by SEED (1 the normal
    copy, 2 the new copy):
    - the files as a run finds them: the preprocessor's "sif" (27 records of
      16 words: the file control, one record of daily-data-file controls, the
      type directory in records 4-7, the rest junk) and "rrs" (its observed-
      data control record); the parametric "index" (4-word records), "parm1",
      "parm2", the processed "limits" (60-word records), "series1", "series2",
      all junk (0x5a bytes);
    - what the run holds in memory, as raw records to load: "hshc.mem"
      (PDHSHC), "hshi.mem" (PDHSHI), "ppxctl.mem", "ppdtdr.mem", "ppmctl.mem",
      "pmaxdm.mem", "pdftbl.mem", "ptsctl.mem";
    - NAME.want for every file: its image after the writers wrote the
      controls back from memory over files turned to junk.
control_files.py scramble FILE...
    Turns every byte of the files into junk (0x5a), keeping their lengths.
"""
import os
import struct
import sys

JUNK = b"\x5a"


def words(ws):
    return struct.pack("<%di" % len(ws), *ws)


def halves(hs):
    return struct.pack("<%dh" % len(hs), *hs)


def record(data, nwords):
    """One record of NWORDS words: the significant bytes, then zeros."""
    assert len(data) <= 4 * nwords
    return data + bytes(4 * nwords - len(data))


class File:
    def __init__(self, nrec, nwords):
        self.nwords = nwords
        self.recs = [JUNK * (4 * nwords) for _ in range(nrec)]

    def put(self, rec, data):
        self.recs[rec - 1] = record(data, self.nwords)

    def bytes(self):
        return b"".join(self.recs)


def make(d, seed):
    base = 1000000 * seed
    out = {}

    # ---- preprocessor database: LRCPDI 16, 5 types, 2 daily data files ----
    # NWDCTL LRCPDD LRCPDR LRCPDI MXDTYP NMDTYP IPTTYP NHASHR IH8CHR IHINRC
    # INFREC MXSIFR LSTSIF MXDDOD MAXDDF NUMDDF
    sifc = [16, 11, 12, 16, 30, 5, 4, 100, 20, 24, 7 + seed, 8, 9, 10, 5, 2]
    ddfc = [base + 500 + i for i in range(16)]  # record 2: 16 of the 20 words
    dirh = []  # 4 records of 32 half-words: 5 entries of 24, then 8 more
    for i in range(1, 6):
        e = [base // 1000 + 24 * i + h for h in range(24)]
        e[1:3] = struct.unpack("<2h", b"TY%02d" % i)
        e[3] = 0
        dirh += e
    dirh += [-(7 + h) for h in range(8)]
    rrsc = [50, 51, 52, 53, 54, 55, 56, 57, 321 + seed, 1] + list(struct.unpack("<2i", b"HYDRO   ")) + [0, 0, 0, 0]
    sif = File(27, 16)
    sif.put(1, words(sifc))
    sif.put(2, words(ddfc))
    dir_bytes = halves(dirh)
    for k in range(4):
        sif.put(4 + k, dir_bytes[64 * k:64 * k + 64])
    rrs = File(1, 16)
    rrs.put(1, words(rrsc))
    out["sif"], out["rrs"] = sif.bytes(), rrs.bytes()

    # In memory: 100 identifier hashes of each kind, usable size 100.
    hsc = [seed * 1000 + i + 1 for i in range(20000)]
    hsi = [-(seed * 1000 + i + 1) for i in range(20000)]
    open(os.path.join(d, "hshc.mem"), "wb").write(halves(hsc) + words([100]))
    open(os.path.join(d, "hshi.mem"), "wb").write(halves(hsi) + words([0]))

    # After the write-back over junk: file control, daily-data-file record,
    # directory; each hash in records of 32 half-words from IH8CHR (IHINRC),
    # three whole and the fourth merged: half-words 1-4 new, the rest kept.
    sif = File(27, 16)
    sif.put(1, words(sifc))
    sif.put(2, words(ddfc))
    for k in range(4):
        sif.put(4 + k, dir_bytes[64 * k:64 * k + 64])
    for first, h in ((20, hsc), (24, hsi)):
        for k in range(3):
            sif.put(first + k, halves(h[32 * k:32 * k + 32]))
        sif.recs[first + 2] = halves(h[96:100]) + JUNK * 56
    rrsc[9] = 0  # the in-use flag cleared
    rrs = File(1, 16)
    rrs.put(1, words(rrsc))
    out["sif.want"], out["rrs.want"] = sif.bytes(), rrs.bytes()

    # ---- parametric database: 3 parameter types, 2 parameter files ----
    ppxctl = [90, 50, 3, 2, base + 7] + list(struct.unpack("<2i", b"PRIME   ")) + [base + 8]
    ppdtdr = [base + 100 * (i + 1) + w for i in range(50) for w in range(8)]
    ppmctl = [base + 1000 * (i + 1) + w for i in range(9) for w in range(8)]
    open(os.path.join(d, "ppxctl.mem"), "wb").write(words(ppxctl))
    open(os.path.join(d, "ppdtdr.mem"), "wb").write(words(ppdtdr))
    open(os.path.join(d, "ppmctl.mem"), "wb").write(words(ppmctl))
    index = File(10, 4)
    index.put(1, words(ppxctl[0:4]))
    index.put(2, words(ppxctl[4:8]))
    for i in range(1, 4):
        index.put(2 * i + 1, words(ppdtdr[8 * (i - 1):8 * (i - 1) + 4]))
        index.put(2 * i + 2, words(ppdtdr[8 * (i - 1) + 4:8 * i]))
    out["index"], out["index.want"] = File(10, 4).bytes(), index.bytes()
    for k in (1, 2):
        parm = File(2, 16)
        parm.put(1, words(ppmctl[8 * (k - 1):8 * k]))
        out["parm%d" % k], out["parm%d.want" % k] = File(2, 16).bytes(), parm.bytes()

    # ---- processed database: 7 data types, 2 time-series files ----
    pmaxdm = list(struct.unpack("<2i", b"HYDRO   ")) + [7] + [base + 3 + i for i in range(57)]
    datfil = [base + 100 * (i + 1) + w for i in range(100) for w in range(18)]
    tscntr = [base + 10 * (k + 1) + w for k in range(5) for w in range(16)]
    open(os.path.join(d, "pmaxdm.mem"), "wb").write(words(pmaxdm))
    open(os.path.join(d, "pdftbl.mem"), "wb").write(words(datfil + [base + 99]))
    open(os.path.join(d, "ptsctl.mem"), "wb").write(words(tscntr))
    table = [0 if j % 18 == 9 else v for j, v in enumerate(datfil[:7 * 18])]  # word 10 of each type cleared
    limits = File(5, 60)
    limits.put(1, words(pmaxdm))
    for k in range(3):
        limits.put(2 + k, words(table[60 * k:60 * k + 60]))
    out["limits"], out["limits.want"] = File(5, 60).bytes(), limits.bytes()
    for k in (1, 2):
        ts = tscntr[16 * (k - 1):16 * k]
        ts[4], ts[5] = 1, 0
        series = File(2, 16)
        series.put(1, words(ts))
        out["series%d" % k], out["series%d.want" % k] = File(2, 16).bytes(), series.bytes()

    for name, data in out.items():
        open(os.path.join(d, name), "wb").write(data)


if sys.argv[1] == "make":
    make(sys.argv[2], int(sys.argv[3]))
elif sys.argv[1] == "scramble":
    for f in sys.argv[2:]:
        n = os.path.getsize(f)
        open(f, "r+b").write(JUNK * n)
else:
    sys.exit("unknown command " + sys.argv[1])
