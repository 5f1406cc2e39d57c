// Program start-up and close-out of the batch programs, and the prompt
// routines that ask for their files.
#pragma once

#include <cstdint>
#include <string_view>

namespace volmar::files {

// Start-up of a batch program by UPVRSX.PGMNAM: timer, unit table, locks
// (none to be had: STOP 16), directories, prompted files, fixed files and the
// unit records. A refused start-up ends the process: status 0 when the
// operator quit at a prompt, 16 when a directory or a needed file is missing.
void uprimo();
// Start-up of the record viewer GRAVILON; without a punch unit: STOP 32.
void uprimo_look();
// Close-out by PGMNAM: closes the program's units, releases the locks.
void uprimc();
// Prompts with STMT on UW, reads the answer on UR and opens the existing
// input file it names on AVUN. IUN: AVUN, UTR for the terminal, 0 for quit,
// -1 when the file cannot be opened.
void uprimr(std::string_view stmt, std::string_view fmt, std::int32_t avun, std::int32_t& iun);
// The same for an output file, which replaces a file of that name (never
// one this run has open); UTW for the terminal.
void uprimw(std::string_view stmt, std::string_view fmt, std::int32_t avun, std::int32_t& iun);
// uprimw for the name FILNAM, without a prompt; quit gives -1.
void uprimt(std::string_view filnam, std::string_view fmt, std::int32_t avun, std::int32_t& iun);

}  // namespace volmar::files
