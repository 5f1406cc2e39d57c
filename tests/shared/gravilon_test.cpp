// The record viewer run in a child process: answers on standard input, the
// dialogue on standard output compared line by line with a hand-written
// transcript, database files written and checked with Python's struct.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/directories.hpp"
#include "files/fixture.hpp"
#include "shared/viewer.hpp"
#include "support/child.hpp"
#include "support/page_state.hpp"
#include "volmar/records.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Every test gets its own table of three data files and a freshly written VIEW. The viewer itself
// runs in a child process, so what it does to the shared records stays there, and the tests judge
// it by its output, its exit status and the bytes left on disk.
class Gravilon : public volmar_test::FileLayer {
 protected:
  void SetUp() override {
    FileLayer::SetUp();
    for (const char* d : {"sys", "oper"}) fs::create_directory(d);
    env_.set("vtq_sys_dir", path("sys"));
    env_.set("kud_fs5files", path("oper"));
    env_.unset("kud_reorder_dir");
    // Done once the two directories are set, and again in TearDown, so that no test works from a
    // file table left by another one.
    volmar::files::forget_file_table();
    // Name, unit number, two zeros and record length in bytes: VIEW is on unit 20 with 100-byte
    // records, which makes 25 words of 4 bytes or 50 words of 2. The transcripts below depend on
    // these numbers.
    std::ofstream("sys/FS5FFILE") << "VIEW 20 0 0 100\nCALB 21 0 0 1240\nHUGE 23 0 0 40000\n";
    std::ofstream("sys/FS5FLDCB") << "\n";
    // VIEW: 3 records of 25 words, word j of record k holding 100 k + j.
    python("import struct\n"
           "open('oper/VIEW','wb').write(b''.join(struct.pack('<25i',*[100*k+j for j in range(1,26)]) "
           "for k in range(1,4)))\n");
  }
  void TearDown() override {
    volmar::files::forget_file_table();
    FileLayer::TearDown();
  }
  // An ASSERT needs a function returning void, and a failure here leaves this helper but not the
  // test that called it.
  static void python(const std::string& code) {
    std::ofstream("make.py") << code;
    ASSERT_EQ(std::system("python3 make.py"), 0);
  }
  // Returns the script's whole standard output with its last newline, so expected strings must end
  // in a newline too. It returns a value, which is why it uses EXPECT instead of ASSERT.
  static std::string python_out(const std::string& code) {
    std::ofstream("check.py") << code;
    EXPECT_EQ(std::system("python3 check.py > check.out"), 0);
    std::ifstream in("check.out");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the viewer on ANSWERS; the dialogue from the first file prompt on
  // (the page header before it holds the clock).
  volmar_test::ChildResult run(const std::string& answers, Lines& dialogue) {
    // The unnamed stream closes at the end of this statement, so the answers are complete on disk
    // before the child opens them.
    std::ofstream("answers") << answers;
    const std::string answers_path = path("answers");
    volmar_test::ChildResult r = volmar_test::run_in_child([&] {
      const int fd = open(answers_path.c_str(), O_RDONLY);
      // Puts the answers in place of standard input. This and the settings below must stay inside
      // the lambda, which is what runs in the child, or they would change the test process.
      dup2(fd, 0);
      updaio_.UE = updaio_.UU = -1;
      uiox_.ICD = 5;
      uiox_.LP = 6;
      uiox_.ICDPUN = 6;
      volmar::shared::gravilon();
    });
    std::istringstream in(r.out);
    bool started = false;
    // Emptied here so that a test can pass the same vector to several runs.
    dialogue.clear();
    for (std::string l; std::getline(in, l);) {
      // Stays true from the first exact match on, so later prompts are kept as lines too. If the
      // prompt never appears, the dialogue comes back empty.
      started = started || l == kFilePrompt;
      if (started) dialogue.push_back(l);
    }
    return r;
  }
  static inline const std::string kFilePrompt = " Enter FS5F file name or unit number (N, R to initz):";
};

const Lines kMenu = {" ENTER  0 TO END EXECUTION,",
                     "        1 FOR I*1, 2 FOR I*2, 4 FOR I*4 RECORDS,",
                     "       -1 FOR NEW INPUT UNIT,",
                     "       -2 FOR NEW DATASET ON SAME VOLUME,",
                     "       -3 TO SPECIFY DEFAULT WORD RANGE,",
                     "       -4 IF PROCESSING VOLMAR CALIBRATION DATASET,",
                     "       -5 TO RESET OPTIONS, OR",
                     "       -6 TO PRINT DATASET NAME AND ATTRIBUTES"};
// These eight lines are answered by three inputs in a row: print width, data type, then PRINT or
// something else for change mode.
const Lines kOptions = {" ENTER 1 FOR PRINT IN I5 OR F5, 2 FOR I10 OR F10",
                        " ENTER 1 FOR INTEGER,",
                        "       2 FOR INTEGER OR CHARACTER (ENTER CHARACTER DATA IN QUOTES),",
                        "       3 FOR REAL, OR",
                        "       4 FOR REAL OR CHARACTER (ENTER CHARACTER DATA IN QUOTES)",
                        "       5 FOR INTEGER AND REAL",
                        " ENTER 'PRINT' TO ONLY PRINT RECORDS OR <RETURN> TO CHANGE RECORDS",
                        " ?"};
const Lines kRecordPrompt = {" ENTER  0 TO END,", "       -1 TO CLOSE FILE,", "       -2 TO CHANGE PRINT OPTION, OR",
                             "       RECORD NUMBER"};
const std::string kPrintPrompt =
    " ENTER FIRST AND LAST WORD POSITION, '-1 0' FOR ALL OR '0 0' TO END PRINTING";
const Lines kChangePrompt = {" ENTER WORD POSITION AND NEW VALUE, ", "       '-1 0' TO PRINT OR ",
                             "       '0 0' TO END CHANGES"};
const Lines kRecordMenu = {" ENTER  0 FOR NEW RECORD, ", "       -1 TO PRINT, ", "        1 TO WRITE RECORD OR,",
                           "        2 FOR SAME RECORD"};

// The left side is taken by value, so a chain of transcript pieces grows one vector from left to
// right and leaves the shared constants as they were.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// With 4-byte words, record 2 holds 201 to 225. The answer 5 3 pulls the first word down to 3 and
// prints 203 alone; -1 0 prints 25 words as lines of 10, 10 and 5; 3 40 cuts the last word to 25
// and leaves 23 words.
TEST_F(Gravilon, PrintingARecordFollowsTheTranscript) {
  Lines got;
  const auto r = run("VIEW\n4\n1\n1\nPRINT\n2\n5 3\n-1 0\n3 40\n0 0\n0\n0\n", got);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string file = path("oper") + "/VIEW";
  const Lines want =
      Lines{kFilePrompt, " File to be accessed is: " + file + " on unit: 20", ""} + kMenu + kOptions +
      kRecordPrompt +
      Lines{" RECORD      2 SUCCESSFULLY READ FROM UNIT  20", kPrintPrompt,
            "0*** WARNING - FIRST WORD TO BE PROCESSED (   5) EXCEEDS LAST WORD TO BE PROCESSED (   3). FIRST WORD "
            "SET TO    3.",
            " CONTENTS OF RECORD      2, WORDS      3 THRU      3, IN 10(1X,I5) FORMAT", "   203", kPrintPrompt,
            " CONTENTS OF RECORD      2, WORDS      1 THRU     25, IN 10(1X,I5) FORMAT",
            "   201   202   203   204   205   206   207   208   209   210",
            "   211   212   213   214   215   216   217   218   219   220", "   221   222   223   224   225",
            kPrintPrompt,
            "0*** WARNING - LAST WORD TO BE PROCESSED (  40) EXCEEDS MAXIMUM WORDS IN RECORD (  25). LAST WORD SET "
            "TO   25.",
            " CONTENTS OF RECORD      2, WORDS      3 THRU     25, IN 10(1X,I5) FORMAT",
            "   203   204   205   206   207   208   209   210   211   212",
            "   213   214   215   216   217   218   219   220   221   222", "   223   224   225", kPrintPrompt} +
      kRecordPrompt + kMenu + Lines{"0- PROCESSING COMPLETED -"};
  EXPECT_EQ(got, want);
}

TEST_F(Gravilon, ChangesAreWrittenOnlyWhenAsked) {
  Lines got;
  // Word size 2 on the 100-byte record: 50 words. Record 1 word 3 (bytes 5-6)
  // becomes -7 and is written; record 2 word 1 is changed but not written.
  // "print" in lower case selects change mode.
  const auto r = run("VIEW\n2\n1\n2\nprint\n1\n3 -7\n60 1\n0 0\n1\n2\n1 'AB'\n0 0\n0\n0\n0\n0\n", got);
  EXPECT_EQ(r.status, 0);
  // Position 60 is past the 50 words, so it gives the error and the prompt again. The four zeros
  // closing the answers leave, in turn, the record menu, the warning about the unwritten change,
  // the record prompt and the main menu.
  const Lines want =
      Lines{kFilePrompt, " File to be accessed is: " + path("oper") + "/VIEW on unit: 20", ""} + kMenu + kOptions +
      kRecordPrompt + Lines{" RECORD      1 SUCCESSFULLY READ FROM UNIT  20"} + kChangePrompt + kChangePrompt +
      Lines{" *** ERROR - INVALID WORD POSITION. LRECL IS   100."} + kChangePrompt + kRecordMenu +
      Lines{" RECORD      1 SUCCESSFULLY WRITTEN TO UNIT  20"} + kRecordPrompt +
      Lines{" RECORD      2 SUCCESSFULLY READ FROM UNIT  20"} + kChangePrompt + kChangePrompt + kRecordMenu +
      Lines{"0*** WARNING - RECORD WAS CHANGED BUT WAS NOT WRITTEN.", " ENTER 0 TO CONTINUE OR ",
            "       1 TO WRITE RECORD"} +
      kRecordPrompt + kMenu + Lines{"0- PROCESSING COMPLETED -"};
  EXPECT_EQ(got, want);
  // Bytes 5 to 8 of the file held the 4-byte word 102. Replacing its low half by -7 leaves the
  // high half 0, hence the pair (-7, 0). Offset 100 starts record 2, whose first word is still
  // 201, so 'AB' did not reach the disk.
  EXPECT_EQ(python_out("import struct\n"
                       "d=open('oper/VIEW','rb').read()\n"
                       "print(struct.unpack_from('<hh',d,4), struct.unpack_from('<i',d,100))\n"),
            "(-7, 0) (201,)\n");
}

TEST_F(Gravilon, QuitWordsAndRefusedFiles) {
  struct Case {
    const char* answers;
    Lines want;
  };
  // A refused name leads back to the file prompt instead of ending the run, so the third case
  // needs its own END. QUITX also shows that a quit word must match as a whole and not as a
  // prefix.
  const Case cases[] = {
      {"q\n", {kFilePrompt, "0- PROCESSING COMPLETED -"}},
      {"quit\n", {kFilePrompt, "0- PROCESSING COMPLETED -"}},
      // QUITX is a file name, not in the lists; a record above the buffer is refused.
      {"QUITX\nHUGE\nEND\n",
       {kFilePrompt, kFilePrompt, " File to be accessed is: " + path("oper") + "/HUGE on unit: 23", "",
        "  WARNING, Cannot open desired file", kFilePrompt, "0- PROCESSING COMPLETED -"}},
  };
  for (const auto& c : cases) {
    Lines got;
    const auto r = run(c.answers, got);
    EXPECT_EQ(r.status, 0) << c.answers;
    EXPECT_EQ(got, c.want) << c.answers;
  }
  // A 100-byte record holds no logical record of 124 bytes: no block is read.
  Lines got;
  EXPECT_EQ(run("VIEW\n-4\n4\n1\n1\nPRINT\n5\n0\n0\n", got).status, 0);
  // The 18 lines are 4 of record prompt, 1 error, 4 of record prompt again, 8 of menu and the end
  // line. Change this number together with any of those blocks.
  const Lines tail(got.end() - 18, got.end());
  EXPECT_EQ(tail, kRecordPrompt +
                      Lines{" *** ERROR - RECORD LENGTH OF   100 BYTES IS TOO SMALL FOR A CALIBRATION DATASET."} +
                      kRecordPrompt + kMenu + Lines{"0- PROCESSING COMPLETED -"});

  // The end of the answers ends the process with the unit service's message.
  const auto r = run("VIEW\n", got);
  // VIEW is the last answer, so the next read, at the menu, meets the end of input. The process
  // must then end with status 2 and say so on standard error.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("uio: read on unit 5"), std::string::npos) << r.err;
}

TEST_F(Gravilon, CalibrationBlocksAndMenuOptions) {
  // CALB: blocks of 1240 bytes hold 10 logical records of 31 words; word j of
  // block k holds 1000 k + j.
  python("import struct\n"
         "open('oper/CALB','wb').write(b''.join(struct.pack('<310i',*[1000*k+j for j in range(1,311)]) "
         "for k in range(1,4)))\n");
  Lines got;
  const auto r =
      run("CALB\n-4\n-6\n9\n4\n1\n1\nPRINT\n23\n-1 0\n0 0\n0\n-5\n-3\n61 62\n1\n1\n5\n\n1\n-1 0\n0 0\n0\n0\n", got);
  EXPECT_EQ(r.status, 0);
  // Gives the index of the first line equal to the text, or the number of lines when there is
  // none. A result below n therefore means that the line was printed.
  const auto at = [&](const std::string& line) {
    return std::find(got.begin(), got.end(), line) - got.begin();
  };
  const auto n = static_cast<std::ptrdiff_t>(got.size());
  EXPECT_LT(at(" *** NOTE - VOLMAR CALIBRATION DATASET OPTION SET."), n);
  // -6: 3 blocks of 10 logical records; 9 is no answer of the menu.
  const auto six = at("  File to be accessed is:  CALB   on unit:  21");
  // Stops the test here if the line is missing or too near the end, since the slice below takes 11
  // lines: 3 of answer and the 8 of the menu.
  ASSERT_LT(six + 11, n);
  const Lines after_six = Lines{"  File to be accessed is:  CALB   on unit:  21", "",
                                " *** NOTE - NUMBER OF LOGICAL RECORDS IN DATASET IS     30."} +
                          kMenu;
  EXPECT_EQ(Lines(got.begin() + six, got.begin() + six + 11), after_six);
  // Record 23 is in block 3, words 63-93.
  const auto note = at(" *** NOTE - RECORD NUMBER SET TO      3.");
  ASSERT_LT(note, n);
  // Record 23 is the third in its block: (23 - 1) / 10 gives block 3, and two records of 31 words
  // come before it, so it starts at word 63. Its 31 words need four lines of print; this slice
  // ends with the third, at word 92.
  EXPECT_EQ(Lines(got.begin() + note, got.begin() + note + 8),
            (Lines{" *** NOTE - RECORD NUMBER SET TO      3.",
                   " *** NOTE - DEFAULT WORD RANGE FOR PRINTING IS    63 THRU    93.",
                   " RECORD      3 SUCCESSFULLY READ FROM UNIT  21", kPrintPrompt,
                   " CONTENTS OF RECORD      3, WORDS     63 THRU     93, IN 10(1X,I5) FORMAT",
                   "  3063  3064  3065  3066  3067  3068  3069  3070  3071  3072",
                   "  3073  3074  3075  3076  3077  3078  3079  3080  3081  3082",
                   "  3083  3084  3085  3086  3087  3088  3089  3090  3091  3092"}));
  EXPECT_LT(at(" *** NOTE - VOLMAR CALIBRATION DATASET AND FIRST AND LAST WORDS TO BE PROCESSED OPTIONS RESET."), n);
  // Bytes 61-62 of record 1 (word 16, 1016 = F8 03 00 00) print signed; data
  // type 5 only prints, whatever the mode answer.
  const auto bytes = at(" CONTENTS OF RECORD      1, WORDS     61 THRU     62, IN 10(1X,F5.1) FORMAT");
  ASSERT_LT(bytes, n);
  // Just the print prompt stands between the read message and the heading. The empty mode answer
  // would otherwise choose change mode, so this shows that no change prompt came.
  EXPECT_EQ(got[static_cast<std::size_t>(bytes - 2)], " RECORD      1 SUCCESSFULLY READ FROM UNIT  21");
  // Data type 5 prints the same words twice, first as reals and then as integers. Byte 61 is the
  // first byte of word 16 because 15 words of 4 bytes precede it.
  EXPECT_EQ(Lines(got.begin() + bytes + 1, got.begin() + bytes + 4),
            (Lines{"   0.0   0.0", " CONTENTS OF RECORD      1, WORDS     61 THRU     62, IN 10(1X,I5) FORMAT",
                   "    -8     3"}));
}

TEST_F(Gravilon, TheProgramStartsUpAndCopiesListingsToThePunchFile) {
  fs::create_directory("locks");
  env_.set("locks_dir", path("locks"));
  std::ofstream("answers") << "TTY\nTTY\npunch.txt\nVIEW\n4\n1\n1\nPRINT\n3\n24 25\n0 0\n0\n0\n";
  const std::string cmd = std::string(VOLMAR_BUILD_DIR) + "/gravilon < answers > out.txt 2> err.txt";
  // Runs the built program through the shell. TTY, TTY and punch.txt answer its start-up
  // questions, and the viewer's own dialogue begins with VIEW.
  const int ws = std::system(cmd.c_str());
  // The value from system is a wait status, and WEXITSTATUS means something only after WIFEXITED
  // has held.
  ASSERT_TRUE(WIFEXITED(ws));
  EXPECT_EQ(WEXITSTATUS(ws), 0);
  const Lines out = volmar_test::read_lines(path("out.txt"));
  // Searched for anywhere in the output, because the start-up dialogue and page header come before
  // it.
  EXPECT_NE(std::find(out.begin(), out.end(), " RECORD      3 SUCCESSFULLY READ FROM UNIT  20"), out.end());
  EXPECT_EQ(volmar_test::read_lines(path("err.txt")), Lines{});
  // The punch file holds the listing and the end line only.
  EXPECT_EQ(volmar_test::read_lines(path("punch.txt")),
            (Lines{" CONTENTS OF RECORD      3, WORDS     24 THRU     25, IN 10(1X,I5) FORMAT", "   324   325",
                   "0- PROCESSING COMPLETED -"}));
  // The locks of start-up were taken on the lock directory.
  EXPECT_FALSE(fs::is_empty(path("locks")));
}

}  // namespace
