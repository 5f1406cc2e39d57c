// Configuration tokens: lookups against token files written in a temporary
// directory, with exactly the environment variables each case needs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/tokens.hpp"
#include "platform/uio.hpp"
#include "support/env.hpp"
#include "support/temp_dir.hpp"
#include "volmar/tokens.h"

namespace fs = std::filesystem;
using volmar::frame::get_apps_charval;
using volmar::frame::get_apps_floatval;
using volmar::frame::get_apps_intval;

namespace {

// Search order of the token files: index 0 is asked first, index 3 last. The layer test numbers
// its values by this index, so reordering the entries changes what it proves.
const char* const kLayers[4] = {"APPS_DEFAULTS_USER", "APPS_DEFAULTS_PROG", "APPS_DEFAULTS_SITE", "APPS_DEFAULTS"};

// Each test gets a fixture of its own, so token files and variables are set up afresh. A test
// writes files with layer(), adjusts variables through env_, then reads the result with look() or
// expect_reply().
class Tokens : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running without a directory. The four layer
  // variables are cleared because values inherited from the calling shell would otherwise add
  // token files to the search.
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    for (const char* v : kLayers) unset(v);
  }
  void set(const std::string& name, const std::string& value) { env_.set(name, value); }
  void unset(const std::string& name) { env_.unset(name); }
  void set_or_unset(const std::string& name, const char* value) { env_.set_or_unset(name, value); }
  // Writes a token file and names it in `layer`.
  void layer(const char* layer, const std::string& content) {
    // The file is named after its layer, so a second call for the same layer replaces the content;
    // the case loops depend on that. Binary mode keeps bytes such as "\r\n" as written, and the
    // temporary stream closes at the end of its statement, before a lookup can read the file.
    std::string path = (dir_ / layer).string();
    std::ofstream(path, std::ios::binary) << content;
    set(layer, path);
  }

  // One lookup through the C entry; checks the length it reports.
  std::pair<int, std::string> look(const std::string& name) {
    // 512 characters hold the longest reply, 511, and its NUL. The buffer is filled with 'Z' and
    // the length starts at -1, so a terminator or length that the call failed to store is not
    // mistaken for a good one.
    char reply[512];
    std::memset(reply, 'Z', sizeof reply);
    int len = static_cast<int>(name.size()), reply_len = -1;
    int rc = get_apps_defaults(name.data(), &len, reply, &reply_len);
    EXPECT_EQ(reply_len, static_cast<int>(std::strlen(reply))) << name;
    return {rc, std::string(reply)};
  }

  // The reply expected of `name`; the result is 0 exactly when it is not empty.
  void expect_reply(const std::string& name, const std::string& reply, const std::string& context) {
    // An empty reply and result 1 go together, so the expected result is derived from the text:
    // "v" expects 0, "" expects 1.
    EXPECT_EQ(look(name), std::make_pair(reply.empty() ? 1 : 0, reply)) << context;
  }

  // Order matters: dir_ is initialised from tmp_, so tmp_ has to be declared first. Members are
  // destroyed in reverse, which puts env_ before the directory.
  volmar_test::TempDir tmp_{"tokens_test."};
  const fs::path dir_ = tmp_.path();
  volmar_test::EnvSaver env_;
};

// Output printed on standard output while `f` runs.
template <class F>
std::string printed(F f) {
  // Unit output still buffered from earlier work is pushed out before the capture starts, and that
  // of f before the capture is read. Without the first flush old text could show up in the result,
  // without the second the new text could be absent.
  uio::flush_all();
  testing::internal::CaptureStdout();
  f();
  uio::flush_all();
  return testing::internal::GetCapturedStdout();
}

