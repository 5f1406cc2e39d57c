// The page layer: counts the lines printed on each print unit 1..99, breaks
// pages, and prints page headers in the style of the program's system code.
#include "frame/pages.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "frame/clocks.hpp"
#include "frame/words.hpp"
#include "platform/uio.hpp"
#include "volmar/fixed_text.hpp"
#include "volmar/pages.h"
#include "volmar/records.h"

namespace volmar::frame {
namespace {

// Index 0..98 of unit |nunit| in UPAGEX, or -1 when the record has no entry.
int slot(std::int32_t nunit) {
  std::int64_t u = nunit < 0 ? -static_cast<std::int64_t>(nunit) : nunit;
  return (u >= 1 && u <= 99) ? static_cast<int>(u - 1) : -1;
}

// Counts wrap as 32-bit integers do instead of overflowing.
void add(std::int32_t& counter, std::int64_t n) { counter = static_cast<std::int32_t>(counter + n); }

std::string_view text(const char* field, std::size_t n) { return {field, n}; }

enum class Style { Long, Short };

struct HeaderStyle {
  Style style;
  std::string_view word;  // long style: system word; short style: prefix code
};

HeaderStyle header_style(std::string_view pgmsys) {
  if (pgmsys == "CALB") return {Style::Long, "CALIBRATION"};
  if (pgmsys == "VADI" || pgmsys == "VTQ5") return {Style::Long, "FORECAST"};
  if (pgmsys == "????" || pgmsys == "UTIL") return {Style::Short, ""};
  if (pgmsys == "VRAX") return {Style::Short, "VRAX"};
  return {Style::Long, "????????????"};
}

// Next page number of a numbered header. A unit that printed unnumbered pages
// (-1) starts again at page 1: adding 1 would print page 0 and leave the unit
// looking as if it had no page yet, so the next uline would print a second header.
void next_page(std::int32_t& npspag) {
  if (npspag < 0)
    npspag = 1;
  else
    add(npspag, 1);
}

void long_header(int u, std::int32_t unit, std::string_view word) {
  std::array<char, 28> when{};
  datim2(FixedText{when.data(), when.size()});
  const std::string_view date(when.data() + 1, 23);  // characters 2..24: no leading blank, no hundredths
  const std::string_view sys = word.substr(0, static_cast<std::size_t>(
                                                  ulenth(word, static_cast<std::int32_t>(word.size()))));
  const std::string_view nam = text(upvrsx_.PGMNAM, 8), vrn = text(upvrsx_.PGMVRN, 10),
                         vrd = text(upvrsx_.PGMVRD, 8), usr = text(upagex_.PUSRID, 8);
  const bool numbered = upagex_.IPSPAG[u] != 0;
  if (numbered)
    next_page(upagex_.NPSPAG[u]);
  else
    upagex_.NPSPAG[u] = -1;
  const std::int32_t page = upagex_.NPSPAG[u];
  const bool user = trimmed_length(usr) != 0;
  if (user && numbered)
    uio::write(unit,
               "('1VOLMAR ',A,' SYSTEM - PROGRAM ',A,1X, '(VERSION: ',A,' - ',A,')', T79,'USER=',A, T94,'DATE=',A, "
               "T125,'PAGE=',I4)",
               {sys, nam, vrn, vrd, usr, date, page});
  else if (user)
    uio::write(unit,
               "('1VOLMAR ',A,' SYSTEM - PROGRAM ',A,1X, '(VERSION: ',A,' - ',A,')', T79,'USER=',A, T94,'DATE=',A)",
               {sys, nam, vrn, vrd, usr, date});
  else if (numbered)
    uio::write(unit,
               "('1VOLMAR ',A,' SYSTEM - PROGRAM ',A,1X, '(VERSION: ',A,' - ',A,')', T93,'DATE=',A, "
               "T125,'PAGE=',I4)",
               {sys, nam, vrn, vrd, date, page});
  else
    uio::write(unit, "('1VOLMAR ',A,' SYSTEM - PROGRAM ',A,1X, '(VERSION: ',A,' - ',A,')', T93,'DATE=',A)",
               {sys, nam, vrn, vrd, date});
  uio::write(unit, "('0')");
  upagex_.NPSNLN[u] = 3;
  add(upagex_.NPSNLT[u], 3);
}

void short_header(int u, std::int32_t unit, std::string_view code) {
  std::array<char, 2> mm{}, dd{};
  std::array<char, 4> yyyy{}, hhmm{};
  udatc1(FixedText{mm.data(), 2}, FixedText{dd.data(), 2}, FixedText{yyyy.data(), 4}, FixedText{hhmm.data(), 4});
  // A blank, then the code when there is one; printed with one blank after it.
  std::array<char, 20> prefix{};
  FixedText pre{prefix.data(), prefix.size()};
  pre.fill();
  pre.sub(2, 4).assign(code);
  const std::size_t n = pre.trimmed_length();
  const std::string_view pfx(prefix.data(), n == 0 ? 1 : n + 1);
  const std::string_view nam = text(upvrsx_.PGMNAM, 8), vrn = text(upvrsx_.PGMVRN, 10),
                         vrd = text(upvrsx_.PGMVRD, 8), usr = text(upagex_.PUSRID, 8);
  const std::string_view m(mm.data(), 2), d(dd.data(), 2), y(yyyy.data(), 4), t(hhmm.data(), 4);
  const bool user = trimmed_length(usr) != 0;
  if (upagex_.IPSPAG[u] == 0) {
    upagex_.NPSPAG[u] = -1;
    if (user)
      uio::write(unit,
                 "('1*',A,'PROGRAM ',A,' (VERSION: ',A,' - ',A,') *', 10X,'DATE=',A,'/',A,'/',A,'.',A, "
                 "10X,'USER=',A)",
                 {pfx, nam, vrn, vrd, m, d, y, t, usr});
    else
      uio::write(unit, "('1*',A,'PROGRAM ',A,' (VERSION: ',A,' - ',A,') *', 10X,'DATE=',A,'/',A,'/',A,'.',A)",
                 {pfx, nam, vrn, vrd, m, d, y, t});
    upagex_.NPSNLN[u] = 1;
    add(upagex_.NPSNLT[u], 1);
    return;
  }
  next_page(upagex_.NPSPAG[u]);
  const std::int32_t page = upagex_.NPSPAG[u];
  if (user)
    uio::write(unit,
               "('1*',A,'PROGRAM ',A,' (VERSION: ',A,' - ',A,') *', 10X,'DATE=',A,'/',A,'/',A,'.',A, "
               "10X,'USER=',A, T125,'PAGE=',I4)",
               {pfx, nam, vrn, vrd, m, d, y, t, usr, page});
  else
    uio::write(unit,
               "('1*',A,'PROGRAM ',A,' (VERSION: ',A,' - ',A,') *', 10X,'DATE=',A,'/',A,'/',A,'.',A, "
               "T125,'PAGE=',I4)",
               {pfx, nam, vrn, vrd, m, d, y, t, page});
  upagex_.NPSNLN[u] = 1;
  add(upagex_.NPSNLT[u], 1);
  uio::write(unit, "('0')");
  add(upagex_.NPSNLN[u], 2);
  add(upagex_.NPSNLT[u], 2);
}

}  // namespace

void count_trace_line(std::int32_t unit) {
  const int s = slot(unit);
  if (s >= 0) add(upagex_.NPSNLN[s], 1);
}

void uline(std::int32_t nunit, std::int32_t lines) {
  const int u = slot(nunit);
  if (u < 0) return;
  const std::int32_t iunit = u + 1;
  if (ucmdbx_.ICMDBG > 2)
    uio::write(ucmdbx_.ICMPRU, "(' IN ULINE - IUNIT=',I2,3X,'NPSPAG(IUNIT)=',I2)", {iunit, upagex_.NPSPAG[u]});
  // The first line counted on a unit opens its first page.
  if (upagex_.NPSPAG[u] == 0) upage(nunit);
  if (upagex_.IPSLIN[u] == 0) return;
  if (ucmdbx_.ICMDBG > 2)
    uio::write(ucmdbx_.ICMPRU,
               "(' IN ULINE - IUNIT=',I2,3X,'NPSNLN(IUNIT)=',I2,3X, 'LINES=',I2,3X,'NPSMLN(IUNIT)=',I2)",
               {iunit, upagex_.NPSNLN[u], lines, upagex_.NPSMLN[u]});
  // A block is never split: after a break it is counted whole on the new page.
  if (upagex_.NPSMLN[u] > 0 && std::int64_t{upagex_.NPSNLN[u]} + lines > upagex_.NPSMLN[u]) upage(nunit);
  add(upagex_.NPSNLN[u], lines);
  add(upagex_.NPSNLT[u], lines);
  upagex_.IPSNWP[u] = 0;
}

void uline2(std::int32_t nunit, std::int32_t lines) {
  const int u = slot(nunit);
  if (u < 0 || upagex_.IPSLIN[u] == 0) return;
  add(upagex_.NPSNLN[u], lines);
  add(upagex_.NPSNLT[u], lines);
}

void ulinel(std::int32_t npunit, std::int32_t lines, std::int32_t& iretrn) {
  const int u = slot(npunit);
  iretrn = 0;
  if (u < 0) return;
  const std::int32_t ipunit = u + 1;
  if (ucmdbx_.ICMTRC > 0) {
    uline(ucmdbx_.ICMPRU, 1);
    uio::write_list(ucmdbx_.ICMPRU, {"ENTER ULINEL -", " NPUNIT=", npunit, " LINES=", lines});
  }
  if (ucmdbx_.ICMDBG > 0) {
    uline(ucmdbx_.ICMPRU, 1);
    uio::write_list(ucmdbx_.ICMPRU, {"IPUNIT=", ipunit, " IPSPAG(IPUNIT)=", upagex_.IPSPAG[u], " IPSLIN(IPUNIT)=",
                                     upagex_.IPSLIN[u], " NPSNLN(IPUNIT)=", upagex_.NPSNLN[u],
                                     " NPSMLN(IPUNIT)=", upagex_.NPSMLN[u]});
  }
  // Made whatever the sign of the page length and the counting switch say.
  iretrn = std::int64_t{upagex_.NPSNLN[u]} + lines > upagex_.NPSMLN[u] ? 1 : 0;
  if (ucmdbx_.ICMTRC > 0) {
    uline(ucmdbx_.ICMPRU, 1);
    uio::write_list(ucmdbx_.ICMPRU, {"EXIT ULINEL -", " IRETRN=", iretrn});
  }
}

void upage(std::int32_t nunit) {
  if (ucmdbx_.ICMTRC > 0) {
    count_trace_line(ucmdbx_.ICMPRU);
    uio::write(ucmdbx_.ICMPRU, "(' *** ENTER UPAGE - NUNIT=',I2)", {nunit});
  }
  // The first page of the run, on whatever unit, starts the run timers.
  if (utimrx_.ITMFIL <= 0) {
    ucputm(-1, utimrx_.ITMELA, utimrx_.ITMTOT);
    std::int32_t ierr = 0;
    uclktm(utimrx_.ISTDAY, utimrx_.ISTHMS, ierr);
    utimrx_.ITMFIL = 1;
    if (ucmdbx_.ICMDBG > 0) {
      count_trace_line(ucmdbx_.ICMPRU);
      uio::write(ucmdbx_.ICMPRU, "(' *** IN UPAGE - ISTDAY=',I4,3X,'ISTHMS=',I8)",
                 {utimrx_.ISTDAY, utimrx_.ISTHMS});
    }
  }
  if (nunit != 0) upage2(nunit);
}

void upage2(std::int32_t nunit) {
  const int u = slot(nunit);
  if (u < 0) return;
  const std::int32_t iunit = u + 1;
  if (ucmdbx_.ICMTRC > 0) {
    count_trace_line(ucmdbx_.ICMPRU);
    uio::write(ucmdbx_.ICMPRU, "(' ENTER UPAGE2 - ', 'NUNIT=',I2,3X, 'IPSPAG(IUNIT)=',I2,3X, 'PUSRID=',A)",
               {nunit, upagex_.IPSPAG[u], text(upagex_.PUSRID, 8)});
  }
  // No header with the switch at -1, nor on the punch unit unless it is also the print unit.
  const bool header = upagex_.IPSPAG[u] != -1 && !(iunit == uiox_.ICDPUN && uiox_.ICDPUN != uiox_.LP);
  if (header) {
    const HeaderStyle hs = header_style(text(upvrsx_.PGMSYS, 4));
    if (hs.style == Style::Long)
      long_header(u, iunit, hs.word);
    else
      short_header(u, iunit, hs.word);
    upagex_.IPSNWP[u] = 1;
  }
  if (ucmdbx_.ICMTRC > 0) {
    count_trace_line(ucmdbx_.ICMPRU);
    uio::write(ucmdbx_.ICMPRU,
               "(' EXIT UPAGE2 - ', 'IUNIT=',I2,3X, 'NPSPAG(IUNIT)=',I4,3X, 'NPSNLN(IUNIT)=',I4)",
               {iunit, upagex_.NPSPAG[u], upagex_.NPSNLN[u]});
  }
}

}  // namespace volmar::frame

using namespace volmar::frame;

extern "C" {
void uline_(const std::int32_t* nunit, const std::int32_t* lines) { uline(*nunit, *lines); }
void uline2_(const std::int32_t* nunit, const std::int32_t* lines) { uline2(*nunit, *lines); }
void ulinel_(const std::int32_t* npunit, const std::int32_t* lines, std::int32_t* iretrn) {
  ulinel(*npunit, *lines, *iretrn);
}
void upage_(const std::int32_t* nunit) { upage(*nunit); }
void upage2_(const std::int32_t* nunit) { upage2(*nunit); }
}
