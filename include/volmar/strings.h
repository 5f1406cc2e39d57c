/* String search, scanning and editing: Fortran-callable entries (every argument
 * by reference, the hidden length of each text argument after all others, in
 * argument order). A text of hidden length 1 is taken as a one-character array
 * whose count the caller vouches for. */
#ifndef VOLMAR_STRINGS_H
#define VOLMAR_STRINGS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The count *lstrng is separate from strng_len: with strng_len 1 and *lstrng 80, the caller
   answers for 80 readable characters. */
void ubegin_(const char* strng, const int32_t* lstrng, int32_t* lbegin, size_t strng_len);
void uckcmt_(const char* string, const char* check, int32_t* iretrn, size_t string_len, size_t check_len);
void uindex_(const char* str1, const int32_t* lstr1, const char* str2, const int32_t* lstr2, int32_t* ipos,
             size_t str1_len, size_t str2_len);
/* chktyp has no count argument beside it, unlike str1 and str2, so chktyp_len alone carries its
   size. */
void uindxc_(const char* str1, const int32_t* lstr1, const char* str2, const int32_t* lstr2, const char* chktyp,
             int32_t* iretrn, size_t str1_len, size_t str2_len, size_t chktyp_len);
void uscan_(const char* strng, const int32_t* mstrng, const char* dlim, const int32_t* mdlim, const int32_t* nscan,
            char* word, const int32_t* mword, int32_t* lword, int32_t* istat, size_t strng_len, size_t dlim_len,
            size_t word_len);
/* Unlike uscan_, this form takes no counts for strng, dlim and word; their sizes arrive only as
   the hidden lengths, so a C caller must pass the real ones. */
void uscan2_(const char* strng, const char* dlim, const int32_t* nscan, char* word, int32_t* lword, int32_t* istat,
             size_t strng_len, size_t dlim_len, size_t word_len);
/* There is no status argument, so the caller gets no report about *ibeg1, *num or *ibeg2 and has
   to check them beforehand. */
void substr_(const char* strng1, const int32_t* ibeg1, const int32_t* num, char* strng2, const int32_t* ibeg2,
             size_t strng1_len, size_t strng2_len);
/* strol is the only text that can be written, so a caller that still needs its old contents must
   copy them first. */
void ucncat_(char* strol, const char* strad, int32_t* istat, size_t strol_len, size_t strad_len);
void urepet_(const char* chr, char* string, const int32_t* nrepet, size_t chr_len, size_t string_len);
void urepet2_(const char* strng1, char* strng2, const int32_t* nrepet, size_t strng1_len, size_t strng2_len);
void uchnge_(char* string, const char* chrold, const char* chrnew, const int32_t* length, size_t string_len,
             size_t chrold_len, size_t chrnew_len);
void uleftc_(char* string, const int32_t* nchar, int32_t* lchar, size_t string_len);
void urghtc_(char* string, const int32_t* nchar, int32_t* lbegin, size_t string_len);
void ucp2lc_(const char* strold, char* strnew, int32_t* istat, size_t strold_len, size_t strnew_len);
/* lp and icd are integers and add no hidden length, so a C call ends with ctl_len, comn_len,
   word_len. */
void udnxwd_(const char* ctl, const int32_t* lp, const int32_t* icd, const char* comn, char* word, size_t ctl_len,
             size_t comn_len, size_t word_len);

#ifdef __cplusplus
}
#endif

#endif
