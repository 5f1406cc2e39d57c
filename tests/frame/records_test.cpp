// The shared records carry their initial values from process start.
#include <gtest/gtest.h>

#include <string_view>

#include "volmar/records.h"

namespace {
// Copies taken at load, before any test runs and changes the records.
const volmar_uiox uiox0 = uiox_;
const volmar_ucmdbx ucmdbx0 = ucmdbx_;
const volmar_upvrsx upvrsx0 = upvrsx_;
const volmar_upagex upagex0 = upagex_;
const volmar_uoptnx uoptnx0 = uoptnx_;
const volmar_utimrx utimrx0 = utimrx_;
const int mxuerr0 = uerorx_.MXUERR, mpgerr0 = uerorx_.MPGERR[255], maxwrn0 = uerorx_.MAXWRN;
}  // namespace

TEST(Records, InitialValues) {
  EXPECT_EQ(uiox0.LP, 6);
  EXPECT_EQ(uiox0.ICDPUN, 7);
  EXPECT_EQ(uiox0.LSYS, 3);
  EXPECT_EQ(ucmdbx0.ICMPRU, 6);
  EXPECT_EQ(std::string_view(upvrsx0.PGMNAM, 8), "GRAVILON");
  EXPECT_EQ(std::string_view(upvrsx0.PGMSYS, 4), "UTIL");
  EXPECT_EQ(std::string_view(upagex0.PUSRID, 8), "        ");
  EXPECT_EQ(upagex0.NPSMLN[98], 80);
  EXPECT_EQ(mxuerr0, 256);
  EXPECT_EQ(mpgerr0, 1000);
  EXPECT_EQ(maxwrn0, 500);
  EXPECT_EQ(uoptnx0.NOVPRT, 2);
  EXPECT_EQ(utimrx0.ITMPRT, 1);
  EXPECT_EQ(messg_.EVT_GUI, 81920);
  EXPECT_EQ(messg_.DQ_BAD, 6144);
}