TEST_F(Tokens, LayersAreSearchedInOrderAndTheFirstHolderWins) {
  // All four files hold the same token with different values, v1 to v4, so the reply tells which
  // file answered.
  for (int k = 0; k < 4; ++k) layer(kLayers[k], "tok: v" + std::to_string(k + 1) + "\n");
  EXPECT_EQ(look("tok"), std::make_pair(0, std::string("v1")));
  // Unset, empty, or naming a missing file: the layer is skipped.
  unset(kLayers[0]);
  // The steps build on each other: the first layer stays unset while the second is emptied, and
  // both stay out while the third names a missing file.
  EXPECT_EQ(look("tok").second, "v2");
  set(kLayers[1], "");
  EXPECT_EQ(look("tok").second, "v3");
  set(kLayers[2], (dir_ / "missing").string());
  EXPECT_EQ(look("tok").second, "v4");
}

TEST_F(Tokens, EnvironmentAndEmptyValuesHideLaterSources) {
  struct Case {
    const char* user;
    const char* site;
    const char* env;  // nullptr: not set
    int rc;
    const char* reply;
  };
  // A source that holds the token ends the search even when its value is empty, so the site value
  // "s" comes back only where neither the environment nor the user file has tok.
  const Case cases[] = {
      {"other: u\n", "tok: s\n", nullptr, 0, "s"},
      {"tok: u\n", "tok: s\n", "e$(other)", 0, "e$(other)"},  // the environment wins, unsubstituted
      {"tok: u\n", "tok: s\n", "", 1, ""},                   // set but empty hides the files
      {"tok: # none\n", "tok: s\n", nullptr, 1, ""},         // the user file holds it, empty
      {"tok:", "tok: s\n", nullptr, 1, ""},                  // a last line without a value
      {"tok: \"\"\n", "tok: s\n", nullptr, 1, ""},
  };
  for (const Case& c : cases) {
    layer("APPS_DEFAULTS_USER", c.user);
    layer("APPS_DEFAULTS_SITE", c.site);
    // A null env removes the variable, which also clears what the previous case left behind; an
    // empty string sets it to nothing, which is a different case.
    set_or_unset("tok", c.env);
    EXPECT_EQ(look("tok"), std::make_pair(c.rc, std::string(c.reply))) << c.user << " env=" << (c.env ? c.env : "-");
  }
}

TEST_F(Tokens, LinesOfATokenFile) {
  struct Case {
    const char* file;
    const char* reply;  // "" means result 1
  };
  // The replies show where a value starts and stops: a plain one ends at an unescaped blank or
  // tab, a quoted one at its matching quote, a tab or the line end. Backslashes stay in the reply.
  const Case cases[] = {
      {"tok: plain rest\n", "plain"},
      {" \t tok \t:  \tspaced\n", "spaced"},
      {"tok: v\r\n", "v"},
      {"# tok: comment\ntok: v\n", "v"},
      {"tok v\n: tok: x\ntok: v\n", "v"},              // no ":"; ":" first
      {"TOK: x\ntokx: x\nto: x\ntok = x: y\ntok: v\n", "v"},  // case, longer, shorter, no ":" after the token
      {"tok:\ntok: later\n", ""},                       // empty value at a line end stops the file
      {"tok: #c\ntok: later\n", "later"},               // a "#" value lets a later line replace it
      {"tok: first\ntok: later\n", "first"},
      {"tok: \"a b\\\" c\" d\n", "a b\\\" c"},          // escaped quote and backslash kept
      {"tok: 'a \"b' c\n", "a \"b"},
      {"tok: \"a b\tc\"\n", "a b"},                     // a tab ends a quoted value
      {"tok: \"to the end\n", "to the end"},
      {"tok: a\\ b c\n", "a\\ b"},                      // an escaped blank continues a plain value
      {"tok: a\tb\n", "a"},
      {"tok: \"#x\"\n", "#x"},
  };
  for (const Case& c : cases) {
    // The last layer is the only one set here, so no other file can supply tok.
    layer("APPS_DEFAULTS", c.file);
    expect_reply("tok", c.reply, c.file);
  }
}

