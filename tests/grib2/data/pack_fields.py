#!/usr/bin/env python3
"""Packs bit fields most significant bit first, as GRIB2 does.

Reads lines "WIDTH VALUE" (VALUE as an unsigned integer, only its low WIDTH
bits count) and prints the packed message as hexadecimal octets, the last
word filled up with zero bits, words written with struct as big-endian.
"""
import struct
import sys

acc = 0
nbits = 0
for line in open(sys.argv[1]):
    width, value = (int(t) for t in line.split())
    acc = (acc << width) | (value & ((1 << width) - 1))
    nbits += width
pad = (-nbits) % 32
acc <<= pad
nbits += pad
words = [(acc >> (nbits - 32 * (k + 1))) & 0xFFFFFFFF for k in range(nbits // 32)]
print(struct.pack('>%dI' % len(words), *words).hex())
