/* Calendar arithmetic and internal time. Fortran-callable entries take every
 * argument by reference; the `_c` twins take the same pointers for C callers
 * (`ddgdc2_c` has no Fortran form). `fcitzc_` and `mdyh2_` take the
 * time-zone code as a character word (four characters in a 32-bit integer).
 * `rjulmdy_1900` and `rmdyjul_1900` are C functions on the day number
 * (1 = 1900-01-01) with month, day and year as 16-bit integers. */
#ifndef VOLMAR_CALENDAR_H
#define VOLMAR_CALENDAR_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void ddgcj_(int32_t* j1, const int32_t* y1, const int32_t* m1, const int32_t* d1);
void ddgcj_c(int32_t* j1, const int32_t* y1, const int32_t* m1, const int32_t* d1);
void ddgjc_(const int32_t* j1, const int32_t* y1, int32_t* m1, int32_t* d1);
void ddgjc_c(const int32_t* j1, const int32_t* y1, int32_t* m1, int32_t* d1);
void ddgcdm_(const int32_t* y1, const int32_t* m1, int32_t* nodim);
void ddgjd_(int32_t* ds1, const int32_t* j1, const int32_t* y1);
void ddgdj_(const int32_t* ds1, int32_t* j1, int32_t* y1);
void ddgjd2_(int32_t* du1, const int32_t* j1, const int32_t* y1);
void ddgjd2_c(int32_t* du1, const int32_t* j1, const int32_t* y1);
void ddgdj2_(const int32_t* du1, int32_t* j1, int32_t* y1);
void ddgdj2_c(const int32_t* du1, int32_t* j1, int32_t* y1);
void ddgcd2_(int32_t* du1, const int32_t* y1, const int32_t* m1, const int32_t* d1);
void ddgcd2_c(int32_t* du1, const int32_t* y1, const int32_t* m1, const int32_t* d1);
void ddgdc2_c(const int32_t* du1, int32_t* y1, int32_t* m1, int32_t* d1);
void ddgch2_(int32_t* hu1, const int32_t* y1, const int32_t* m1, const int32_t* d1, const int32_t* h1);
void ddghc2_(const int32_t* hu1, int32_t* y1, int32_t* m1, int32_t* d1, int32_t* h1);
void ddgccd_(const int32_t* y1, const int32_t* m1, const int32_t* d1, const int32_t* y2, const int32_t* m2,
             const int32_t* d2, int32_t* dai);
void ddvccd_(const int32_t* y1, const int32_t* m1, const int32_t* d1, int32_t* y2, int32_t* m2, int32_t* d2,
             const int32_t* dai);
void ddgjw_(const int32_t* j1, const int32_t* y1, int32_t* w1, char* dow, size_t dow_len);
void ddec_(const int32_t* y1, const int32_t* m1, const int32_t* d1, int32_t* cond);
void ddsc_(const int32_t* y1, const int32_t* m1, const int32_t* d1, int32_t* cond);
void ddich1_(int32_t* y1, int32_t* m1, int32_t* d1, int32_t* h1);
void ddycdl_(int32_t* y1, const int32_t* m1, const int32_t* d1);
void ddecml_(int32_t* y1, int32_t* m1, int32_t* d1, int32_t* cond);

int rjulmdy_1900(int32_t jdate, int16_t mdy[3]);
int rmdyjul_1900(const int16_t mdy[3], int32_t* jdate);

void ujlntc_(const int32_t* mo, const int32_t* id, const int32_t* iy, const int32_t* ihr, int32_t* ijul,
             const int32_t* itzc);
void fcitzc_(int32_t* itz, int32_t* idsav, const int32_t* code);
void mdyh2_(int32_t* jday, int32_t* inthr, int32_t* m, int32_t* d, int32_t* y, int32_t* h, int32_t* itz,
            int32_t* idsav, int32_t* code);

#ifdef __cplusplus
}
#endif

#endif
