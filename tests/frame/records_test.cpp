// The shared records carry their initial values from process start.
#include <gtest/gtest.h>

#include <string_view>

#include "volmar/records.h"

TEST(Records, InitialValues) {
  EXPECT_EQ(uiox_.LP, 6);
  EXPECT_EQ(uiox_.ICDPUN, 7);
  EXPECT_EQ(uiox_.LSYS, 3);
  EXPECT_EQ(ucmdbx_.ICMPRU, 6);
  EXPECT_EQ(std::string_view(upvrsx_.PGMNAM, 8), "GRAVILON");
  EXPECT_EQ(std::string_view(upvrsx_.PGMSYS, 4), "UTIL");
  EXPECT_EQ(std::string_view(upagex_.PUSRID, 8), "        ");
  EXPECT_EQ(upagex_.NPSMLN[98], 80);
  EXPECT_EQ(uerorx_.MXUERR, 256);
  EXPECT_EQ(uerorx_.MPGERR[255], 1000);
  EXPECT_EQ(uerorx_.MAXWRN, 500);
  EXPECT_EQ(uoptnx_.NOVPRT, 2);
  EXPECT_EQ(utimrx_.ITMPRT, 1);
  EXPECT_EQ(messg_.EVT_GUI, 81920);
  EXPECT_EQ(messg_.DQ_BAD, 6144);
}
