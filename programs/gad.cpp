// gad TOKEN: prints the value of one configuration token.
#include "frame/tokens.hpp"
#include "platform/uio.hpp"

int main(int argc, char** argv) {
  uio::set_command_line(argc, argv);
  return volmar::frame::gad(argc, argv);
}
