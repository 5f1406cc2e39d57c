/* Hourly gridded-precipitation (XMRG) files: a window of HRAP columns and rows
 * read from the file of a product type and hour, the path builder, the buffer
 * filler, the machine's byte order and the byte readers of the converter
 * program cvt_griddb. Fortran-heritage routines: every argument by reference,
 * hidden text lengths last. */
#ifndef VOLMAR_XMRG_H
#define VOLMAR_XMRG_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the window (BCOL, BROW) of NCOL x NROW cells into BUFF (LBUFF values,
 * rows from the south) from the file of TYPE at internal hour HTHOC under the
 * token kud_griddb_dir; cells outside the file keep their values. ISTAT 0 read
 * (also outside the file), -2 no file, 98 a row over 5000 columns, 99 window
 * larger than LBUFF, else the record I/O status. */
void rdgrid_(const char* TYPE, const int32_t* HTHOC, const int32_t* BCOL, const int32_t* NCOL, const int32_t* BROW,
             const int32_t* NROW, int16_t* BUFF, const int32_t* LBUFF, int32_t* ISTAT, size_t TYPE_len);
/* PTH = DIR/TYP<date>z with the date in convention CMD(1:1): b MMDDYYYYHH,
 * o MMDDYYHH, any other YYYYMMDDHH; blank when it does not fit. */
void pagrid_(const char* CMD, char* PTH, const char* DIR, const char* TYP, const int32_t* YR, const int32_t* MO,
             const int32_t* DA, const int32_t* HR, size_t CMD_len, size_t PTH_len, size_t DIR_len, size_t TYP_len);
/* Sets the first NCOL x NROW values of BUFF (at most LBUFF) to VALUE; ISTAT 1
 * when LBUFF was too small. */
void ingrid_(const int16_t* VALUE, const int32_t* NCOL, const int32_t* NROW, int16_t* BUFF, const int32_t* LBUFF,
             int32_t* ISTAT);
/* NFLAG 0 on a little-endian machine, 1 on a big-endian one. */
void checksystem(int32_t* NFLAG);
void checksystem_(int32_t* NFLAG);
/* Bytes I1..I2 of the unit IUNIT, opened for direct access with one-byte records. */
void readbigint4_(const int32_t* IUNIT, const int32_t* I1, const int32_t* I2, int32_t* IOUT);
void readlitint4_(const int32_t* IUNIT, const int32_t* I1, const int32_t* I2, int32_t* IOUT);
void readbigint2_(const int32_t* IUNIT, const int32_t* I1, const int32_t* I2, int16_t* IOUT);
void readlitint2_(const int32_t* IUNIT, const int32_t* I1, const int32_t* I2, int16_t* IOUT);
void readchr1_(const int32_t* IUNIT, const int32_t* I1, const int32_t* I2, char* IOUT, size_t IOUT_len);
void checkendian_(const int32_t* IUNIT, const int32_t* I1, const int32_t* I2, int32_t* IOUT);

#ifdef __cplusplus
}
#endif

#endif
