// The GRIB2 record reader's section walk.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "volmar/grib2_reader.h"
#include "volmar/grib_text.h"

namespace {

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Octets 9-10 of section 3 lie at the end of the point count (octets 7-10); octets 10-11
// of section 5 hold the template: the shortest lengths the walk reads from.
int32_t min_length(int sect) { return sect == 3 ? 10 : sect == 5 ? 11 : 5; }

// Measures section `sect`, which starts at *curTot and whose number was checked:
// its length must be one the walk can read from and end inside the message.
int measure(const unsigned char* c, int32_t gribLen, int32_t ns[8], int sect, int32_t* curTot, int32_t* nd2x3,
            int16_t* table50) {
  std::int64_t len = be32(c + *curTot);
  if (len < min_length(sect)) {
    errSprintf("ERROR: Section %d length %ld is too short\n", sect, static_cast<int32_t>(std::min<std::int64_t>(len, 0x7fffffff)));
    return -2;
  }
  if (*curTot + len > gribLen) {
    errSprintf("ERROR: Ran out of data in Section %d\n", sect);
    return -1;
  }
  const unsigned char* s = c + *curTot - 1;  // s[n] is octet n of the section
  if (sect == 3) *nd2x3 = std::max<int32_t>(*nd2x3, static_cast<int32_t>(std::min<std::uint32_t>(be32(s + 7), 0x7fffffff)));
  if (sect == 5) *table50 = static_cast<int16_t>((s[10] << 8) | s[11]);
  ns[sect] = std::max<int32_t>(ns[sect], static_cast<int32_t>(len));
  *curTot += static_cast<int32_t>(len);
  return 0;
}

// Checks that section `sect` follows at *curTot; `lost` is the text when fewer than 5 octets remain.
int expect(const unsigned char* c, int32_t gribLen, int sect, int32_t curTot, const char* lost) {
  if (static_cast<std::int64_t>(curTot) + 5 > gribLen) {
    errSprintf(lost);
    return -1;
  }
  if (c[curTot + 4] != sect) {
    errSprintf("ERROR: Section %d labeled as %d\n", sect, static_cast<int>(c[curTot + 4]));
    return -2;
  }
  return 0;
}

}  // namespace

extern "C" int FindSectLen2to7(const unsigned char* c, int32_t gribLen, int32_t ns[8], int sectNum, int32_t* curTot,
                               int32_t* nd2x3, int16_t* table50) {
  int rc;
  if (sectNum == 2 || sectNum == 3) {
    if (static_cast<std::int64_t>(*curTot) + 5 > gribLen) {
      errSprintf("ERROR: Ran out of data in Section 2 or 3\n");
      return -1;
    }
    const char* lost3 = "ERROR: Ran out of data in Section 2 or 3\n";
    if (c[*curTot + 4] == 2) {
      if ((rc = measure(c, gribLen, ns, 2, curTot, nd2x3, table50)) != 0) return rc;
      lost3 = "ERROR: Ran out of data in Section 3\n";
    }
    if ((rc = expect(c, gribLen, 3, *curTot, lost3)) != 0) return rc;
    if ((rc = measure(c, gribLen, ns, 3, curTot, nd2x3, table50)) != 0) return rc;
  }
  static const char* const kLost[] = {"ERROR: Ran out of data in Section 4\n", "ERROR: Ran out of data in Section 5\n",
                                      "ERROR: Ran out of data in Section 6\n", "ERROR: Ran out of data in Section 7\n"};
  for (int sect = 4; sect <= 7; ++sect) {
    if ((rc = expect(c, gribLen, sect, *curTot, kLost[sect - 4])) != 0) return rc;
    if ((rc = measure(c, gribLen, ns, sect, curTot, nd2x3, table50)) != 0) return rc;
  }
  return 0;
}

extern "C" int FindSectLen(const unsigned char* c, int32_t gribLen, int32_t ns[8], int32_t* nd2x3, int16_t* table50) {
  ns[0] = 16;
  for (int i = 1; i < 8; ++i) ns[i] = -1;
  *nd2x3 = -1;
  if (gribLen < 21) {
    errSprintf("ERROR: Ran out of data in Section 1\n");
    return -1;
  }
  if (c[20] != 1) {
    errSprintf("ERROR: Section 1 labeled as %d\n", static_cast<int>(c[20]));
    return -2;
  }
  int32_t curTot = 16;
  int rc = measure(c, gribLen, ns, 1, &curTot, nd2x3, table50);
  if (rc != 0) return rc;
  int sectNum = 2;
  for (;;) {
    if ((rc = FindSectLen2to7(c, gribLen, ns, sectNum, &curTot, nd2x3, table50)) != 0) return rc;
    if (static_cast<std::int64_t>(curTot) + 4 <= gribLen && std::memcmp(c + curTot, "7777", 4) == 0) return 0;
    int next = static_cast<std::int64_t>(curTot) + 5 <= gribLen ? c[curTot + 4] : 0;
    if (next < 2 || next > 7) {
      errSprintf("ERROR (FindSectLen): Couldn't find the end of the message\n");
      errSprintf("and it doesn't appear to repeat sections.\n");
      errSprintf("so it is probably an ASCII / binary bug\n");
      errSprintf("Max Sect Lengths: %ld %ld %ld %ld %ld %ld %ld %ld\n", ns[0], ns[1], ns[2], ns[3], ns[4], ns[5],
                 ns[6], ns[7]);
      return -2;
    }
    sectNum = std::min(next, 4);
  }
}
