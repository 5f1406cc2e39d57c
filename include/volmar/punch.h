/* Punched cards and job-control cards: Fortran-callable entries (every
 * argument by reference, the hidden length of each text argument after all
 * others, in argument order). CARD is an 80-character card image. */
#ifndef VOLMAR_PUNCH_H
#define VOLMAR_PUNCH_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void upncrd_(const int32_t* ipunit, char* card, size_t card_len);
void utocrd_(const int32_t* ipunit, int32_t* npos, const char* chr, const int32_t* lchar, const int32_t* nspace,
             char* card, const int32_t* itype, const int32_t* ncheck, const int32_t* lnum, int32_t* istat,
             size_t chr_len, size_t card_len);
void upntrk_(const int32_t* ipunit, const int32_t* ndstrk, const int32_t* idstrk, int32_t* nabstr);

#ifdef __cplusplus
}
#endif

#endif
