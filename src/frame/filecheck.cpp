// File checks, the message dialog and the PE-code map.
#include "frame/filecheck.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/motif.hpp"
#include "platform/os.hpp"
#include "platform/spawn.hpp"
#include "platform/uio.hpp"

extern "C" {
struct _pe_map_struct* pe_map = nullptr;
int num_pe_maps = 0;
}
static_assert(sizeof(_pe_map_struct) == 28);

namespace volmar::frame {

namespace {
// PE codes and table names kept in a row, without their NUL.
constexpr std::size_t kPeChars = sizeof(_pe_map_struct::pe) - 1;
constexpr std::size_t kTableChars = sizeof(_pe_map_struct::table) - 1;
// Characters of a map line that are read; the rest of a longer line is dropped.
constexpr std::size_t kMapLineChars = 79;

// Tables replaced by a later read_pe_mapfile.
std::vector<_pe_map_struct*>& earlier_tables() {
  static std::vector<_pe_map_struct*> tables;
  return tables;
}
}  // namespace

void check_access_mode(const char* pathname, const char* mode, std::int32_t& ireturn, std::int32_t iprint) {
  ireturn = 0;
  const char* path = pathname ? pathname : "";
  if (!platform::file_status(path).exists) {
    if (iprint == 1) uio::printf_out("ERROR in check_mode: pathname %s not found.\n", path);
    ireturn = 1;
    return;
  }
  const char* m = mode ? mode : "";
  bool read_only = std::strcmp(m, "r") == 0;
  if (!read_only && std::strcmp(m, "rw") != 0) {
    if (iprint == 1) uio::printf_out("ERROR in check_mode: pathname %s cannot be checked for mode '%s'.\n", path, m);
    ireturn = 2;
    return;
  }
  // Access as the effective user gets it: owner, group, other bits and privileges alike.
  if (platform::effective_access(path, !read_only)) return;
  if (iprint == 1) {
    uio::printf_out("ERROR in check_mode: pathname %s cannot be opened for mode '%s'.\n", path, m);
    std::string command = std::string("ls -l ") + path;
    uio::printf_out("NOTE: output from UNIX command '%s':\n", command.c_str());
    // The path is one argument, after "--", so no character of it can act as an option.
    platform::run_program("/bin/ls", {"ls", "-l", "--", path});
  }
  ireturn = 3;
}

void check_exist(const char* name, const char* type, std::int32_t& iexist, std::int32_t iprint) {
  iexist = 1;
  const char* n = name ? name : "";
  const char* t = type ? type : "";
  bool is_file = std::strcmp(t, "file") == 0;
  std::size_t len = std::strlen(n);
  if (is_file && len > 0 && n[len - 1] == '/') {
    if (iprint == 1) uio::printf_out("ERROR: file %s should be a %s but is a directory.\n", n, t);
    iexist = -1;
    return;
  }
  const platform::FileStatus st = platform::file_status(n);
  if (!st.exists) {
    if (iprint == 1) uio::printf_out("ERROR: %s %s not found.\n", t, n);
    iexist = 0;
    return;
  }
  // Zero bytes, not zero blocks: a sparse or inline-data file has content.
  if (is_file && st.size == 0) {
    if (iprint == 1) uio::printf_out("ERROR: %s %s found but has a size of zero.\n", t, n);
    iexist = -2;
  }
}

void check_exist_msg(const char* name, const char* type, std::int32_t iexist, char* msgstr, const char* msgtype,
                     void* widget, std::int32_t imsg_window, std::int32_t& ireturn) {
  std::string n = name ? name : "", t = type ? type : "", kind = msgtype ? msgtype : "";
  std::string msg;
  switch (iexist) {
    case 0:
      msg = kind + ": " + t + " " + n + " not found.";
      ireturn = kind == "ERROR" ? 1 : 0;
      break;
    case -1:
      msg = "ERROR: " + n + " is a directory but should be a " + t + ".";
      ireturn = 1;
      break;
    case -2:
      msg = "ERROR: " + t + " " + n + " found but has a size of zero.";
      ireturn = 1;
      break;
    default: return;
  }
  // The caller's buffer must hold the message: its size is not passed.
  if (msgstr) std::memcpy(msgstr, msg.c_str(), msg.size() + 1);
  uio::print_out(msg + "\n");
  if (imsg_window == 1) msg_window(widget, msg.c_str());
}

void msg_window(void* widget, const char* msg) { platform::show_message_dialog(widget, msg); }

void check_if_comment(const char* string, std::int32_t& istat) {
  std::size_t len = string ? std::strlen(string) : 0;
  istat = 1;
  if (len <= 1 || string[0] == '#' || string[0] == '$') return;
  // The last character is the line end: blanks before it make an empty line.
  for (std::size_t i = 0; i + 1 < len; ++i) {
    if (string[i] != ' ') {
      istat = 0;
      return;
    }
  }
}

static bool is_comment(const std::string& s) {
  std::int32_t istat = 0;
  check_if_comment(s.c_str(), istat);
  return istat == 1;
}

// Reads one line of the map: the first 79 characters and a line end, or
// false at the end of the file. A last line without a newline is read too.
static bool read_map_line(std::FILE* fp, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() < kMapLineChars) line.push_back(static_cast<char>(c));
  }
  if (!any) return false;
  line.push_back('\n');
  return true;
}

