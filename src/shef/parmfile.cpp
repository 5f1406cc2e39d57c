// The SHEF parameter file: the section finder and the error limit.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/uio.hpp"
#include "shef/shef.hpp"

namespace volmar::shef {
namespace {

std::string g_record;

std::int32_t g_limit = 500;
bool g_limit_loaded = false;

}  // namespace

std::int32_t shpabg(std::int32_t lunp, std::string_view marker) {
  if (lunp < 0) return 99;
  if (int status = uio::rewind(lunp, uio::kAll); status != uio::kOk) return status;
  for (;;) {
    const int status = uio::read_record_text(lunp, g_record, uio::kAll);
    if (status == uio::kEnd) return -1;
    if (status != uio::kOk) return status;
    const char c1 = g_record.size() > 0 ? g_record[0] : ' ';
    const char c2 = g_record.size() > 1 ? g_record[1] : ' ';
    if (c1 == marker[0] && c2 == marker[1]) return 0;
  }
}

void shmaxe(TableCmd cmd, Scan& s, std::int32_t& nofer) {
  if (cmd == TableCmd::Initialize || !g_limit_loaded) {
    g_limit_loaded = true;
    g_limit = 500;
    // No parameter unit, or no "**" section: the limit stays 500, silently.
    const std::int32_t unit = get_unit(Stream::Parm);
    const std::int32_t found = unit < 0 ? 99 : shpabg(unit, "**");
    if (found > 0 && found != 99) {
      sherr('E', 77, s);
      s.khpos = -1;
      s.khar = ':';
    } else if (found == 0) {
      std::int32_t limit = 0;
      if (uio::read(unit, "(I4)", {limit}, uio::kAll) != uio::kOk) {
        sherr('E', 77, s);
        s.khpos = -1;
        s.khar = ':';
      } else {
        g_limit = limit;
      }
    }
  }
  nofer = g_limit;
}

}  // namespace volmar::shef
