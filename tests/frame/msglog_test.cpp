// The message log (filter by bitcode, streams, files) and the routine trace.
// Golden lines are counted by hand from "%s %s >> %s": the event name (events
// 1..10 padded to 10 characters, event 0 empty), a blank, the 7-character
// severity name, " >> " and the message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "frame/msglog.hpp"
#include "platform/uio.hpp"
#include "support/capture.hpp"
#include "support/env.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "volmar/msglog.h"
#include "volmar/records.h"

namespace fs = std::filesystem;
namespace vf = volmar::frame;

using volmar_test::captured_stderr;
using volmar_test::captured_stdout;
using volmar_test::scratch_dir;
using volmar_test::slurp;

namespace {

// The log is a process-wide object that the first message creates when there is none. Closing it
// before and after each test keeps one test's levels, names or file from reaching the next.
class MessageLog : public testing::Test {
 protected:
  void SetUp() override { vf::closemsg(); }
  void TearDown() override {
    uio::flush_all();
    vf::closemsg();
  }
};

TEST_F(MessageLog, DefaultLogFiltersOnEventSeverityAndLevel) {
  struct Case {
    int bitcode;
    const char* want;  // "" when the message is dropped
  };
  // A bitcode is a sum: the level in the low part, the severity in steps of 128 and the event in
  // steps of 8192. 8192 + 384 + 20 is event 1, ERROR, level 20. It is dropped because 20 is above
  // the default level 1; a high severity does not get a message past the level filter.
  const Case cases[] = {
      {1, " DEBUG   >> m\n"},                                // event 0 has an empty name
      {0, " DEBUG   >> m\n"},                                // level 0
      {2, ""},                                               // level 2 above the default 1
      {8192 + 384 + 20, ""},                                 // LOGGING ERROR TIER_1
      {8192 + 128 + 1, "LOGGING    INFO    >> m\n"},
      {81920 + 384, "GUI        ERROR   >> m\n"},              // last default event
      {90112 + 1, ""},                                       // event 11 is not in the log
      {65536 + 256 + 1536 + 6144 + 1, "MISC       WARNING >> m\n"},  // status and quality ignored
      {2097152 + 8192 + 1, "LOGGING    DEBUG   >> m\n"},    // bits above the event field ignored
      {-1, ""},                                              // a negative bitcode names no event
  };
  for (const Case& c : cases) {
    // Each row starts without a log, so the message itself has to create the default one.
    vf::closemsg();
    EXPECT_EQ(captured_stdout([&] { writemsg(c.bitcode, "m\n"); }), c.want) << "bitcode " << c.bitcode;
  }
  // The record's constants add up to the same bitcodes.
  EXPECT_EQ(messg_.EVT_MISC + messg_.SEV_WARNING + messg_.PS_NON_CORRECT + messg_.DQ_BAD + messg_.ALWAYS_PRINT,
            65536 + 256 + 1536 + 6144 + 1);
}

// The caller supplies the newline, so the second message continues on the line of the first. The
// cut at 1023 characters applies to the message alone, not to the prefix, and a newline beyond it
// would be lost as well.
TEST_F(MessageLog, LinesGetNoNewlineAndMessagesAreCut) {
  std::string long_text(2000, 'a');
  std::string out = captured_stdout([&] {
    writemsg(1, "no newline ");
    writemsg(1, "%d%%\n", 42);
    writemsg(1, "%s", long_text.c_str());
  });
  EXPECT_EQ(out, " DEBUG   >> no newline  DEBUG   >> 42%\n DEBUG   >> " + std::string(1023, 'a'));
}

// This text must never be used as a format. With no arguments behind them, %s and %n would read or
// write through garbage pointers.
TEST_F(MessageLog, WritemsgcWritesTextAsData) {
  int bitcode = 1;
  std::string out = captured_stdout([&] {
    writemsgc(&bitcode, "100%s %d %n\n");
    writemsgc_(&bitcode, "%%\n");
  });
  EXPECT_EQ(out, " DEBUG   >> 100%s %d %n\n DEBUG   >> %%\n");
}

TEST_F(MessageLog, InitmsgCountsNamesAndLevels) {
  // A negative count means the 11 default events, written back.
  int n = -1;
  initmsg(&n, nullptr, nullptr, nullptr);
  EXPECT_EQ(n, 11);
  EXPECT_EQ(captured_stdout([] { writemsg(16384 + 1, "x\n"); }), "START RTN  DEBUG   >> x\n");

  // No events: the log writes nothing.
  n = 0;
  initmsg(&n, nullptr, nullptr, nullptr);
  EXPECT_EQ(captured_stdout([] { writemsg(0, "x\n"); }), "");

  // Negative levels become 1 in the caller's array; 0 stays 0.
  const char* names[] = {"ZERO", "ONE", "TWO"};
  // The corrected levels are written back here, so the array must be writable.
  int levels[] = {0, -1, 40};
  n = 3;
  initmsg(&n, const_cast<char**>(names), const_cast<char*>(""), levels);
  EXPECT_EQ(levels[0], 0);
  EXPECT_EQ(levels[1], 1);
  EXPECT_EQ(levels[2], 40);
  // A message passes when its level is not above the event's level. For event 2 the limit is 40,
  // so 40 prints and 41 does not. The names given here are printed without the padding of the
  // default names.
  std::string out = captured_stdout([] {
    writemsg(1, "a\n");                 // event 0, level 1 > 0: dropped
    writemsg(0, "b\n");                 // level 0 passes
    writemsg(8192 + 1, "c\n");
    writemsg(8192 + 2, "d\n");          // dropped
    writemsg(16384 + 128 + 40, "e\n");
    writemsg(16384 + 41, "f\n");        // dropped
    writemsg(24576 + 1, "g\n");         // event 3 of a 3-event log: dropped
  });
  EXPECT_EQ(out, "ZERO DEBUG   >> b\nONE DEBUG   >> c\nTWO INFO    >> e\n");

  // More events than defaults without names: the extra ones have empty names and level 1.
  n = 13;
  initmsg(&n, nullptr, nullptr, nullptr);
  EXPECT_EQ(captured_stdout([] { writemsg(12 * 8192 + 1, "h\n"); }), " DEBUG   >> h\n");
}

// The block holds names of equal width with no separators. With a width of 4, event 1 is the four
// characters starting at offset 4, BBBB.
TEST_F(MessageLog, InitmsgcCutsTheNameBlock) {
  int n = 2, namelen = 4;
  char block[] = "AAAABBBB";
  initmsgc(&n, block, nullptr, nullptr, &namelen);
  EXPECT_EQ(captured_stdout([] { writemsg(8192 + 1, "x\n"); }), "BBBB DEBUG   >> x\n");
  // A negative width selects the default events even though the count is still 2, and the count is
  // then written back as 11.
  namelen = -1;  // defaults
  initmsgc_(&n, block, nullptr, nullptr, &namelen);
  EXPECT_EQ(n, 11);
  EXPECT_EQ(captured_stdout([] { writemsg(8192 + 1, "x\n"); }), "LOGGING    DEBUG   >> x\n");

  // The pieces and the array that holds them are separate heap blocks owned by the caller, so the
  // pieces are freed before the array.
  char** parts = breakstr(3, 2, "ABCDEF");
  ASSERT_NE(parts, nullptr);
  EXPECT_STREQ(parts[0], "AB");
  EXPECT_STREQ(parts[2], "EF");
  for (int i = 0; i < 3; ++i) std::free(parts[i]);
  std::free(parts);
  EXPECT_EQ(breakstr(-1, 2, "AB"), nullptr);
  EXPECT_EQ(breakstr(1, 2, nullptr), nullptr);
}

TEST_F(MessageLog, FileLogsAppendAndReplacedLogsAreClosed) {
  fs::path dir = scratch_dir("msglog_files");
  fs::path a = dir / "a.log", b = dir / "b.log";
  { std::ofstream(a) << "old\n"; }
  int n = -1;
  std::string out = captured_stdout([&] {
    initmsg(&n, nullptr, const_cast<char*>(a.c_str()), nullptr);
    writemsg(8192 + 1, "one\n");
    // A new log replaces this one: its file is closed, so its lines are on disk.
    initmsg(&n, nullptr, const_cast<char*>(b.c_str()), nullptr);
  });
  EXPECT_EQ(out, "");
  // No closemsg has run yet, so these lines can be on disk only because the second initmsg closed
  // the first file. The old line shows that an existing file is appended to.
  EXPECT_EQ(slurp(a), "old\nLOGGING    DEBUG   >> one\n");
  writemsg(1, "two\n");
  // The second log is still current, so it is closed here before its file is read.
  closemsg();
  EXPECT_EQ(slurp(b), " DEBUG   >> two\n");
  fs::remove_all(dir);
}

TEST_F(MessageLog, StandardErrorAndUnopenableFiles) {
  int n = -1;
  std::string err = captured_stderr([&] {
    // This name selects the error stream; it is not opened as a file of that name.
    initmsg(&n, nullptr, const_cast<char*>("stderr"), nullptr);
    writemsg(1, "to err\n");
  });
  EXPECT_EQ(err, " DEBUG   >> to err\n");

  std::string out;
  // The captures are nested because the two streams carry different parts: the warnings go to
  // standard error and the message itself to standard output.
  err = captured_stderr([&] {
    out = captured_stdout([&] {
      // The count is now 11, written back by the first call, so this call asks for eleven events
      // without names and gets the default ones.
      initmsg(&n, nullptr, const_cast<char*>("/nonexistent_dir/x.log"), nullptr);
      writemsg(1, "fallback\n");
    });
  });
  EXPECT_EQ(err,
            "MESSENGER WARNING: Unable to open output file, \"/nonexistent_dir/x.log\".\n"
            "MESSENGER WARNING: Defaulting to standard output.\n");
  EXPECT_EQ(out, " DEBUG   >> fallback\n");
}

TEST_F(MessageLog, CloseKeepsStandardOutputAndTheNextMessageRecreatesTheDefaults) {
  int n = 2;
  int levels[] = {5, 5};
  initmsg(&n, nullptr, nullptr, levels);
  // Closing drops the log and its levels of 5 but must leave the process's standard output open,
  // or the messages below would be lost. Level 3 would have passed under the old limit of 5 and is
  // dropped under the default of 1.
  closemsg();
  EXPECT_EQ(vf::global_msg(), nullptr);
  std::string out = captured_stdout([] {
    writemsg(3, "dropped by the default level\n");
    writemsg(1, "still here\n");
  });
  EXPECT_EQ(out, " DEBUG   >> still here\n");
  ASSERT_NE(vf::global_msg(), nullptr);
  EXPECT_EQ(vf::global_msg()->numevents(), 11);
}

TEST_F(MessageLog, BlankPaddedEntries) {
  fs::path dir = scratch_dir("msglog_f");
  fs::path log = dir / "f.log";
  // The trailing blanks must be cut, or the log would go to a file whose name ends in forty
  // blanks.
  std::string filnam = log.string() + std::string(40, ' ');
  // Three names of six columns each. The padding stays part of the name, so BETA is followed by
  // its two blanks and then the separating blank.
  std::string events = "ALPHA BETA  GAMMA ";
  int32_t evnum = 3, evlen = 6;
  int32_t rqdlvs[] = {-3, 1, 20};
  initmsgf_(&evnum, events.data(), filnam.data(), rqdlvs, &evlen, events.size(), filnam.size());
  EXPECT_EQ(rqdlvs[0], 1);
  int32_t bitcode = 8192 + 128 + 1;
  std::string line = std::string(2000, 'b');
  // This entry adds the newline itself, and it counts toward the 1023 characters, so 1022 of the
  // 2000 letters remain. Trailing blanks are cut first, so the all-blank text below leaves only a
  // newline.
  writemsgf_(&bitcode, line.data(), line.size());
  bitcode = 16384 + 20;
  std::string blank(30, ' ');
  writemsgf_(&bitcode, blank.data(), blank.size());
  closemsg();
  EXPECT_EQ(slurp(log), "BETA   INFO    >> " + std::string(1022, 'b') + "\nGAMMA  DEBUG   >> \n");
  fs::remove_all(dir);
}

TEST(EndTexts, NulAndNewlineAfterTheLastNonBlank) {
  struct Case {
    bool newline;
    const char* in;
    std::size_t outlen;
    // A std::string, because the expected texts contain NULs in the middle and a C string
    // comparison would stop at the first one.
    std::string want;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {false, "AB", 6, "AB\0   "s},
      {false, "ABCDEF", 4, "ABC\0"s},  // column 4 is the NUL's
      {false, "   ", 3, "\0  "s},
      {false, "X", 1, "\0"s},
      {true, "AB", 5, "AB\n\0 "s},
      {true, "ABCDEF", 5, "ABC\n\0"s},
      {true, "    ", 4, "\n\0  "s},
      {true, "AB", 2, "\n\0"s},  // no column before the newline
      {true, "AB", 1, "\0"s},     // no room for a newline
  };
  // Room for the ending is reserved before the text is copied: one column for the NUL, two when a
  // newline is added. ABCDEF into five columns therefore keeps ABC, then the newline and the NUL.
  // Columns after the NUL are blank.
  for (const Case& c : cases) {
    std::string out(c.outlen, '?');
    std::string in = c.in;
    if (c.newline)
      endnlz_(in.data(), out.data(), in.size(), out.size());
    else
      endzro_(in.data(), out.data(), in.size(), out.size());
    EXPECT_EQ(out, c.want) << c.in << " into " << c.outlen;
  }
}

TEST(TimeStamps, LocalTimeWithThreeDigitMilliseconds) {
  volmar_test::EnvSaver env;
  // EST5 names no daylight saving rule, so the offset is five hours all year and the expected
  // texts do not depend on a zone database.
  env.set("TZ", "EST5");
  tzset();
  // 2026-01-05 14:03:07 UTC (Python: datetime(2026,1,5,14,3,7,tzinfo=timezone.utc).timestamp()).
  EXPECT_EQ(vf::format_timestamp(1767621787, 42000), "2026-01-05 09:03:07.042");
  // Microseconds are cut, not rounded: 5999 gives 005. In the next case 999999 stays at 999, where
  // rounding would carry into the next second and change the year.
  EXPECT_EQ(vf::format_timestamp(1767621787, 5999), "2026-01-05 09:03:07.005");
  EXPECT_EQ(vf::format_timestamp(946684799, 999999), "1999-12-31 18:59:59.999");
  env.restore();
  // The zone is loaded again so that the day computed below and the time stamp use the same one.
  tzset();

  auto today = [] {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &tm);
    return std::string(day);
  };
  // Midnight may pass between the calls, so the day is taken before and after, and either one is
  // accepted.
  std::string before = today();
  std::string now = gettimestamp();
  std::string after = today();
  ASSERT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})"))) << now;
  EXPECT_TRUE(now.substr(0, 10) == before || now.substr(0, 10) == after) << now;
  // This compares addresses, not texts. A caller must copy a stamp before asking for the next one,
  // as the string above does.
  EXPECT_EQ(gettimestamp(), gettimestamp());  // one static buffer
}

