// gravilon: the interactive record viewer and patcher of the forecast database
// files. Start-up asks for the input, output and punch files; the viewer then
// asks for a database file and works on its records until told to end.
#include <string_view>

#include "files/startup.hpp"
#include "frame/identity.hpp"
#include "platform/uio.hpp"
#include "shared/viewer.hpp"
#include "volmar/records.h"

int main(int argc, char** argv) {
  uio::set_command_line(argc, argv);
  // The version and date the library carries, under the program's own name.
  volmar::frame::set_upvrsx(std::string_view(upvrsx_.PGMVRN, sizeof upvrsx_.PGMVRN),
                            std::string_view(upvrsx_.PGMVRD, sizeof upvrsx_.PGMVRD), "GRAVILON", 0, "GNU", "UTIL");
  volmar::files::uprimo_look();
  volmar::shared::gravilon();
}
