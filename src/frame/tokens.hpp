// Configuration tokens: a token is looked up as an environment variable of its
// name, then in the layered token files named by APPS_DEFAULTS_USER,
// APPS_DEFAULTS_PROG, APPS_DEFAULTS_SITE and APPS_DEFAULTS; file values may refer
// to other tokens with "$(name)". Typed readers add a default, a "required"
// check and NOTE/ERROR lines on standard output; gad prints one token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace volmar::frame {

// A reply holds at most 511 characters and a NUL.
inline constexpr std::size_t kTokenReplySize = 512;

// One lookup of the token `name` (1 to 128 characters, used exactly as given).
// `value` receives the value (at most 511 characters) or is emptied. Returns 0
// when a non-empty value was found, 1 otherwise (bad name length, token absent,
// empty value, a limit exceeded).
int get_apps_defaults(std::string_view name, std::string& value);

// Text token with a default: not found, `capps_val` is the default (cut to 511
// characters), with an ERROR line and istat 1 when iapps_req is 1. iprint 1
// prints a NOTE with the value found; ldebug > 0 and > 1 print debug lines.
void get_apps_charval(std::string_view apps_var, std::string_view capps_dflt, std::int32_t iapps_req,
                      std::string& capps_val, std::int32_t iprint, std::int32_t ldebug, std::int32_t& istat);

// Integer token (digits and "-", or the words yes/YES/on/ON and no/NO/off/OFF).
// An invalid character prints an ERROR line per character and keeps the
// default with istat 0. ldebug has no effect.
void get_apps_intval(std::string_view apps_var, std::int32_t iapps_dflt, std::int32_t iapps_req,
                     std::int32_t& iapps_val, std::int32_t iprint, std::int32_t ldebug, std::int32_t& istat);

// Real token (digits, "." and "-"); as get_apps_intval otherwise, with debug
// lines for ldebug > 0 and > 1.
void get_apps_floatval(std::string_view apps_var, float fapps_dflt, std::int32_t iapps_req, float& fapps_val,
                       std::int32_t iprint, std::int32_t ldebug, std::int32_t& istat);

// The token printer: prints the value of the token named by argv[1] (at most
// its first 128 characters) and a line end; an empty line without an argument
// or value. Returns 0.
int gad(int argc, char** argv);

}  // namespace volmar::frame
