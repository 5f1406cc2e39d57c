/* Clocks and timers. Fortran-callable entries take every argument by
 * reference (text with its hidden length last). `utim`, `datim2`, `ddrmcl`
 * and `udatl` also have a plain C name taking the same pointers; the plain
 * `datim2` writes 28 characters (its caller's buffer holds them), `datim2_`
 * at most the hidden length. `getcpu` exists only as `getcpu_`: the C
 * library has a getcpu of its own. */
#ifndef VOLMAR_CLOCKS_H
#define VOLMAR_CLOCKS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void getcpu_(int32_t* cpu_thsdth_sec);
void utim(int32_t* clk_thsdth, int32_t* usr_thsdth, int32_t* sys_thsdth);
void utim_(int32_t* clk_thsdth, int32_t* usr_thsdth, int32_t* sys_thsdth);
void urtimr_(int32_t* itlaps, int32_t* ittot);
void ucputm_(const int32_t* nunit, int32_t* itela, int32_t* ittot);
void uclktm_(int32_t* julday, int32_t* nhrmns, int32_t* ierr);
void udatei_(int32_t* imon, int32_t* iday, int32_t* iyear, int32_t* ihrmin, int32_t* isec, int32_t* juldat,
             int32_t* istat);
void udatc1_(char* month, char* day, char* year, char* time, size_t month_len, size_t day_len, size_t year_len,
             size_t time_len);
void udsecs_(const int32_t* nhms, int32_t* nsecs);
void datim2(char* time_out);
void datim2_(char* time_out, size_t time_out_len);
void ddrmcl(int32_t* y1, int32_t* m1, int32_t* d1, int32_t* h1, int32_t* n1, int32_t* s1);
void ddrmcl_(int32_t* y1, int32_t* m1, int32_t* d1, int32_t* h1, int32_t* n1, int32_t* s1);
void ddrmjl_(int32_t* j1, int32_t* y1, int32_t* h1, int32_t* n1, int32_t* s1);
void udatl(int32_t* time_out);
void udatl_(int32_t* time_out);
void udatg_(int32_t* time_out);
void udatld_(int32_t* time_out);
void utimf_(const char* cmd, char* stmt, const int32_t* iun, int32_t* ntim, size_t cmd_len, size_t stmt_len);
void uwait_(const int32_t* noftu);

#ifdef __cplusplus
}
#endif

#endif
