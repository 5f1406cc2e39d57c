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

/* Decodes the registered input stream to the output stream: .A, .B and .E
 * messages with revisions and continuations; numbered messages on the error
 * stream. The units must be registered first. */
void shdcod_(void);

/* The SHEF filter program on the process's command line (the unit service's
 * arguments): options, input, output and error files, decoding, summary and
 * file listing. Returns; sets no exit status. */
void lorvat_main(void);
void lorvat_main_(void);

/* The current local date from the system clock: four-digit year, month 1-12,
 * day of the month. */
void shcurd(int* yr, int* mo, int* da);
void shcurd_(int* yr, int* mo, int* da);

/* Output-form register: CMD "PUT_VALUE" stores FTYP ("B" binary records, "2"
 * two-line text, anything else one-line text); "GET_VALUE" returns it (read
 * from section "*9" of the parameter file while none was put); "INITIALIZE"
 * reads section "*9" again. */
void shfmot_(const char* cmd, char* ftyp, size_t cmd_len, size_t ftyp_len);

/* Writes one decoded value on the output stream in the current form. Dates in
 * Zulu time; the creation date all 0 when none. IERR is the status of the
 * last write (0 success). A binary record holds 128 bytes and QUO at its
 * declared length. */
void shout_(const char* id, const int32_t* iyr, const int32_t* imo, const int32_t* ida, const int32_t* ihr,
            const int32_t* imn, const int32_t* ise, const int32_t* kyr, const int32_t* kmo, const int32_t* kda,
            const int32_t* khr, const int32_t* kmn, const int32_t* kse, const char* parcod, const int32_t* idur,
            const float* codp, const double* valu, const char* iqual, const int32_t* irev, const char* jid,
            const int32_t* itime, const char* quo, int32_t* ierr, size_t id_len, size_t parcod_len,
            size_t iqual_len, size_t jid_len, size_t quo_len);

#ifdef __cplusplus
}
#endif

#endif
