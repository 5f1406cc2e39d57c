/* SHEF decoder: exported routines for client programs.
 *
 * A client opens its own units, registers them, and runs the decoder. */
#ifndef VOLMAR_SHEF_H
#define VOLMAR_SHEF_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Unit registry of the decoder's streams. CMD is "P_" (store *LUN) or "G_"
 * (return it in *LUN) followed by SHEFIN, SHEFOUT, SHEFPARM, SHEFERROR or
 * SHEFCOPY; a number outside 0-99 is stored as -1 (the stream is off). */
void shsavu_(const char* cmd, int32_t* lun, size_t cmd_len);

#ifdef __cplusplus
}
#endif

#endif