TEST_F(Tokens, LongLinesAreReadInPiecesOf520) {
  struct Case {
    std::string file;
    std::string reply;
  };
  // In the second case 519 x's and the "t" fill the first 520 characters, which leaves "ok: v" as
  // the next line. In the third, 10 blanks, the 5 characters of "tok: " and 505 a's make exactly
  // 520, so "bbb" falls into the next piece and is not part of the value.
  const Case cases[] = {
      {std::string(520, 'x') + "tok: v\n", "v"},  // the rest is a line of its own
      {std::string(519, 'x') + "tok: v\n", ""},   // the rest is "ok: v"
      {std::string(10, ' ') + "tok: " + std::string(505, 'a') + "bbb\n", std::string(505, 'a')},
  };
  for (const Case& c : cases) {
    layer("APPS_DEFAULTS", c.file);
    expect_reply("tok", c.reply, std::to_string(c.file.size()));
  }
}

TEST_F(Tokens, LengthLimits) {
  layer("APPS_DEFAULTS", "v511: " + std::string(511, 'a') + "\nv512: " + std::string(512, 'b') + "\n" +
                             std::string(128, 'n') + ": long\n");
  EXPECT_EQ(look("v511"), std::make_pair(0, std::string(511, 'a')));
  // A value one character too long is not cut to 511; the reply is empty with result 1.
  EXPECT_EQ(look("v512"), std::make_pair(1, std::string()));
  set("e511", std::string(511, 'c'));
  set("e601", std::string(601, 'd'));
  EXPECT_EQ(look("e511").second, std::string(511, 'c'));
  // An overlong value from the environment is dropped in the same way as one from a file.
  EXPECT_EQ(look("e601"), std::make_pair(1, std::string()));

  // 128 characters is the longest name accepted.
  EXPECT_EQ(look(std::string(128, 'n')), std::make_pair(0, std::string("long")));
  // Name lengths outside 1 to 128 give result 1 and still store an empty reply and a zero length.
  // The text has 129 characters, so even n = 129 stays inside it.
  for (int n : {0, 129, -1}) {
    std::string name(129, 'n');
    char reply[512];
    std::memset(reply, 'Z', sizeof reply);
    int reply_len = -1;
    EXPECT_EQ(get_apps_defaults(name.data(), &n, reply, &reply_len), 1);
    EXPECT_EQ(reply[0], '\0');
    EXPECT_EQ(reply_len, 0);
  }
}

TEST_F(Tokens, ReferencesAreSubstituted) {
  layer("APPS_DEFAULTS_USER", "a: A\nn1: $(n2)x\n");
  layer("APPS_DEFAULTS_SITE", "b: B\nn2: $(a)y\nself: $(self)\np: $(q)\nq: $(p)\nbig: " + std::string(300, 'g') +
                                  "\nenvx: $(X)\nenvy: $(Y)\nindirect: $(E)\nhuge: $(H)\n");
  set("E", "$(a)");  // inserted text is scanned again from the start
  set("X", "$(X)");
  set("Y", "$(Z)");
  set("Z", "$(Y)");
  set("H", std::string(601, 'h'));
  struct Case {
    const char* value;
    const char* reply;  // "" means result 1
  };
  // References go through the whole search, so a value in one file can use tokens of another.
  // $(n1) becomes $(n2)x, then $(a)yx, then Ayx. An undefined or empty reference vanishes, an
  // unclosed one stays as text, and one that leads back to itself ends with result 1. Three times
  // 300 characters is 900, beyond the limit.
  const Case cases[] = {
      {"$(a)/$(b)", "A/B"},
      {"$(a)/$(undefined)", "A/"},
      {"x$()y$(a", "xy$(a"},
      {"$(n1)", "Ayx"},
      {"$(indirect)", "A"},
      {"$(self)", ""},
      {"$(p)", ""},
      {"$(big)$(big)$(big)", ""},  // beyond 600 characters
      {"$(huge)", ""},
      {"$(envx)", ""},  // self-reference through the environment ends
      {"$(envy)", ""},
  };
  for (const Case& c : cases) {
    layer("APPS_DEFAULTS_PROG", std::string("tok: ") + c.value + "\n");
    expect_reply("tok", c.reply, c.value);
  }
  set("a", "envA");
  layer("APPS_DEFAULTS_PROG", "tok: $(a)/$(b)\n");
  // The environment is asked before the files for a reference too, so envA replaces the A of the
  // user file.
  EXPECT_EQ(look("tok").second, "envA/B");
}

