// The converter program of XMRG files.
#pragma once

namespace volmar::gridded {

// cvt_griddb <file name>: rewrites an XMRG file of the other byte order into
// this machine's order as <file name>.out. Ends the process.
[[noreturn]] void cvt_griddb();

}  // namespace volmar::gridded
