#!/usr/bin/env python3
"""Replaces the image of a PNG-packed GRIB2 message (g2clib's, 16 bits a value).

png_messages.py SOURCE DIR writes into DIR, each a well-formed PNG that
g2clib would decode, into room for the field's 2000 packed values:
  png_tall.grib2  a grey image of 40 x 201 pixels of 8 bits: more pixels
                  than packed values (g2clib writes past its buffer)
  png_deep.grib2  an RGBA image of 40 x 50 pixels of 16 bits a channel:
                  64 bits a pixel, wider than any packed value
  png_cut.grib2   the source's own image cut after 200 octets, inside its
                  image data (libpng would read on past the section)
"""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


def png(width, height, depth, colour):
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    rows = (b'\0' + bytes((width * channels * depth + 7) // 8)) * height
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, colour, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def image_of(octets):
    at = 16
    while octets[at:at + 4] != b'7777':
        length, number = struct.unpack('>IB', octets[at:at + 5])
        if number == 7:
            return octets[at + 5:at + length]
        at += length


def with_image(octets, image):
    out = bytearray(octets)
    at = 16
    while out[at:at + 4] != b'7777':
        length, number = struct.unpack('>IB', out[at:at + 5])
        if number == 7:
            out[at:at + length] = struct.pack('>IB', 5 + len(image), 7) + image
            break
        at += length
    out[8:16] = struct.pack('>Q', len(out))
    return bytes(out)


source = open(sys.argv[1], 'rb').read()
for name, image in (('png_tall', png(40, 201, 8, 0)), ('png_deep', png(40, 50, 16, 6)),
                    ('png_cut', image_of(source)[:200])):
    with open(f'{sys.argv[2]}/{name}.grib2', 'wb') as f:
        f.write(with_image(source, image))
