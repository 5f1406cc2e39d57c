// create_bas_bound [cards | ascii | text binary]: the basin-boundary files of the office.
#include "platform/uio.hpp"
#include "volmar/basins.h"

int main(int argc, char** argv) {
  uio::set_command_line(argc, argv);
  int status = create_bas_bound_main(argc, argv);
  uio::quit(status);
}
