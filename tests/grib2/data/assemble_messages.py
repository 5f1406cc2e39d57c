#!/usr/bin/env python3
"""Assembles GRIB2 test messages from the sections of one ecCodes message.

assemble_messages.py SOURCE DIR writes into DIR:
  two_fields.grib2  sections 0-7 with a local section 2 (layout 1, one
                    integer group 5, 6, 7), then a second field of sections
                    4-7 only
  local3.grib2      a local section 2 of layout version 3
  no_section3.grib2 sections 0, 1, 4-7: the first field lacks section 3
  cut4.grib2        sections 0, 1, 3, 4 and the end marker
"""
import struct
import sys


def sections(octets):
    out = {}
    at = 16
    while at + 5 <= len(octets) and octets[at:at + 4] != b'7777':
        length, number = struct.unpack('>IB', octets[at:at + 5])
        out[number] = octets[at:at + length]
        at += length
    return octets[:16], out


def message(sec0, parts):
    body = b''.join(parts)
    total = 16 + len(body) + 4
    return sec0[:8] + struct.pack('>Q', total) + body + b'7777'


# The integer group 5, 6, 7: NVAL 3, reference 5.0, D 0, 2 bits, type 1,
# packed 0, 1, 2 in one octet.
group = struct.pack('>IfHBB', 3, 5.0, 0, 2, 1) + bytes([0b00011000])
local1 = struct.pack('>IBBH', 8 + len(group), 2, 1, 1) + group
local3 = struct.pack('>IBB', 10, 2, 3) + b'\x01\x02\x03\x04'

sec0, s = sections(open(sys.argv[1], 'rb').read())
out = sys.argv[2]
field = [s[4], s[5], s[6], s[7]]
msgs = {
    'two_fields': [s[1], local1, s[3]] + field + field,
    'local3': [s[1], local3, s[3]] + field,
    'no_section3': [s[1]] + field,
    'cut4': [s[1], s[3], s[4]],
}
for name, parts in msgs.items():
    with open('%s/%s.grib2' % (out, name), 'wb') as f:
        f.write(message(sec0, parts))
