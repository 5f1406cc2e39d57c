/* Scan order and byte order conversions shared by the GRIB2 coder and the
 * GRIB reader: stored position <-> x, y in the standard order (scanning mode
 * 0x40: x from the west, y from the south, position (y-1)*Nx + (x-1)),
 * byte-reversed copies and file transfers, and bit fields of a byte stream
 * most significant bit first. Plain C functions, no state. */
#ifndef VOLMAR_GRIB2_SCAN_H
#define VOLMAR_GRIB2_SCAN_H

#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Stored position ROW (from 0) under scanning mode SCAN to X, Y (from 1). */
void ScanIndex2XY(long row, long* X, long* Y, unsigned char scan, long Nx, long Ny);
/* X, Y (from 1) to the stored position ROW (from 0) under scanning mode SCAN. */
void XY2ScanIndex(long* Row, long x, long y, unsigned char scan, long Nx, long Ny);
/* Reverses the bytes of each of NUM_ELEM elements of ELEM_SIZE bytes in place. */
void memswp(void* Data, size_t elem_size, size_t num_elem);
/* Copies LEN bytes in reversed order; the areas do not overlap. Returns DST. */
void* revmemcpy(void* Dst, const void* Src, size_t len);
/* Copies NUM_ELEM elements, each byte-reversed. Returns DST. */
void* revmemcpyRay(void* Dst, const void* Src, size_t elem_size, size_t num_elem);
/* fread with each element byte-reversed (a short read stays as read). */
size_t revfread(void* Dst, size_t elem_size, size_t num_elem, FILE* fp);
/* fwrite with each element byte-reversed; 0 on a write failure. */
size_t revfwrite(const void* Src, size_t elem_size, size_t num_elem, FILE* fp);
/* NUMBITS bits of the stream at SRC and BUFLOC (bits left in the current
 * byte, 8 for a fresh one) into DST, least significant byte first; NUMUSED
 * is the number of stream bytes finished. 1 when DSTLEN is too small. The
 * caller keeps the read inside the stream. */
int memBitRead(void* Dst, size_t dstLen, const void* Src, size_t numBits, unsigned char* bufLoc, size_t* numUsed);
/* The inverse: the low NUMBITS bits of the value at SRC (least significant
 * byte first, SRCLEN bytes) into the stream at DST and BUFLOC. */
int memBitWrite(const void* Src, size_t srcLen, void* Dst, size_t numBits, unsigned char* bufLoc, size_t* numUsed);

#ifdef __cplusplus
}
#endif

#endif
