/* Word and string routines: Fortran-callable entries (every argument by
 * reference, the hidden length of each text argument after all others, in
 * argument order). `lenstr_`, `kklast_` and `jnum_` are INTEGER functions.
 * The hidden lengths of `umove_` and `umovex_` are those of one array element
 * and are not used; the moves and fills run one element at a time, ascending. */
#ifndef VOLMAR_WORDS_H
#define VOLMAR_WORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t lenstr_(const char* strng, size_t strng_len);
void ulenth_(const char* strng, const int32_t* lstrng, int32_t* length, size_t strng_len);
void kktrim_(const char* string, int32_t* ibeg, int32_t* iend, size_t string_len);
void kkend_(const char* strng, int32_t* iend, size_t strng_len);
int32_t kklast_(const int32_t* min, const char* strng, size_t strng_len);
void kkcaps_(char* string, size_t string_len);
void kksmls_(char* string, size_t string_len);

int32_t jnum_(const char* chr, size_t chr_len);
void kkpos_(const char* strng, int32_t* numbr, size_t strng_len);
void kka2id_(const char* word, const int32_t* lword, int32_t* intgr, const int32_t* ideflt, size_t word_len);
void kka2f_(const char* word, const int32_t* lword, float* fnum, int32_t* istat, size_t word_len);
void kki2ap_(const int32_t* numbr, char* kstr, int32_t* lkstr, size_t kstr_len);

void kknxwd_(const char* line, int32_t* last, const int32_t* limit, char* word, const int32_t* wlim, int32_t* wlen,
             size_t line_len, size_t word_len);
void kknxpo_(const char* line, int32_t* last, const int32_t* limit, int32_t* num, size_t line_len);
void kknxr_(const int32_t* iun, char* line, char* word, int32_t* lword, char* khdelm, int32_t* istat,
            const char* dlmg, const char* dlmf, const char* dlms, size_t line_len, size_t word_len,
            size_t khdelm_len, size_t dlmg_len, size_t dlmf_len, size_t dlms_len);

void umemov_(const void* in, void* iout, const int32_t* num);
void umemo2_(const void* in, void* iout, const int32_t* num);
void umove_(const char* from, char* to, const int32_t* npos, size_t from_len, size_t to_len);
void umovex_(const char* from, const int32_t* ipos1, char* to, const int32_t* ipos2, const int32_t* npos,
             size_t from_len, size_t to_len);
void umemst_(const int32_t* ivalue, int32_t* iarray, const int32_t* num);
void umems2_(const int32_t* ival, int16_t* iarray, const int32_t* istart, const int32_t* num);

#ifdef __cplusplus
}
#endif

#endif
