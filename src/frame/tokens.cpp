// Configuration tokens: environment first, then four layered token files.
#include "frame/tokens.hpp"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/uio.hpp"
#include "volmar/tokens.h"

namespace volmar::frame {
namespace {

constexpr std::size_t kMaxName = 128;     // a requested name has 1 to 128 characters
constexpr std::size_t kMaxWork = 600;     // a value being built
constexpr std::size_t kPiece = 520;       // a file line is read in pieces of this many characters
constexpr int kSearchCutoff = 41;         // a search beyond this one finds nothing
constexpr int kSearchLimit = 40;          // a reply needs at most this many searches
constexpr std::size_t kNumberText = 24;   // the typed readers keep this many characters

// The token files, in the order they are searched.
constexpr const char* kFileVariables[4] = {"APPS_DEFAULTS_USER", "APPS_DEFAULTS_PROG", "APPS_DEFAULTS_SITE",
                                           "APPS_DEFAULTS"};

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_print(char c) { return c >= 0x20 && c <= 0x7e; }

// The state of one request: lives from the start of a lookup to its end.
struct Request {
  int searches = 0;       // searches of the token files, those of "$(name)" references included
  bool failed = false;    // a value grew too long: the reply is empty
  std::FILE* files[4] = {};

  ~Request() {
    for (std::FILE*& f : files)
      if (f) std::fclose(f);
  }
};

// The environment variable `name`, when one of exactly that name exists.
const char* environment_value(const std::string& name) {
  // getenv would match a shorter name at an "=" or NUL inside the text.
  if (name.find_first_of(std::string_view("=\0", 2)) != std::string::npos) return nullptr;
  return std::getenv(name.c_str());
}

// Reads one piece of a line: up to and including its line end, at most kPiece
// characters. The rest of a longer line is the next piece. False at end of file.
bool read_piece(std::FILE* f, std::string& piece) {
  piece.clear();
  int c;
  while (piece.size() < kPiece && (c = std::getc(f)) != EOF) {
    piece.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !piece.empty();
}

// What one line says about the token sought.
enum class LineMatch { None, EmptyGoOn, Value };

// Parses one piece as a token-file line; on Value, `value` is the raw value.
LineMatch parse_line(std::string_view line, std::string_view name, std::string& value) {
  std::size_t n = line.size();
  std::size_t i = 0;
  while (i < n && is_space(line[i])) ++i;
  if (i == n || line[i] == '#' || line[i] == ':') return LineMatch::None;
  if (line.find(':') == std::string_view::npos) return LineMatch::None;

  std::size_t start = i;
  while (i < n && is_print(line[i]) && !is_space(line[i]) && line[i] != ':') ++i;
  std::string_view token = line.substr(start, i - start);
  while (i < n && is_space(line[i])) ++i;
  if (i == n || line[i] != ':') return LineMatch::None;
  if (token != name) return LineMatch::None;  // a token longer than any name never matches

  ++i;  // past ":"
  // Nothing after ":" (a last line without a line end): empty, and reading goes on.
  if (i == n) return LineMatch::EmptyGoOn;
  while (i + 1 < n && is_space(line[i])) ++i;  // never past the last character
  if (line[i] == '#') return LineMatch::EmptyGoOn;

  value.clear();
  char quote = line[i];
  if (quote == '"' || quote == '\'') {
    for (++i; i < n && is_print(line[i]); ++i) {
      if (line[i] == quote && line[i - 1] != '\\') break;
      value.push_back(line[i]);
    }
  } else {
    for (; i < n && is_print(line[i]); ++i) {
      if (is_space(line[i]) && (i == 0 || line[i - 1] != '\\')) break;
      value.push_back(line[i]);
    }
  }
  return LineMatch::Value;
}

std::string search(Request& req, std::string_view name, bool* from_environment = nullptr);

// Replaces every "$(name)" of a file value by the named token's value,
// rescanning from the start after each replacement.
void substitute(Request& req, std::string& value) {
  for (;;) {
    std::size_t open = value.find("$(");
    if (open == std::string::npos) return;
    std::size_t close = value.find(')', open + 2);
    if (close == std::string::npos) return;
    std::string_view name = std::string_view(value).substr(open + 2, close - open - 2);
    if (name.empty()) {
      value.erase(open, 3);
      continue;
    }
    std::string sub;
    if (name.size() <= kMaxName) {
      bool from_environment = false;
      sub = search(req, name, &from_environment);
      if (req.failed) return;
      // An environment value is not rescanned for itself, so a reference that
      // resolves to itself there ("$(X)" with X="$(X)") would come back
      // forever: every substitution counts against the search limit.
      if (from_environment) ++req.searches;
    } else {
      ++req.searches;  // a name this long is no token: it stands for nothing
    }
    if (req.searches > kSearchCutoff) return;
    std::size_t after = value.size() - close - 1;
    if (open + sub.size() + after > kMaxWork) {
      req.failed = true;
      return;
    }
    value.replace(open, close - open + 1, sub);
  }
}

// Searches for one name: the environment, then the token files.
std::string search(Request& req, std::string_view name, bool* from_environment) {
  std::string key(name);
  if (const char* env = environment_value(key)) {
    std::string value(env);
    if (value.size() > kMaxWork) {
      req.failed = true;
      return {};
    }
    if (from_environment) *from_environment = true;
    return value;
  }

  if (++req.searches > kSearchCutoff) return {};

  std::string piece, raw;
  for (int k = 0; k < 4; ++k) {
    std::FILE*& f = req.files[k];
    if (f) {
      std::rewind(f);
    } else {
      const char* path = std::getenv(kFileVariables[k]);
      if (!path || !*path) continue;
      f = std::fopen(path, "re");
      if (!f) continue;
    }
    bool found = false;
    std::string value;
    while (read_piece(f, piece)) {
      LineMatch m = parse_line(piece, name, raw);
      if (m == LineMatch::None) continue;
      found = true;
      if (m == LineMatch::EmptyGoOn) {
        value.clear();
        continue;
      }
      value = raw;
      substitute(req, value);
      break;
    }
    // The first file that holds the token ends the search, even with an empty value.
    if (found) return value;
  }
  return {};
}

// A typed reader's value, cut to its text of 24 characters.
bool number_text(std::string_view apps_var, std::string& value) {
  bool found = get_apps_defaults(apps_var, value) == 0;
  if (value.size() > kNumberText) value.resize(kNumberText);
  return found;
}

// A required token without a value: the ERROR line and istat 1. True when required.
bool report_missing(const std::string& var, std::int32_t iapps_req, std::int32_t& istat) {
  if (iapps_req != 1) return false;
  uio::printf_out("ERROR: apps_default %s not specified.\n", var.c_str());
  istat = 1;
  return true;
}

// One ERROR line for every character of `value` outside `allowed`; true when none.
bool check_characters(const char* routine, const std::string& var, const std::string& value,
                      std::string_view allowed) {
  bool ok = true;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (allowed.find(value[i]) != std::string_view::npos) continue;
    ok = false;
    char ch[2] = {value[i], '\0'};
    uio::printf_out("ERROR: in %s - the character '%s' found at position %i of '%s' is invalid for apps_default %s.\n",
                    routine, ch, static_cast<int>(i + 1), value.c_str(), var.c_str());
  }
  return ok;
}

constexpr std::string_view kDigitsMinus = "0123456789-";
constexpr std::string_view kDigitsPointMinus = "0123456789.-";

}  // namespace

int get_apps_defaults(std::string_view name, std::string& value) {
  value.clear();
  if (name.size() >= 1 && name.size() <= kMaxName) {
    Request req;
    std::string work = search(req, name);
    if (!req.failed && req.searches <= kSearchLimit && work.size() < kTokenReplySize) value = std::move(work);
  }
  return value.empty() ? 1 : 0;
}

void get_apps_charval(std::string_view apps_var, std::string_view capps_dflt, std::int32_t iapps_req,
                      std::string& capps_val, std::int32_t iprint, std::int32_t ldebug, std::int32_t& istat) {
  std::string var(apps_var), dflt(capps_dflt);
  if (ldebug > 1) uio::printf_out("enter get_apps_charval apps_var=%s capps_dflt=%s\n", var.c_str(), dflt.c_str());
  istat = 0;
  if (get_apps_defaults(apps_var, capps_val) != 0) {
    report_missing(var, iapps_req, istat);
    capps_val = dflt.substr(0, kTokenReplySize - 1);  // the value holds at most 511 characters
    if (ldebug > 1) uio::printf_out("capps_dflt=%s capps_val=%s\n", dflt.c_str(), capps_val.c_str());
  } else if (iprint == 1) {
    uio::printf_out("NOTE: apps_default %s is %s.\n", var.c_str(), capps_val.c_str());
  }
  if (ldebug > 0) uio::printf_out("in get_apps_charval - %s=%s\n", var.c_str(), capps_val.c_str());
}

void get_apps_intval(std::string_view apps_var, std::int32_t iapps_dflt, std::int32_t iapps_req,
                     std::int32_t& iapps_val, std::int32_t iprint, std::int32_t /*ldebug*/, std::int32_t& istat) {
  std::string var(apps_var);
  istat = 0;
  iapps_val = iapps_dflt;
  std::string value;
  if (!number_text(apps_var, value)) {
    if (!report_missing(var, iapps_req, istat) && iprint == 1)
      uio::printf_out("NOTE: apps_default %s not specified. The default (%i) will be used.\n", var.c_str(),
                      static_cast<int>(iapps_dflt));
    return;
  }

  std::string word;
  if (value == "yes" || value == "YES" || value == "on" || value == "ON") {
    word = value;
    value = "1";
  } else if (value == "no" || value == "NO" || value == "off" || value == "OFF") {
    word = value;
    value = "0";
  }
  if (!check_characters("get_apps_intval", var, value, kDigitsMinus)) return;

  // Read as atoi does (sign and leading digits, "-" alone is 0), but an
  // out-of-range digit run saturates instead of being undefined.
  long n = std::strtol(value.c_str(), nullptr, 10);
  if (n > INT32_MAX) n = INT32_MAX;
  if (n < INT32_MIN) n = INT32_MIN;
  iapps_val = static_cast<std::int32_t>(n);
  if (iprint == 1) {
    if (!word.empty())
      uio::printf_out("NOTE: apps_default %s is %i (specified as '%s').\n", var.c_str(), static_cast<int>(iapps_val),
                      word.c_str());
    else
      uio::printf_out("NOTE: apps_default %s is %i.\n", var.c_str(), static_cast<int>(iapps_val));
  }
}

void get_apps_floatval(std::string_view apps_var, float fapps_dflt, std::int32_t iapps_req, float& fapps_val,
                       std::int32_t iprint, std::int32_t ldebug, std::int32_t& istat) {
  std::string var(apps_var);
  if (ldebug > 1) uio::printf_out("enter get_apps_floatval\n");
  istat = 0;
  fapps_val = fapps_dflt;
  std::string value;
  if (!number_text(apps_var, value)) {
    report_missing(var, iapps_req, istat);
  } else {
    if (ldebug > 1) uio::printf_out("capps_val=%s\n", value.c_str());
    if (check_characters("get_apps_floatval", var, value, kDigitsPointMinus)) {
      // At most 24 digits, points and signs: always within the range of a float.
      fapps_val = static_cast<float>(std::strtod(value.c_str(), nullptr));
      if (ldebug > 1) uio::printf_out("fapps_val=%f\n", static_cast<double>(fapps_val));
      if (iprint == 1) uio::printf_out("NOTE: apps_default %s is %.2f.\n", var.c_str(), static_cast<double>(fapps_val));
    }
  }
  if (ldebug > 0) uio::printf_out("in get_apps_floatval - %s=%f\n", var.c_str(), static_cast<double>(fapps_val));
}

int gad(int argc, char** argv) {
  std::string reply;
  if (argc > 1 && argv[1]) {
    std::string_view name(argv[1]);
    get_apps_defaults(name.substr(0, kMaxName), reply);
  }
  uio::printf_out("%s\n", reply.c_str());
  return 0;
}

}  // namespace volmar::frame

