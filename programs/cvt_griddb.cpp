// cvt_griddb <file name>: an XMRG file of the other byte order in this machine's order.
#include "gridded/xmrg.hpp"
#include "platform/uio.hpp"

int main(int argc, char** argv) {
  uio::set_command_line(argc, argv);
  volmar::gridded::cvt_griddb();
}