TEST_F(Tokens, ASearchNeedsAtMost40Lookups) {
  // A chain t1 -> t2 -> ... -> tn takes n searches of the files.
  auto chain = [](int n) {
    // For n = 3 this gives "t1: $(t2)", "t2: $(t3)" and "t3: end", one line each.
    std::string s;
    for (int i = 1; i < n; ++i) s += "t" + std::to_string(i) + ": $(t" + std::to_string(i + 1) + ")\n";
    return s + "t" + std::to_string(n) + ": end\n";
  };
  layer("APPS_DEFAULTS", chain(40));
  EXPECT_EQ(look("t1"), std::make_pair(0, std::string("end")));
  layer("APPS_DEFAULTS", chain(41));
  EXPECT_EQ(look("t1"), std::make_pair(1, std::string()));
  // Starting one link later needs 40 searches again, which shows that the limit counts the lookups
  // of one call and not the length of the file.
  EXPECT_EQ(look("t2"), std::make_pair(0, std::string("end")));

  // References answered by the environment count as well.
  set("E", "e");
  // Looking up tok itself is the first search and its 39 references make 40, which is allowed. The
  // token more has one reference further, 41, and fails.
  std::string refs;
  for (int i = 0; i < 39; ++i) refs += "$(E)";
  layer("APPS_DEFAULTS", "tok: " + refs + "\nmore: " + refs + "$(E)\n");
  EXPECT_EQ(look("tok").second, std::string(39, 'e'));
  EXPECT_EQ(look("more"), std::make_pair(1, std::string()));
}

TEST_F(Tokens, FortranEntryStoresAtMostTheBuffer) {
  layer("APPS_DEFAULTS", "tok: abcdefgh\n");
  struct Case {
    std::size_t size;
    int reply_len;
    std::string buffer;  // the first 12 characters afterwards
  };
  // A reply that fills the buffer or is cut to it gets no NUL. With 10 characters there is room
  // for one after the 8 stored, and the tenth is left as it was. The last string needs its
  // explicit length because it contains a NUL.
  const Case cases[] = {
      {5, 5, "abcde#######"},
      {8, 8, "abcdefgh####"},
      {10, 8, std::string("abcdefgh\0###", 12)},
  };
  for (const Case& c : cases) {
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    int len = 3, reply_len = -1;
    // The two trailing arguments are the hidden lengths of the name and the buffer. The name
    // length of 3 picks "tok" out of "tokXYZ".
    EXPECT_EQ(get_apps_defaults_("tokXYZ", &len, buf, &reply_len, 6, c.size), 0);
    EXPECT_EQ(reply_len, c.reply_len);
    EXPECT_EQ(std::string(buf, 12), c.buffer);
  }
  // A name length beyond the text's own length is clamped to it: "tok".
  int len = 6, reply_len = -1;
  char buf[16];
  EXPECT_EQ(get_apps_defaults_("tokXYZ", &len, buf, &reply_len, 3, sizeof buf), 0);
  EXPECT_EQ(reply_len, 8);
}

