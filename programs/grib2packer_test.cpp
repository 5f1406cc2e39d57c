// Demonstration program of the GRIB2 coder: prints whether the host stores
// the most significant byte first.
#include "platform/uio.hpp"
#include "volmar/grib2.h"

int main(int argc, char** argv) {
  uio::set_command_line(argc, argv);
  grib2packer_test_main();
  uio::flush_all();
  return 0;
}
