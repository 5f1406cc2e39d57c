// The message dialog of interactive client programs. Motif and the X Toolkit
// come from the host process at run time; nothing links them.
#pragma once

namespace volmar::platform {

// True when the host process has the Motif and Xt functions the dialog needs.
bool motif_available();

// Shows `msg` in the process's one message dialog (OK only, title " "),
// created under `parent` on the first call and reused after; popped up
// without a grab, returns at once. Does nothing when Motif is absent.
void show_message_dialog(void* parent, const char* msg);

}  // namespace volmar::platform