TEST_F(Tokens, IntegerReader) {
  struct Case {
    const char* value;  // nullptr: not set
    int req, print, ldebug;
    int want, istat;
    std::string out;
  };
  const std::string z24(24, '0');
  // A bad character gives the default 5 and prints its error even with print 0, yet leaves the
  // status 0; status 1 comes from a required token that is not set. A minus sign after the first
  // character ends the number, so "1-2" reads as 1. Values beyond 32 bits are held at the nearest
  // limit.
  const Case cases[] = {
      {"ON", 0, 1, 0, 1, 0, "NOTE: apps_default tok is 1 (specified as 'ON').\n"},
      {"off", 0, 1, 0, 0, 0, "NOTE: apps_default tok is 0 (specified as 'off').\n"},
      {"-42", 0, 1, 0, -42, 0, "NOTE: apps_default tok is -42.\n"},
      {"-", 0, 1, 0, 0, 0, "NOTE: apps_default tok is 0.\n"},
      {"1-2", 0, 0, 0, 1, 0, ""},
      {"7", 0, 0, 2, 7, 0, ""},  // no debug lines
      {"12a", 0, 1, 0, 5, 0,
       "ERROR: in get_apps_intval - the character 'a' found at position 3 of '12a' is invalid for apps_default tok.\n"},
      {"Yes", 0, 0, 0, 5, 0,
       "ERROR: in get_apps_intval - the character 'Y' found at position 1 of 'Yes' is invalid for apps_default tok.\n"
       "ERROR: in get_apps_intval - the character 'e' found at position 2 of 'Yes' is invalid for apps_default tok.\n"
       "ERROR: in get_apps_intval - the character 's' found at position 3 of 'Yes' is invalid for apps_default tok.\n"},
      {"99999999999999999999", 0, 1, 0, 2147483647, 0, "NOTE: apps_default tok is 2147483647.\n"},
      {"-99999999999999999999", 0, 0, 0, -2147483647 - 1, 0, ""},
      {"000000000000000000000000x", 0, 1, 0, 0, 0, "NOTE: apps_default tok is 0.\n"},  // 24 characters kept
      {nullptr, 1, 1, 0, 5, 1, "ERROR: apps_default tok not specified.\n"},
      {nullptr, 0, 1, 0, 5, 0, "NOTE: apps_default tok not specified. The default (5) will be used.\n"},
      {nullptr, 0, 0, 0, 5, 0, ""},
  };
  for (const Case& c : cases) {
    set_or_unset("tok", c.value);
    // No case expects -99, so an output the reader leaves unwritten fails the comparison.
    int32_t val = -99, istat = -99;
    std::string out = printed([&] { get_apps_intval("tok", 5, c.req, val, c.print, c.ldebug, istat); });
    EXPECT_EQ(val, c.want) << (c.value ? c.value : "-");
    EXPECT_EQ(istat, c.istat) << (c.value ? c.value : "-");
    EXPECT_EQ(out, c.out);
  }
}

TEST_F(Tokens, RealReader) {
  struct Case {
    const char* value;
    int req, print, ldebug;
    float want;
    int istat;
    std::string out;
  };
  // A second point ends the number, so "1.2.3" reads as 1.2, and an exponent letter is a bad
  // character that yields the default 2.5. Debug level 1 prints the closing line, level 2 the
  // entry and value lines as well. Unlike the integer reader, this one prints nothing when an
  // optional token is not set.
  const Case cases[] = {
      {"-1.5", 0, 1, 0, -1.5f, 0, "NOTE: apps_default tok is -1.50.\n"},
      {"1.2.3", 0, 1, 0, 1.2f, 0, "NOTE: apps_default tok is 1.20.\n"},
      {"3.25", 0, 1, 2, 3.25f, 0,
       "enter get_apps_floatval\ncapps_val=3.25\nfapps_val=3.250000\nNOTE: apps_default tok is 3.25.\n"
       "in get_apps_floatval - tok=3.250000\n"},
      {"1e5", 0, 1, 1, 2.5f, 0,
       "ERROR: in get_apps_floatval - the character 'e' found at position 2 of '1e5' is invalid for apps_default "
       "tok.\nin get_apps_floatval - tok=2.500000\n"},
      {nullptr, 1, 1, 1, 2.5f, 1, "ERROR: apps_default tok not specified.\nin get_apps_floatval - tok=2.500000\n"},
      {nullptr, 0, 1, 0, 2.5f, 0, ""},
  };
  for (const Case& c : cases) {
    set_or_unset("tok", c.value);
    float val = -99;
    int32_t istat = -99;
    std::string out = printed([&] { get_apps_floatval("tok", 2.5f, c.req, val, c.print, c.ldebug, istat); });
    EXPECT_FLOAT_EQ(val, c.want) << (c.value ? c.value : "-");
    EXPECT_EQ(istat, c.istat);
    EXPECT_EQ(out, c.out);
  }
}

