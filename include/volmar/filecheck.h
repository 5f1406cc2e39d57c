/* File checks, the message dialog and the PE-code map for client programs.
 * C-heritage functions: plain pointers and NUL-terminated strings. */
#ifndef VOLMAR_FILECHECK_H
#define VOLMAR_FILECHECK_H

#ifdef __cplusplus
extern "C" {
#endif

/* One row of the PE-code map: a code of up to 2 characters and a table name of
 * up to 24, each NUL-terminated; 28 bytes. */
struct _pe_map_struct {
  char pe[3];
  char table[25];
};
/* The map loaded by read_pe_mapfile and its number of rows. */
extern struct _pe_map_struct* pe_map;
extern int num_pe_maps;

void check_access_mode(char* pathname, char* mode, int* ireturn, int* iprint);
void check_access_mode_(char* pathname, char* mode, int* ireturn, int* iprint);
void check_exist(char* name, char* type, int* iexist, int iprint);
/* widget: the parent widget of the dialog (an Xt Widget). */
void check_exist_msg(char* name, char* type, int iexist, char* msgstr, char* msgtype, void* widget,
                     int imsg_window, int* ireturn);
void msg_window(void* widget, char* msg);
void check_if_comment(char* string, int* istat);
void read_pe_mapfile(char* dirname, int* num_pe_maps, int* istat);
void get_pe_table(char* pe_code, char* db_table, int* istat);

#ifdef __cplusplus
}
#endif

#endif