namespace fr = volmar::frame;

namespace {

// Copies `value` into a caller's buffer of `size` characters: as much as fits,
// then a NUL when there is room. Returns the number of characters stored.
int store_reply(const std::string& value, char* reply, std::size_t size) {
  std::size_t n = value.size() < size ? value.size() : size;
  if (n) std::memcpy(reply, value.data(), n);
  if (n < size) reply[n] = '\0';
  return static_cast<int>(n);
}

std::string_view c_text(const char* s) { return s ? std::string_view(s) : std::string_view(); }

}  // namespace

extern "C" int get_apps_defaults(const char* request, int* request_len, char* reply, int* reply_len) {
  std::string value;
  int len = *request_len;
  // Out-of-range lengths are refused before the request text is touched.
  fr::get_apps_defaults(len >= 1 && len <= 128 ? std::string_view(request, static_cast<std::size_t>(len))
                                               : std::string_view(),
                        value);
  *reply_len = store_reply(value, reply, fr::kTokenReplySize);
  return *reply_len > 0 ? 0 : 1;
}

extern "C" int get_apps_defaults_(const char* request, int* request_len, char* reply, int* reply_len,
                                  std::size_t request_size, std::size_t reply_size) {
  std::string value;
  long len = *request_len;
  if (len > static_cast<long>(request_size)) len = static_cast<long>(request_size);
  fr::get_apps_defaults(len >= 1 && len <= 128 ? std::string_view(request, static_cast<std::size_t>(len))
                                               : std::string_view(),
                        value);
  *reply_len = store_reply(value, reply, reply_size);
  return value.empty() ? 1 : 0;
}

extern "C" void get_apps_charval(const char* apps_var, const char* capps_dflt, int iapps_req, char* capps_val,
                                 int iprint, int ldebug, int* istat) {
  std::string value;
  fr::get_apps_charval(c_text(apps_var), c_text(capps_dflt), iapps_req, value, iprint, ldebug, *istat);
  store_reply(value, capps_val, fr::kTokenReplySize);
}

extern "C" void get_apps_intval(const char* apps_var, const int* iapps_dflt, int iapps_req, int* iapps_val,
                                int iprint, int ldebug, int* istat) {
  fr::get_apps_intval(c_text(apps_var), *iapps_dflt, iapps_req, *iapps_val, iprint, ldebug, *istat);
}

extern "C" void get_apps_floatval(const char* apps_var, const float* fapps_dflt, int iapps_req, float* fapps_val,
                                  int iprint, int ldebug, int* istat) {
  fr::get_apps_floatval(c_text(apps_var), *fapps_dflt, iapps_req, *fapps_val, iprint, ldebug, *istat);
}

extern "C" int gad(int argc, char** argv) { return fr::gad(argc, argv); }
