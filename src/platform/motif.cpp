// The message dialog through Motif and the X Toolkit, looked up at run time in
// the host process (dlsym of the already loaded libraries), so that batch
// programs need no X libraries.
#include "platform/motif.hpp"

#include <dlfcn.h>

namespace volmar::platform {
namespace {

// The few toolkit types the dialog needs, as the toolkit defines them.
using Widget = void*;
using XmString = void*;
using XtArgVal = long;
struct Arg {
  const char* name;
  XtArgVal value;
};
constexpr unsigned char kCancelButton = 2;  // XmDIALOG_CANCEL_BUTTON
constexpr unsigned char kHelpButton = 7;    // XmDIALOG_HELP_BUTTON
constexpr int kGrabNone = 0;                // XtGrabNone
constexpr XtArgVal kTrue = 1;
constexpr XtArgVal kUnmap = 1;              // XmUNMAP
const char* const kDefaultTag = "FONTLIST_DEFAULT_TAG_STRING";  // XmFONTLIST_DEFAULT_TAG

struct Toolkit {
  Widget (*XmCreateMessageDialog)(Widget, const char*, Arg*, unsigned);
  Widget (*XmMessageBoxGetChild)(Widget, unsigned char);
  XmString (*XmStringCreateLtoR)(const char*, const char*);
  void (*XtManageChild)(Widget);
  void (*XtUnmanageChild)(Widget);
  Widget (*XtParent)(Widget);
  void (*XtPopup)(Widget, int);
  void (*XtSetValues)(Widget, Arg*, unsigned);
  void (*XmStringFree)(XmString);  // optional
  bool ok = false;
};

template <class F>
bool resolve(F& fn, const char* name) {
  fn = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  return fn != nullptr;
}

// Looked up until found: a host may load Motif after its first report.
const Toolkit& toolkit() {
  static Toolkit t{};
  if (!t.ok) {
    t.ok = resolve(t.XmCreateMessageDialog, "XmCreateMessageDialog") &&
           resolve(t.XmMessageBoxGetChild, "XmMessageBoxGetChild") &&
           resolve(t.XmStringCreateLtoR, "XmStringCreateLtoR") && resolve(t.XtManageChild, "XtManageChild") &&
           resolve(t.XtUnmanageChild, "XtUnmanageChild") && resolve(t.XtParent, "XtParent") &&
           resolve(t.XtPopup, "XtPopup") && resolve(t.XtSetValues, "XtSetValues");
    resolve(t.XmStringFree, "XmStringFree");
  }
  return t;
}

// The process's one dialog.
Widget msgBox = nullptr;

}  // namespace

bool motif_available() { return toolkit().ok; }

void show_message_dialog(void* parent, const char* msg) {
  const Toolkit& tk = toolkit();
  if (!tk.ok || !msg) return;
  if (!msgBox) {
    if (!parent) return;
    // A one-blank title; OK dismisses the dialog and closing its window hides
    // it, so the one dialog can be shown again.
    Arg args[] = {{"title", reinterpret_cast<XtArgVal>(" ")},
                  {"autoUnmanage", kTrue},
                  {"deleteResponse", kUnmap}};
    msgBox = tk.XmCreateMessageDialog(parent, "msgBox", args, 3);
    if (!msgBox) return;
    tk.XtUnmanageChild(tk.XmMessageBoxGetChild(msgBox, kHelpButton));
    tk.XtUnmanageChild(tk.XmMessageBoxGetChild(msgBox, kCancelButton));
  }
  XmString text = tk.XmStringCreateLtoR(msg, kDefaultTag);
  Arg args[] = {{"messageString", reinterpret_cast<XtArgVal>(text)}};
  tk.XtSetValues(msgBox, args, 1);
  if (tk.XmStringFree) tk.XmStringFree(text);  // the dialog keeps its own copy
  tk.XtManageChild(msgBox);
  tk.XtPopup(tk.XtParent(msgBox), kGrabNone);
}

}  // namespace volmar::platform