// ---- routine trace --------------------------------------------------------------

class RoutineTrace : public MessageLog {
 protected:
  void SetUp() override {
    MessageLog::SetUp();
    int n = 11;
    // Entries 2 and 3 are START RTN and FINISH RTN. Their limit is raised to 20 so that the trace
    // lines get through; the other events keep level 1.
    int levels[11] = {1, 1, 20, 20, 1, 1, 1, 1, 1, 1, 1};
    initmsg(&n, nullptr, nullptr, levels);
    createglobalstack();
  }
};

const char* const kStamp = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})";

// Leaving B with A, B and C on the stack removes C as well but prints one line, for B. Names that
// are empty, null or not on the stack change nothing and print nothing; regex_match covers the
// whole output, so an extra line would fail the test.
TEST_F(RoutineTrace, LeavingPopsEverythingAboveOnce) {
  std::string out = captured_stdout([] {
    enterrtn("A", "1.0");
    enterrtn("B", "2.1");
    enterrtn_("C", "3");
    enterrtn("", "9");       // refused
    enterrtn(nullptr, "9");  // refused
    leavertn("X");           // not in the stack
    leavertn_("B");
  });
  std::regex want(std::string("START RTN  INFO    >> Entering routine A \\(1\\.0\\) at ") + kStamp + "\\.\n" +
                  "START RTN  INFO    >> Entering routine B \\(2\\.1\\) at " + kStamp + "\\.\n" +
                  "START RTN  INFO    >> Entering routine C \\(3\\) at " + kStamp + "\\.\n" +
                  "FINISH RTN INFO    >> Leaving routine B \\(2\\.1\\) at " + kStamp + "\\.\n");
  EXPECT_TRUE(std::regex_match(out, want)) << out;
  vf::SubRoutineStack* stack = vf::global_stack();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->count(), 1);
  ASSERT_NE(stack->getTopSubRoutine(), nullptr);
  EXPECT_STREQ(stack->getTopSubRoutine()->getName(), "A");
  // With one entry left, the top and the bottom are the same object, and its next link is null.
  EXPECT_EQ(stack->getTopSubRoutine(), stack->getBottom());
  EXPECT_EQ(stack->getTopSubRoutine()->getNext(), nullptr);

  out = captured_stdout([] { leavertn("A"); });
  EXPECT_TRUE(std::regex_match(out, std::regex(std::string("FINISH RTN INFO    >> Leaving routine A \\(1\\.0\\) at ") +
                                               kStamp + "\\.\n")))
      << out;
  EXPECT_EQ(stack->count(), 0);
  EXPECT_EQ(stack->getTopSubRoutine(), nullptr);
  EXPECT_EQ(stack->getBottom(), nullptr);
  // Popping an empty stack is allowed and returns 0.
  EXPECT_EQ(stack->popRoutine(), 0);
}

