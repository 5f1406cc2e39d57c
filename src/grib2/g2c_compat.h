/* What libg2c exports beyond its header: the octet maps of its templates.
 * Each call returns a record the caller frees, and ext*template's ext with
 * it; map points into g2clib's own tables. A
 * negative map entry is a signed value; its octet width is the absolute
 * value. ext*template gives the repeated part of a template whose map ends
 * in a count (needext), from the values read so far. CMake checks at
 * configure time that libg2c links these names. */
#ifndef VOLMAR_G2C_COMPAT_H
#define VOLMAR_G2C_COMPAT_H

#ifdef __cplusplus
extern "C" {
#endif

#include <grib2.h> /* declares its functions without C linkage for C++ */

struct gtemplate {
  g2int type;
  g2int num;
  g2int maplen;
  g2int* map;
  g2int needext;
  g2int extlen;
  g2int* ext;
};

struct gtemplate* getgridtemplate(g2int number);
struct gtemplate* getpdstemplate(g2int number);
struct gtemplate* getdrstemplate(g2int number);
struct gtemplate* extgridtemplate(g2int number, g2int* list);
struct gtemplate* extpdstemplate(g2int number, g2int* list);
struct gtemplate* extdrstemplate(g2int number, g2int* list);

#ifdef __cplusplus
}
#endif

#endif
