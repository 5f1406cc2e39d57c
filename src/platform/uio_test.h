/* Entries of the record I/O service for test clients written in Fortran:
   they let a Fortran program open a unit through the library and have the
   library write on it between its own WRITE statements. */
#ifndef VOLMAR_UIO_TEST_H
#define VOLMAR_UIO_TEST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens UNIT on the file NAME (status unknown, formatted sequential). */
void volmar_uio_open_(const int32_t* unit, const char* name, size_t name_len);
/* Writes TEXT as one record on UNIT with the format "(A)". */
void volmar_uio_write_line_(const int32_t* unit, const char* text, size_t text_len);
/* Prints TEXT as C code prints it on standard output: each newline ends a
   line, text after the last newline is the start of the next line. */
void volmar_uio_print_out_(const char* text, size_t text_len);

#ifdef __cplusplus
}
#endif

#endif
