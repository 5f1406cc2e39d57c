// File checks for client programs: owner access, existence and emptiness of
// files and directories, the same report in a message dialog, comment lines,
// and the map from SHEF physical-element codes to database tables read from
// the file "pe_map". Messages go to standard output.
#pragma once

#include <cstdint>
#include <string_view>

#include "volmar/filecheck.h"

namespace volmar::frame {

// ireturn: 0 granted, 1 not found, 2 mode not "r" or "rw", 3 not granted (the
// long listing of the file follows its message). Messages only for iprint 1.
void check_access_mode(const char* pathname, const char* mode, std::int32_t& ireturn, std::int32_t iprint);
// iexist: 1 exists, 0 not found, -1 a "file" named with a trailing "/",
// -2 a "file" of zero bytes.
void check_exist(const char* name, const char* type, std::int32_t& iexist, std::int32_t iprint);
// Message of a check_exist result into msgstr, printed and optionally shown in
// the dialog; ireturn 1 fatal, 0 tolerated, unchanged for iexist 1.
void check_exist_msg(const char* name, const char* type, std::int32_t iexist, char* msgstr, const char* msgtype,
                     void* widget, std::int32_t imsg_window, std::int32_t& ireturn);
// Shows msg in the process's message dialog (when the host supplies Motif).
void msg_window(void* widget, const char* msg);
// istat 1 for a comment line, else 0.
void check_if_comment(const char* string, std::int32_t& istat);
// Loads dirname/pe_map into pe_map; istat 0 or 1.
void read_pe_mapfile(const char* dirname, std::int32_t& num_maps, std::int32_t& istat);
// Table of a PE code into db_table (at least 25 bytes); istat 0 found, 1 not
// found or no table.
void get_pe_table(const char* pe_code, char* db_table, std::int32_t& istat);

}  // namespace volmar::frame