TEST_F(RoutineTrace, BlankPaddedNamesAreCut) {
  std::string name = std::string(40, 'N') + "   ";
  std::string version = "V1  ";
  std::string out = captured_stdout([&] {
    enterrtnf_(name.data(), version.data(), name.size(), version.size());
    // Leaving has to cut the name exactly as entering did. If only one side were cut to 33
    // characters, the search would not find the entry and it would stay on the stack.
    leavertnf_(name.data(), name.size());
  });
  std::string kept(33, 'N');
  EXPECT_TRUE(std::regex_search(out, std::regex("Entering routine " + kept + " \\(V1\\)"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("Leaving routine " + kept + " \\(V1\\)"))) << out;
  EXPECT_EQ(vf::global_stack()->count(), 0);
}

// The limit of 1000 only warns. Entries above it are still pushed, which is why the count reaches
// 1002.
TEST_F(RoutineTrace, EveryPushPastAThousandWarns) {
  std::string out = captured_stdout([] {
    for (int i = 1; i <= 1002; ++i) enterrtn(("R" + std::to_string(i)).c_str(), "v");
  });
  const std::string warning = "START RTN  WARNING >> The stack size has become larger than 1000.\n";
  std::size_t first = out.find(warning);
  ASSERT_NE(first, std::string::npos);
  // The search starts just after the first warning and must land on the very end of the output, so
  // there are exactly two warnings.
  EXPECT_EQ(out.find(warning, first + 1), out.size() - warning.size());
  // The first warning follows the 1001st entering line, the second the 1002nd.
  std::size_t r1001 = out.find("Entering routine R1001 ");
  std::size_t r1002 = out.find("Entering routine R1002 ");
  EXPECT_LT(r1001, first);
  EXPECT_LT(first, r1002);
  EXPECT_EQ(vf::global_stack()->count(), 1002);
  // Creating the stack again replaces the filled one with an empty one.
  createglobalstack();
  EXPECT_EQ(vf::global_stack()->count(), 0);
}

// The entries are linked to each other directly, so inserting in the middle has to set four links:
// both of the new entry and one in each neighbour. Each insertion is checked in both directions,
// since a wrong back link would not show when walking forward.
TEST(TraceEntries, InsertingMidListKeepsBothLinks) {
  vf::SubRoutineInfo a("a", "1"), b("b", "1"), c("c", "1"), d("d", "1");
  ASSERT_EQ(b.addToListAfter(&a), 1);  // a <-> b
  ASSERT_EQ(c.addToListAfter(&a), 1);  // a <-> c <-> b
  EXPECT_EQ(a.getNext(), &c);
  EXPECT_EQ(c.getPrev(), &a);
  EXPECT_EQ(c.getNext(), &b);
  EXPECT_EQ(b.getPrev(), &c);
  ASSERT_EQ(d.addToListBefore(&b), 1);  // a <-> c <-> d <-> b
  EXPECT_EQ(c.getNext(), &d);
  EXPECT_EQ(d.getPrev(), &c);
  EXPECT_EQ(d.getNext(), &b);
  EXPECT_EQ(b.getPrev(), &d);
  EXPECT_EQ(c.removeFromList(), 1);  // a <-> d <-> b
  EXPECT_EQ(a.getNext(), &d);
  EXPECT_EQ(d.getPrev(), &a);
  EXPECT_EQ(c.getNext(), nullptr);
  // The first removal cleared the entry's links, so a second one finds nothing to unlink and
  // returns 0.
  EXPECT_EQ(c.removeFromList(), 0);
  // An entry linked to itself would form a loop, so this is refused, as is a null neighbour.
  EXPECT_EQ(a.addToListAfter(&a), 0);
  EXPECT_EQ(a.addToListBefore(nullptr), 0);
  EXPECT_EQ(a.setName(nullptr), 0);
  EXPECT_EQ(a.setName("renamed"), 1);
  EXPECT_STREQ(a.getName(), "renamed");
}

}  // namespace
