// lorvat [option] [input [output [error]]]: decodes SHEF messages.
#include "platform/uio.hpp"
#include "shef/shef.hpp"

int main(int argc, char** argv) {
  uio::set_command_line(argc, argv);
  return volmar::shef::lorvat();
}
