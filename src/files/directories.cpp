// The directory cache of the global directories, the directory check of
// start-up, and the switch to another user's file set.
#include "files/directories.hpp"

#include <array>
#include <string>

#include "files/units.hpp"
#include "frame/tokens.hpp"
#include "frame/words.hpp"
#include "platform/os.hpp"
#include "volmar/files.h"
#include "volmar/records.h"

namespace volmar::files {
namespace {

// Turns a directory key and a short name into a path, from one cached entry per global directory
// whose text comes from a token. The first path request loads and lists the entries; after that, a
// changed token takes effect only through its refresh key or once the cache is forgotten. The
// start-up check builds its paths by the same route. The user switch changes the environment,
// refreshes the database directory and then looks for the user-parameter file.
struct Directory {
  const char* key;
  const char* refresh;
  // Read by the first fill only; a refresh takes its token from the caller's name instead.
  const char* token;
  const char* line;
  std::string text;  // ends in "/"
  // Makes uppfix answer blank and 0 for this directory until a later load brings a value that
  // fits.
  bool refused = false;
};

// Keys must be four upper-case characters, because uppfix cuts the caller's key to four and
// upper-cases it before comparing.
std::array<Directory, 5> g_dirs = {{
    {"SYST", "SYNW", "vtq_sys_dir", "(' directory for system files:   ',a)", {}},
    {"OPER", "OPNW", "kud_fs5files", "(' directory for oper files:     ',a)", {}},
    {"REOR", "RENW", "kud_reorder_dir", "(' directory for reorder files:  ',a)", {}},
    {"MODS", "MONW", "kud_mods_dir", "(' directory for mod files:      ',a)", {}},
    {"GRID", "GRNW", "kud_griddb_dir", "(' directory for grid files:     ',a)", {}},
}};
bool g_dirs_filled = false;

// Sets a directory from the value of token `token`. A value too long for the
// cache is refused (the directory is unusable) rather than quietly replaced
// by the working directory.
void load(Directory& d, std::string_view token) {
  std::string value;
  frame::get_apps_defaults(token, value);
  value.resize(trimmed_length(value));
  // Trailing blanks are already gone, so they do not count. 126 characters plus the closing "/"
  // make 127, the most uppfx1 can build in a 128-character field.
  d.refused = value.size() > 126;
  if (d.refused) {
    d.text.clear();
    error_line("(' uppfix      ** ERROR = directory token too long: ',A)", {token});
    return;
  }
  std::array<char, kNameLength> field{};
  FixedText f{field.data(), field.size()};
  f.assign(value);
  std::int32_t n = static_cast<std::int32_t>(value.size());
  // An unset or blank token arrives here with n = 0 and comes back as "./" with n = 2, so the
  // working directory stands in for it.
  uppfx1(f, n);
  d.text.assign(field.data(), static_cast<std::size_t>(n));
}

void show(const Directory& d) { error_line(d.line, {d.text}); }

// Each uppfix call comes through here, but the tokens are read once. A refused directory is still
// listed, with empty text.
void fill_cache() {
  if (g_dirs_filled) return;
  g_dirs_filled = true;
  for (Directory& d : g_dirs) load(d, d.token);
  error_line("(' ')");
  for (const Directory& d : g_dirs) show(d);
  error_line("(' ')");
}

bool valid_user_name(std::string_view user) {
  // Refuses ".." anywhere, so "a..b" fails too; with no "/" in the accepted set, the name stays a
  // single path component.
  if (user.empty() || user.size() > 32 || user.find("..") != std::string_view::npos) return false;
  for (char c : user) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

void forget_directories() {
  g_dirs_filled = false;
  for (Directory& d : g_dirs) {
    d.text.clear();
    d.refused = false;
  }
}

void uppfx1(FixedText nmdir, std::int32_t& lndir) {
  const auto size = static_cast<std::int32_t>(nmdir.size());
  if (size < 2) return;
  // "/data" with length 5 becomes "/data/" with length 6. In a field of 128 the largest accepted
  // length is 126, which puts the "/" at index 126 and leaves one position to blank.
  if (lndir <= 0 || lndir > size - 2) {
    nmdir[0] = '.';
    lndir = 1;
  }
  nmdir[static_cast<std::size_t>(lndir)] = '/';
  ++lndir;
  nmdir.sub(static_cast<std::size_t>(lndir) + 1, nmdir.size()).fill();
}

void uppfx2(std::string_view str1, std::int32_t lnstr1, std::string_view str2, std::int32_t lnstr2, FixedText str3,
            std::int32_t& lnstr3) {
  const auto n1 = static_cast<std::size_t>(std::min(std::max(lnstr1, 0), 128));
  const auto n2 = static_cast<std::size_t>(std::min(std::max(lnstr2, 0), 32));
  const std::string joined = std::string(str1.substr(0, n1)) + std::string(str2.substr(0, n2));
  str3.assign(joined);
  // This is the length of the whole join, up to 160, even when STR3 is shorter; callers must
  // compare it with their field.
  lnstr3 = static_cast<std::int32_t>(joined.size());
}

void uppfix(std::string_view key, std::string_view inname, FixedText otname, std::int32_t& nofc) {
  fill_cache();
  std::string_view name = inname.substr(0, 32);
  // When neither a blank nor a NUL is found, both searches give npos and the name keeps its full
  // length.
  name = name.substr(0, std::min(name.find(' '), name.find('\0')));
  nofc = 0;
  otname.fill();
  std::string k(key.substr(0, 4));
  for (char& c : k) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (Directory& d : g_dirs) {
    if (k == d.key) {
      if (d.refused) return;
      // At most 127 characters of directory and 32 of name make 159, so the join is complete and n
      // never exceeds this buffer.
      std::array<char, 160> joined{};
      std::int32_t n = 0;
      uppfx2(d.text, static_cast<std::int32_t>(d.text.size()), name, static_cast<std::int32_t>(name.size()),
             FixedText{joined.data(), joined.size()}, n);
      const std::string_view path(joined.data(), static_cast<std::size_t>(n));
      // A cut path would name another file.
      if (path.size() > otname.size()) {
        error_line("(' uppfix      ** ERROR = path longer than',I4,' characters: ',A)",
                   {static_cast<std::int32_t>(otname.size()), path});
        return;
      }
      otname.assign(path);
      nofc = n;
      return;
    }
    if (k == d.refresh) {
      // Here the name is a token name, not a file name; the outputs keep the blank and 0 set
      // above.
      load(d, name);
      if (!d.refused) show(d);
      return;
    }
  }
}

std::string uppfix_path(std::string_view key, std::string_view inname) {
  std::string field(kNameLength, ' ');
  std::int32_t n = 0;
  uppfix(key, inname, FixedText{field.data(), field.size()}, n);
  field.resize(static_cast<std::size_t>(n));
  return field;
}

void upchkd(std::string_view glodir, std::int32_t& status) {
  status = 0;
  std::int32_t last = 0;
  const auto limit = static_cast<std::int32_t>(glodir.size());
  while (status == 0) {
    char word[6];
    std::int32_t wlen = 0;
    frame::kknxwd(glodir, last, limit, FixedText{word, 6}, 6, wlen);
    if (wlen == 0) break;
    frame::kkcaps(FixedText{word, 6});
    const std::string_view w = trim_right(std::string_view(word, 6));
    // The whole word has to match, whereas uppfix looks at the first four characters of a key. The
    // first bad word or directory ends the loop.
    if (w == "SYST" || w == "OPER" || w == "MODS" || w == "GRID" || w == "REOR") {
      std::string path = uppfix_path(w, "ZZ");
      // Without its closing "/" and the dummy name: "./" becomes ".".
      path.resize(path.size() >= 3 ? path.size() - 3 : 0);
      std::int32_t ic = 0;
      upexis(0, path.empty() ? " " : path, ic);
      if (ic != 0) status = 4;
    } else {
      status = 2;
    }
  }
  if (status > 0) error_line("(' upchkd      ** ERROR =',I3,', bad global dirs')", {status});
}

void usrnew(std::string_view usern, FixedText pathn, std::int32_t& istat) {
  istat = 0;
  // The user name becomes part of a path and of the environment: refuse
  // anything that could leave the root of the file sets, before changing anything.
  const std::string user(name_part(usern));
  if (!valid_user_name(user)) {
    istat = 1;
    return;
  }
  std::string root;
  frame::get_apps_defaults("kud_files", root);
  root = root.substr(0, 100);
  root.resize(trimmed_length(root));
  if (!root.empty() && root.back() == '/') root.pop_back();
  const std::string dir = root + "/" + user + "/fs5files";
  // NAME=VALUE must fit in 99 characters; a cut value would name another file set.
  if (dir.size() + 13 > 99 || user.size() + 10 > 99) {
    istat = 1;
    return;
  }
  if (!platform::set_environment("kud_fs5files", dir) || !platform::set_environment("kud_level", user)) {
    istat = 1;
    return;
  }
  std::string now;
  frame::get_apps_defaults("kud_fs5files", now);
  pathn.assign(now);
  std::array<char, kNameLength> scratch{};
  std::int32_t n = 0;
  // The cache still holds the previous user's directory, since changing the environment does not
  // touch it. OPNW reloads that entry before the lookup below; the scratch field and n only
  // receive the blank result.
  uppfix("OPNW", "kud_fs5files", FixedText{scratch.data(), scratch.size()}, n);

  std::array<char, kNameLength> name{};
  std::int32_t newun = 0, rcln = 0, bksz = 0, ic = 0;
  upfncu("NORM", " ", uunits_.KUPARM, FixedText{name.data(), name.size()}, newun, rcln, bksz, ic);
  // Any nonzero code stops the switch here, including -2, a file found without a record length.
  // The environment and the cached directory already belong to the new user and stay so.
  if (ic != 0) {
    uio::write(uio_.LP, "('0**ERROR** CANNOT OBTAIN FILE NAME FOR ','FILE ',A,'.')", {"USERPARM"}, uio::kAll);
    istat = 1;
    return;
  }
  upexis(0, std::string_view(name.data(), name.size()), ic);
  if (ic == -1) {
    uio::write(uio_.LP, "('0**ERROR** ',A,' FILE DOES NOT EXIST FOR USER ',A,'.')", {"USERPARM", user}, uio::kAll);
    istat = 1;
  }
}

}  // namespace volmar::files

// ---- exported routines ------------------------------------------------------------

namespace vf = volmar::files;

extern "C" {

// The lengths at the end are the hidden arguments a Fortran caller passes by value for its
// character variables, in the order of those variables.
void uppfix_(const char* key, const char* inname, char* otname, int32_t* nofc, size_t key_len, size_t inname_len,
             size_t otname_len) {
  vf::uppfix({key, key_len}, {inname, inname_len}, {otname, otname_len}, *nofc);
}

void uppfx1_(char* nmdir, int32_t* lndir, size_t nmdir_len) { vf::uppfx1({nmdir, nmdir_len}, *lndir); }

void uppfx2_(const char* str1, const int32_t* lnstr1, const char* str2, const int32_t* lnstr2, char* str3,
             int32_t* lnstr3, size_t str1_len, size_t str2_len, size_t str3_len) {
  // A length beyond the declared variable is cut to it: 200 for an 80-character STR1 becomes 80. A
  // negative one passes through and uppfx2 raises it to 0.
  const int32_t n1 = std::min(*lnstr1, static_cast<int32_t>(str1_len));
  const int32_t n2 = std::min(*lnstr2, static_cast<int32_t>(str2_len));
  vf::uppfx2({str1, str1_len}, n1, {str2, str2_len}, n2, {str3, str3_len}, *lnstr3);
}

void upchkd_(const char* glodir, int32_t* status, size_t glodir_len) { vf::upchkd({glodir, glodir_len}, *status); }

void usrnew_(const char* usern, char* pathn, int32_t* istat, size_t usern_len, size_t pathn_len) {
  vf::usrnew({usern, usern_len}, {pathn, pathn_len}, *istat);
}

}  // extern "C"