static void copy_field(char* dst, std::size_t max_chars, const std::string& field) {
  std::size_t n = std::min(max_chars, field.size());
  std::memcpy(dst, field.data(), n);
  dst[n] = '\0';
}

void read_pe_mapfile(const char* dirname, std::int32_t& num_maps, std::int32_t& istat) {
  istat = 0;
  num_maps = 0;
  std::string path = std::string(dirname ? dirname : "") + "/pe_map";
  std::FILE* fp = std::fopen(path.c_str(), "r");
  if (!fp) {
    uio::printf_out("ERROR: Cannot open pe map file %s.\n", path.c_str());
    istat = 1;
    return;
  }
  uio::printf_out("Reading pe map file %s.\n", path.c_str());
  std::vector<std::string> rows;
  std::string line;
  while (read_map_line(fp, line))
    if (!is_comment(line)) rows.push_back(line);
  std::fclose(fp);
  if (rows.empty()) {
    uio::printf_out("ERROR: No pe map information found in file %s.\n", path.c_str());
    istat = 1;
    return;
  }

  auto* table = static_cast<_pe_map_struct*>(std::calloc(rows.size(), sizeof(_pe_map_struct)));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Blank-separated fields, each read whole and then cut to its row field.
    std::vector<std::string> fields;
    std::size_t i = 0;
    const std::string& s = rows[r];
    while (fields.size() < 3) {
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      if (i >= s.size()) break;
      std::size_t start = i;
      while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      fields.push_back(s.substr(start, i - start));
    }
    if (fields.size() > 0) copy_field(table[r].pe, kPeChars, fields[0]);
    if (fields.size() > 1) copy_field(table[r].table, kTableChars, fields[1]);
    // A third field that is no comment (two or more characters, not "#" or "$" first) overrides the table.
    if (fields.size() > 2 && !is_comment(fields[2])) copy_field(table[r].table, kTableChars, fields[2]);
  }
  // The new table replaces the old one, which is kept, not released: a caller
  // may still hold it, and every table lives as long as the process.
  if (pe_map) earlier_tables().push_back(pe_map);
  pe_map = table;
  num_pe_maps = static_cast<int>(rows.size());
  num_maps = static_cast<std::int32_t>(rows.size());
}

void get_pe_table(const char* pe_code, char* db_table, std::int32_t& istat) {
  istat = 0;
  if (num_pe_maps == 0 || !pe_map) {
    uio::print_out("ERROR: Number of pe map entries is zero.\n");
    istat = 1;
    return;
  }
  const char* code = pe_code ? pe_code : "";
  // "P" codes are told apart by both characters, all others by the first only.
  std::size_t width = code[0] == 'P' ? 2 : 1;
  for (int r = 0; r < num_pe_maps; ++r) {
    if (std::strncmp(code, pe_map[r].pe, width) != 0) continue;
    if (db_table) std::memcpy(db_table, pe_map[r].table, std::strlen(pe_map[r].table) + 1);
    if (pe_map[r].table[0] == '\0') istat = 1;
    return;
  }
  uio::printf_out("ERROR: PE code %s not found in pe map table.\n", code);
  istat = 1;
}

}  // namespace volmar::frame

namespace f = volmar::frame;

extern "C" {

void check_access_mode(char* pathname, char* mode, int* ireturn, int* iprint) {
  std::int32_t r = 0;
  f::check_access_mode(pathname, mode, r, iprint ? *iprint : 0);
  if (ireturn) *ireturn = r;
}

void check_access_mode_(char* pathname, char* mode, int* ireturn, int* iprint) {
  check_access_mode(pathname, mode, ireturn, iprint);
}

void check_exist(char* name, char* type, int* iexist, int iprint) {
  std::int32_t r = 0;
  f::check_exist(name, type, r, iprint);
  if (iexist) *iexist = r;
}

void check_exist_msg(char* name, char* type, int iexist, char* msgstr, char* msgtype, void* widget, int imsg_window,
                     int* ireturn) {
  std::int32_t r = ireturn ? *ireturn : 0;
  f::check_exist_msg(name, type, iexist, msgstr, msgtype, widget, imsg_window, r);
  if (ireturn) *ireturn = r;
}

void msg_window(void* widget, char* msg) { f::msg_window(widget, msg); }

void check_if_comment(char* string, int* istat) {
  std::int32_t r = 0;
  f::check_if_comment(string, r);
  if (istat) *istat = r;
}

void read_pe_mapfile(char* dirname, int* num_maps, int* istat) {
  std::int32_t n = 0, s = 0;
  f::read_pe_mapfile(dirname, n, s);
  if (num_maps) *num_maps = n;
  if (istat) *istat = s;
}

void get_pe_table(char* pe_code, char* db_table, int* istat) {
  std::int32_t s = 0;
  f::get_pe_table(pe_code, db_table, s);
  if (istat) *istat = s;
}

}  // extern "C"
