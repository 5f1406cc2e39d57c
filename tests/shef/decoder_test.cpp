// SHEF message decoding end to end: golden inputs decoded with the test
// parameter file (current date 15 August 2026) into the one-line and two-line
// forms and the error file; CRLF twins; the stops of a run.
#include <gtest/gtest.h>

#include <string>

#include "shef/shef.hpp"
#include "shef_fixture.hpp"
#include "support/files.hpp"

using namespace volmar::shef;
using volmar_test::ShefRun;

namespace {

std::string golden(const std::string& name) { return volmar_test::slurp(std::string(VOLMAR_TEST_DATA) + "/" + name); }

class ShefDecoder : public ShefRun {
 protected:
  struct Result {
    std::string out, err;
    DecodeOutcome outcome;
  };
  // Decodes `input` in output form `form` with parameter file `parm`.
  Result decode(const std::string& input, char form, const std::string& parm, int read_fault = 0) {
    TearDown();
    write_file("in", input);
    write_file("parm", parm);
    EXPECT_EQ(uio::open(kIn, uio::OpenSpec{path("in"), uio::Status::Old}), 0);
    EXPECT_EQ(uio::open(kParm, uio::OpenSpec{path("parm"), uio::Status::Old}), 0);
    EXPECT_EQ(uio::open(kOut, uio::OpenSpec{path("out"), uio::Status::Replace}), 0);
    EXPECT_EQ(uio::open(kErr, uio::OpenSpec{path("err"), uio::Status::Replace}), 0);
    put_unit(Stream::In, kIn);
    put_unit(Stream::Parm, kParm);
    put_unit(Stream::Out, kOut);
    put_unit(Stream::Error, kErr);
    put_unit(Stream::Copy, -1);
    shfmot(FormCmd::PutValue, form);
    if (read_fault) uio::inject_fault(uio::Op::Read, read_fault);
    shdcod();
    uio::clear_faults();
    Result r;
    r.outcome = last_decode_outcome();
    for (int u : {kIn, kParm, kOut, kErr}) uio::close(u);
    r.out = volmar_test::slurp(path("out"));
    r.err = volmar_test::slurp(path("err"));
    return r;
  }
};

TEST_F(ShefDecoder, GoldenMessagesInBothTextForms) {
  const std::string input = golden("messages.shef");
  const Result one = decode(input, '1', fixture_parm());
  EXPECT_EQ(one.out, golden("messages.out1"));
  EXPECT_EQ(one.err, golden("messages.err"));
  EXPECT_FALSE(one.outcome.stopped);
  EXPECT_FALSE(one.outcome.write_failed);
  const Result two = decode(input, '2', fixture_parm());
  EXPECT_EQ(two.out, golden("messages.out2"));
  EXPECT_EQ(two.err, golden("messages.err"));

  // The CRLF twin gives the same files byte for byte.
  std::string crlf;
  for (const char c : input) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const Result twin = decode(crlf, '1', fixture_parm());
  EXPECT_EQ(twin.out, one.out);
  EXPECT_EQ(twin.err, one.err);
}

TEST_F(ShefDecoder, RunsStopAtTheLimitAndWithoutFactors) {
  // Error limit 2 ("**" section): the third error line is never reached.
  std::string parm = fixture_parm();
  parm.replace(parm.find("** ERROR LIMIT\n  50"), std::string("** ERROR LIMIT\n  50").size(), "** ERROR LIMIT\n   2");
  const Result limited = decode(".A STN 0815 Z DH08/HG X\n.A STN 0815 Z DH08/HG Y\n.A STN 0815 Z DH08/HG 3\n", '1', parm);
  EXPECT_TRUE(limited.outcome.stopped);
  EXPECT_EQ(limited.out, "");

  // No "*1" section: decoding stops at the first parameter code.
  std::string nofactors = fixture_parm();
  nofactors.replace(0, nofactors.find("*2"), "");
  const Result stopped = decode(".A STN 0815 Z DH08/HG 1\n.A STN 0815 Z DH08/HG 2\n", '1', nofactors);
  EXPECT_TRUE(stopped.outcome.stopped);
  EXPECT_EQ(stopped.out, "");
  EXPECT_NE(stopped.err.find("PE conversion factors"), std::string::npos) << stopped.err;
}

TEST_F(ShefDecoder, ReadErrorStopsTheRun) {
  // Reads of the input and of the parameter file both count; loading the
  // tables takes a few hundred, so the 1500th read is one of the input's lines.
  std::string input;
  for (int i = 0; i < 3000; ++i) input += ".A STN 0815 Z DH08/HG " + std::to_string(i) + "\n";
  const Result r = decode(input, '1', fixture_parm(), 1500);
  EXPECT_TRUE(r.outcome.stopped);
  EXPECT_NE(r.err.find("File read error while accessing data file"), std::string::npos) << r.err;
  const Result whole = decode(input, '1', fixture_parm());
  EXPECT_FALSE(whole.outcome.stopped);
  EXPECT_GT(whole.out.size(), r.out.size());
  EXPECT_EQ(whole.out.compare(0, r.out.size(), r.out), 0);  // what was written before the stop stands
}

}  // namespace