TEST_F(Tokens, TextReader) {
  set("tok", "hello");
  std::string val;
  int32_t istat = -1;
  EXPECT_EQ(printed([&] { get_apps_charval("tok", "dd", 1, val, 1, 1, istat); }),
            "NOTE: apps_default tok is hello.\nin get_apps_charval - tok=hello\n");
  EXPECT_EQ(val, "hello");
  EXPECT_EQ(istat, 0);

  unset("tok");
  // A required token that is not set still delivers the default; the status of 1 is what tells the
  // caller.
  EXPECT_EQ(printed([&] { get_apps_charval("tok", "dd", 1, val, 1, 2, istat); }),
            "enter get_apps_charval apps_var=tok capps_dflt=dd\nERROR: apps_default tok not specified.\n"
            "capps_dflt=dd capps_val=dd\nin get_apps_charval - tok=dd\n");
  EXPECT_EQ(val, "dd");
  EXPECT_EQ(istat, 1);

  // The debug lines show the whole default; the value keeps 511 characters of it.
  const std::string d600(600, 'q');
  EXPECT_EQ(printed([&] { get_apps_charval("tok", d600, 0, val, 0, 2, istat); }),
            "enter get_apps_charval apps_var=tok capps_dflt=" + d600 + "\ncapps_dflt=" + d600 + " capps_val=" +
                std::string(511, 'q') + "\nin get_apps_charval - tok=" + std::string(511, 'q') + "\n");
  EXPECT_EQ(val, std::string(511, 'q'));

  // The C entry never stores more than its 512 characters, even from a longer default.
  std::string dflt(700, 'd');
  // The buffer is larger than the 512 characters the entry may fill, so a write past them lands in
  // the '#' characters and shows at index 512.
  std::vector<char> buf(600, '#');
  int st = -1;
  // The using-declarations put the C++ reader into the global scope as well, so the character
  // buffer and the pointer to st are what select the C entry.
  EXPECT_EQ(printed([&] { ::get_apps_charval("tok", dflt.c_str(), 0, buf.data(), 1, 0, &st); }), "");
  EXPECT_EQ(std::string(buf.data()), std::string(511, 'd'));
  EXPECT_EQ(buf[512], '#');
  EXPECT_EQ(st, 0);
}

// Runs the token printer with `args`; returns its exit status and output.
std::pair<int, std::string> run_gad(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, ""};
  uio::flush_all();
  pid_t pid = fork();
  if (pid == 0) {
    // Standard output alone goes into the pipe; error output stays with the test run.
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    std::string prog = VOLMAR_BUILD_DIR "/gad";
    argv.push_back(prog.data());
    // execv takes pointers to non-const characters, hence the cast. The strings belong to args and
    // prog, which live until the program is replaced.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(prog.c_str(), argv.data());
    // Reached when execv fails. _exit leaves at once, so the copied test process does not run on,
    // and 127 fails the comparison with the expected status 0.
    _exit(127);
  }
  // The parent has to give up its own write end, or the read loop would wait forever for an end of
  // input.
  close(fds[1]);
  std::string out;
  char chunk[256];
  ssize_t n;
  while ((n = read(fds[0], chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  // The wait comes after the output is read to its end; waiting first could hang once a child had
  // filled the pipe.
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and is reported as -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(Tokens, TokenPrinterCommand) {
  std::string name128(128, 'n');
  layer("APPS_DEFAULTS", "tok: $(a)-value\na: the\n" + name128 + ": long\n");
  struct Case {
    std::vector<std::string> args;
    const char* out;
  };
  // The command inherits the environment of the test, so it finds the file written above. Without
  // an argument, or for an unknown token, it prints an empty line and still exits with 0.
  const Case cases[] = {
      {{"tok"}, "the-value\n"},
      {{}, "\n"},
      {{"nosuch"}, "\n"},
      {{name128 + "zzz"}, "long\n"},  // the first 128 characters name the token
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_gad(c.args), std::make_pair(0, std::string(c.out)));
  }
}

}  // namespace
