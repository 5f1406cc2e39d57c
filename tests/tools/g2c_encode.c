/* Packs GRIB2 test messages with g2clib's encoder, for the forms ecCodes
 * does not write: complex packing with spatial differencing of order 1 and
 * 2, missing-value management 1 and 2, a second field that reuses the
 * bitmap of the first (indicator 254), a local section, PNG packing with
 * 16 bits a value.
 *
 * g2c_encode DIR writes DIR/NAME.grib2 for every message below. */
#include <grib2.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { NI = 40, NJ = 50, NPTS = NI * NJ };

static g2int float_bits(float f) {
  unsigned u;
  memcpy(&u, &f, 4);
  return (g2int)u;
}

static void start(unsigned char* g, const unsigned char* local, g2int nlocal) {
  g2int sec0[2] = {0, 2};
  g2int sec1[13] = {7, 0, 2, 1, 1, 2026, 12, 26, 6, 0, 0, 0, 1};
  g2int igds[5] = {0, NPTS, 0, 0, 0};
  g2int gdt[19] = {6, 0, 0, 0, 0, 0, 0, NI, NJ, 0, 0, 20000000, 230000000, 48, 69000000, 269000000, 1000000,
                   1000000, 64};
  if (g2_create(g, sec0, sec1) < 0 || (local && g2_addlocal(g, (unsigned char*)local, nlocal) < 0) ||
      g2_addgrid(g, igds, gdt, NULL, 0) < 0) {
    fprintf(stderr, "g2c_encode: start failed\n");
    exit(1);
  }
}

static void field(unsigned char* g, g2int drt, g2int* drtmpl, float* fld, g2int ibmap, g2int* bmap) {
  g2int pdt[15] = {0, 0, 2, 0, 96, 0, 0, 1, 6, 1, 0, 0, 255, 0, 0};
  float copy[NPTS];
  memcpy(copy, fld, sizeof copy);
  if (g2_addfield(g, 0, pdt, NULL, 0, drt, drtmpl, copy, NPTS, ibmap, bmap) < 0) {
    fprintf(stderr, "g2c_encode: field failed\n");
    exit(1);
  }
}

static void finish(unsigned char* g, const char* dir, const char* name) {
  const g2int len = g2_gribend(g);
  char path[4096];
  snprintf(path, sizeof path, "%s/%s.grib2", dir, name);
  FILE* f = fopen(path, "wb");
  if (len <= 0 || !f || fwrite(g, 1, (size_t)len, f) != (size_t)len || fclose(f) != 0) {
    fprintf(stderr, "g2c_encode: %s not written\n", path);
    exit(1);
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: g2c_encode DIR\n");
    return 2;
  }
  const char* dir = argv[1];
  static unsigned char g[4 * NPTS * 8 + 4096];
  float smooth[NPTS], holes[NPTS], holes2[NPTS], ramps[NPTS];
  g2int bmap[NPTS];
  for (int i = 0; i < NPTS; ++i) {
    smooth[i] = (float)(250 + 20 * sin(i / 37.0) + 7.5 * cos(i / 11.0));
    const int missing = (i * 7919) % 100 < 15; /* 15 % of the points */
    holes[i] = missing ? 9999.0f : smooth[i];
    holes2[i] = missing ? (i % 2 ? 9999.0f : -9999.0f) : smooth[i];
    bmap[i] = !missing;
    /* Linear stretches: second differences of 0, the value of a substitute 0.0. */
    ramps[i] = i % 97 == 5 ? 0.0f : (float)(100 + (i % 200) * 0.25);
  }
  /* 5.3: ref, E, D, bits, type, splitting, management, primary, secondary,
   * groups..., order, octets. */
  g2int c53[18] = {0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0};

  start(g, NULL, 0);
  field(g, 3, c53, smooth, 255, NULL);
  finish(g, dir, "c53o2");

  c53[16] = 1;
  start(g, NULL, 0);
  field(g, 3, c53, smooth, 255, NULL);
  finish(g, dir, "c53o1");

  c53[16] = 2;
  c53[6] = 1;
  c53[7] = float_bits(9999.0f);
  start(g, NULL, 0);
  field(g, 3, c53, holes, 255, NULL);
  finish(g, dir, "c53m1");

  c53[6] = 2;
  c53[8] = float_bits(-9999.0f);
  start(g, NULL, 0);
  field(g, 3, c53, holes2, 255, NULL);
  finish(g, dir, "c53m2");

  c53[6] = 1;
  c53[7] = float_bits(0.0f);
  start(g, NULL, 0);
  field(g, 3, c53, ramps, 255, NULL);
  finish(g, dir, "c53zero");

  g2int c52[16] = {0, 0, 2, 0, 0, 1, 2, float_bits(9999.0f), float_bits(-9999.0f), 0, 0, 0, 0, 0, 0, 0};
  start(g, NULL, 0);
  field(g, 2, c52, holes2, 255, NULL);
  finish(g, dir, "c52m2");

  /* Simple packing with a bitmap, then a second field reusing it (254). */
  g2int s50[5] = {0, 0, 1, 0, 0};
  start(g, NULL, 0);
  field(g, 0, s50, smooth, 0, bmap);
  field(g, 0, s50, smooth, 254, bmap); /* g2clib still counts the points from it */
  finish(g, dir, "reuse254");

  /* 5.3 with a bitmap (15 % of the points missing). */
  c53[6] = 0;
  start(g, NULL, 0);
  field(g, 3, c53, smooth, 0, bmap);
  finish(g, dir, "c53bmap");
  c53[6] = 1;

  /* PNG: D = 2 gives 16 bits a value, a grey image of 16-bit pixels. */
  g2int png[5] = {0, 0, 2, 0, 0};
  start(g, NULL, 0);
  field(g, 41, png, smooth, 255, NULL);
  finish(g, dir, "png");

  /* A local section of layout 1: an integer group 5, 6, 7, then a real
   * group 1.5 (R = 1.5, no bits). */
  const unsigned char local2[28] = {1,    0, 2, 0, 0, 0, 3, 0x40, 0xA0, 0, 0, 0, 0, 2, 1, 0x18,
                                    0, 0, 0, 1, 0x3F, 0xC0, 0, 0, 0, 0, 0, 0};
  start(g, local2, sizeof local2);
  field(g, 0, s50, smooth, 255, NULL);
  finish(g, dir, "local2");

  /* A local section of layout 1: one integer group 5, 6, 7. */
  const unsigned char local[16] = {1, 0, 1, 0, 0, 0, 3, 0x40, 0xA0, 0, 0, 0, 0, 2, 1, 0x18};
  start(g, local, sizeof local);
  field(g, 3, c53, smooth, 255, NULL);
  finish(g, dir, "local1");
  return 0;
}
