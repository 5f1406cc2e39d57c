// The format engine: parsing of format texts as the code quotes them, record
// control, input rules, list-directed forms and internal files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/format.hpp"
#include "platform/uio.hpp"

namespace {

using uio::Ref;
using uio::Val;

struct Collect final : uio::engine::RecordSink {
  std::vector<std::string> records;
  int fail_at = 0;  // the put that fails (1-based), 0 never
  int put(std::string_view rec) override {
    records.emplace_back(rec);
    return static_cast<int>(records.size()) == fail_at ? 5 : 0;
  }
};

struct Lines final : uio::engine::RecordSource {
  std::vector<std::string> lines;
  std::size_t next_line = 0;
  explicit Lines(std::vector<std::string> l) : lines(std::move(l)) {}
  int next(std::string_view& rec) override {
    if (next_line >= lines.size()) return uio::kEnd;
    rec = lines[next_line++];
    return 0;
  }
};

std::vector<std::string> render(const char* fmt, std::vector<Val> items, int* status = nullptr) {
  const uio::engine::Format* f = uio::engine::parse(fmt);
  EXPECT_NE(f, nullptr) << fmt;
  if (!f) return {"<bad format>"};
  Collect sink;
  int st = uio::engine::render(*f, items, sink);
  if (status)
    *status = st;
  else
    EXPECT_EQ(st, 0) << fmt;
  return sink.records;
}

using Records = std::vector<std::string>;

TEST(FormatParse, SourceFormsAccepted) {
  struct Case { const char* fmt; std::vector<Val> items; Records want; };
  const Case cases[] = {
      {"(I  8)", {12345}, {"   12345"}},           // formats built with widths in 3 columns
      {"(F  8.  2)", {3.14159f}, {"    3.14"}},
      {"( 1 X , I 3 )", {7}, {"   7"}},
      {"(001X,'?')", {}, {" ?"}},                  // leading zeros in a count
      {"(2x,i3,1x,a)", {5, "q"}, {"    5 q"}},      // lower case
      {"('a' 'b','c')", {}, {"abc"}},              // no comma between literals
      {"('it''s',' ''-1 0'' FOR ALL')", {}, {"it's '-1 0' FOR ALL"}},
      {"('''')", {}, {"'"}},
      {"(\"say \"\"hi\"\"\")", {}, {"say \"hi\""}},
      {"(3Habc,2X,1H',4h  x )", {}, {"abc  '  x "}},  // Hollerith takes exactly n characters
      {"(I3)  trailing text after the format", {5}, {"  5"}},
      {"(2(1X,2('ab')))", {}, {" abab abab"}},     // nested groups
      {"('x'/'y'2/'z')", {}, {"x", "y", "", "z"}},
      {"(TR2,'a',TL2,'b')", {}, {" ba"}},
      {"(I3,:,' more')", {5}, {"  5"}},            // a colon stops when the items are used up
  };
  for (const Case& c : cases) EXPECT_EQ(render(c.fmt, c.items), c.want) << c.fmt;
}

TEST(FormatParse, MalformedTextsAreRejected) {
  const char* bad[] = {"",       "I3",         "(I3",       "(Q5)", "(F8)",    "(I)",   "(5H ab)",
                       "('abc)", "(0I3)",      "(2'x')",    "(T0)", "(A0)",    "(I3,,", "(A9999999)",
                       "(E9.3E)", "(3P,F8.2)", "((((((((((((((((((I3))))))))))))))))))",
                       // refused as gfortran refuses them; counts past the documented maximum
                       "(I3.5)", "(0/)", "(0X,I3)", "(F1048577.2)", "(F8.1048577)", "(1048577X)", "(T1048577)"};
  for (const char* f : bad) EXPECT_EQ(uio::engine::parse(f), nullptr) << f;
  char buf[4];
  EXPECT_EQ(uio::write_to(buf, "(I3", {1}), uio::kBadFormat);
  EXPECT_EQ(std::string(buf, 4), "    ");
}

TEST(FormatParse, RuntimeFormatIsParsedByContentNotByAddress) {
  char fmt[] = "(I  3)";
  EXPECT_EQ(render(fmt, {5}), Records{"  5"});
  fmt[4] = '5';  // same buffer, new width
  EXPECT_EQ(render(fmt, {5}), Records{"    5"});
}

TEST(FormatRecords, ReversionRestartsAtTheLastTopLevelGroupOnANewRecord) {
  EXPECT_EQ(render("(' N=',I2,2(1X,I1))", {10, 1, 2, 3, 4, 5}), (Records{" N=10 1 2", " 3 4", " 5"}));
  EXPECT_EQ(render("(' VALUES:',3I3)", {1, 2, 3, 4}), (Records{" VALUES:  1  2  3", " VALUES:  4"}));
  // the message text repeats ahead of each further run of 50 characters
  std::string chars(60, 'x');
  Records r = render("('+BAD: ', 50A1)", {Val::pieces(chars, 1)});
  EXPECT_EQ(r, (Records{"+BAD: " + std::string(50, 'x'), "+BAD: " + std::string(10, 'x')}));
}

TEST(FormatRecords, ItemsTheFormatCannotTakeFailDeterministically) {
  int st = 0;
  // a debug line whose reversion meets a character item with I3
  Records r = render("(' L=',I3,' S=',3A1)", {5, Val::pieces("abcd", 1)}, &st);
  EXPECT_EQ(st, uio::kItemMismatch);
  EXPECT_EQ(r, (Records{" L=  5 S=abc", " L="}));
  r = render("('x')", {1}, &st);  // no data descriptor at all
  EXPECT_EQ(st, uio::kItemMismatch);
  EXPECT_EQ(r, Records{"x"});
  struct Case { const char* fmt; Val item; };
  const Case mismatches[] = {{"(I3)", "ab"}, {"(A)", 3}, {"(F5.1)", "ab"}, {"(I3)", 1.5f}, {"(I3)", true}};
  for (const Case& c : mismatches) {
    render(c.fmt, {c.item}, &st);
    EXPECT_EQ(st, uio::kItemMismatch) << c.fmt;
  }
}

TEST(FormatRecords, AFailedRecordEndsTheTransferWithItsStatus) {
  const uio::engine::Format* f = uio::engine::parse("('a'/'b'/'c')");
  ASSERT_NE(f, nullptr);
  Collect sink;
  sink.fail_at = 2;
  EXPECT_EQ(uio::engine::render(*f, {}, sink), 5);
  EXPECT_EQ(sink.records, (Records{"a", "b"}));
}

TEST(FormatRecords, RecordLengthAndIdleRunsAreBounded) {
  int st = 0;
  // a record of 10^12 columns, 10^12 or 10^18 steps that write nothing: a format error, at once
  const char* refused[] = {"(1000000(1000000X),A)", "(1000000(1000000(1000000X)))", "(1000000(1000000(1000000(TL1))))",
                           "(1000000(1000000(T1,'ab')))", "(1000000(1000000(1000000(:))),I3)"};
  for (const char* f : refused) {
    render(f, {"x"}, &st);
    EXPECT_EQ(st, uio::kBadFormat) << f;
  }
  // the longest record is allowed; one column more is not
  Records r = render("(T1048576,'x')", {});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].size(), uio::kMaxRecordLength);
  render("(T1048576,'xy')", {}, &st);
  EXPECT_EQ(st, uio::kBadFormat);
  // a format that keeps writing records does what it asks
  EXPECT_EQ(render("(50(40/))", {}).size(), 2001u);
  std::int32_t i = 0;
  EXPECT_EQ(uio::read_from("12", "(1000000(1000000X),I2)", {i}), uio::kBadFormat);
}

TEST(FormatRecords, ArraysAndPiecesAreOneItemPerElement) {
  const std::int32_t ints[] = {1, 2, 3};
  const std::int16_t shorts[] = {-4, 5};
  const double d[] = {0.5};
  EXPECT_EQ(render("(5I3,F5.2)", {Val::ints(ints), Val::shorts(shorts), Val::reals8(d)}),
            Records{"  1  2  3 -4  5 0.50"});
  // words of four characters; a short last word is padded with blanks
  EXPECT_EQ(render("(3A4,'|')", {Val::pieces("ABCDEFGHIJ", 4)}), Records{"ABCDEFGHIJ  |"});
}

TEST(FormatScan, FieldsPaddingAndTypes) {
  std::int32_t i = -1, j = -1;
  char a = '?', b = '?';
  char text[6];
  float r = -1;
  // a short record is padded with blanks
  ASSERT_EQ(uio::read_from("*7", "(A1,A1,1X,I5)", {Ref({&a, 1}), Ref({&b, 1}), i}), 0);
  EXPECT_EQ(std::string() + a + b, "*7");
  EXPECT_EQ(i, 0);
  ASSERT_EQ(uio::read_from("ab 12.5", "(A2,1X,G20.0)", {Ref(text), r}), 0);
  EXPECT_EQ(std::string(text, 6), "ab    ");
  EXPECT_EQ(r, 12.5f);
  ASSERT_EQ(uio::read_from("xxxxx   42", "(T9,I2)", {i}), 0);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(uio::read_from("12", "(I1,I1)", {i, j}), 0);
  EXPECT_EQ(i * 10 + j, 12);
  // errors: bad characters, range, a literal in an input format, a type that does not fit
  EXPECT_EQ(uio::read_from("1x", "(I2)", {i}), uio::kBadNumber);
  EXPECT_EQ(uio::read_from("-2147483648", "(I11)", {i}), uio::kOutOfRange);
  EXPECT_EQ(uio::read_from("12", "('a',I2)", {i}), uio::kBadFormat);
  EXPECT_EQ(uio::read_from("12", "(I2)", {r}), uio::kItemMismatch);
  EXPECT_EQ(uio::read_from("12", "(F2.0)", {i}), uio::kItemMismatch);
  EXPECT_EQ(uio::read_from("12", "(A2)", {i}), uio::kItemMismatch);
  // an internal file is one record
  EXPECT_EQ(uio::read_from("12", "(I2/I2)", {i, j}), uio::kEnd);
}

TEST(FormatScan, SlashAndReversionTakeFurtherRecords) {
  const uio::engine::Format* f = uio::engine::parse("(I3)");
  ASSERT_NE(f, nullptr);
  std::int32_t v[3] = {};
  Lines src({"  1 junk", "  2", "  3", "  4"});
  Ref items[] = {Ref::ints(v)};
  ASSERT_EQ(uio::engine::scan(*f, items, src), 0);
  EXPECT_EQ(v[0] * 100 + v[1] * 10 + v[2], 123);
  EXPECT_EQ(src.next_line, 3u);  // the rest of the last record is skipped, not the next one
  Lines none({});
  EXPECT_EQ(uio::engine::scan(*f, items, none), uio::kEnd);
  // a read with no items skips one record
  Lines two({"a", "b"});
  ASSERT_EQ(uio::engine::scan(*uio::engine::parse("(A)"), {}, two), 0);
  EXPECT_EQ(two.next_line, 1u);
}

TEST(ListOutput, OneRecordInTheDocumentedLayout) {
  std::string rec;
  struct Case { std::vector<Val> items; const char* want; };
  const Case cases[] = {
      {{"ENTER UEROR"}, " ENTER UEROR"},
      {{" NPUNIT=", 12}, "  NPUNIT=          12"},
      {{"a", "b", 3, "c"}, " ab           3 c"},
      {{1, -2147483647 - 1}, "           1 -2147483648"},
      {{std::int64_t{-1234567890123}}, " -1234567890123"},
      {{true, false}, " T F"},
      {{1.5f}, "   1.5000000    "},
      {{-1099511627776.0f}, " -0.10995116E+13"},  // -2**40
      {{0.25}, "    0.2500000000000000    "},
      {{}, " "},
  };
  for (const Case& c : cases) {
    uio::engine::render_list(c.items, rec);
    EXPECT_EQ(rec, c.want);
  }
}

TEST(ListInput, SeparatorsNullsSlashAndQuotes) {
  std::int32_t i = -1, j = -1, k = -1;
  float r = -1;
  char t[5];
  ASSERT_EQ(uio::read_list_from(" 12, 3.5 'it''s'", {i, r, Ref(t)}), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(r, 3.5f);
  EXPECT_EQ(std::string(t, 5), "it's ");
  i = j = k = -1;
  ASSERT_EQ(uio::read_list_from(",, 7", {i, j, k}), 0);  // null values leave their items alone
  EXPECT_EQ(i, -1);
  EXPECT_EQ(j, -1);
  EXPECT_EQ(k, 7);
  i = j = k = -1;
  ASSERT_EQ(uio::read_list_from("1 , 2/ 9", {i, j, k}), 0);  // "/" ends the list
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, 2);
  EXPECT_EQ(k, -1);
  ASSERT_EQ(uio::read_list_from("toolongtext,5", {Ref(t), i}), 0);  // unquoted text ends at a separator
  EXPECT_EQ(std::string(t, 5), "toolo");
  EXPECT_EQ(i, 5);
  ASSERT_EQ(uio::read_list_from("\"a,b\" -2", {Ref(t), i}), 0);
  EXPECT_EQ(std::string(t, 5), "a,b  ");
  EXPECT_EQ(i, -2);
  ASSERT_EQ(uio::read_list_from("\t8\t9 ", {i, j}), 0);  // tabs separate like blanks
  EXPECT_EQ(i * 10 + j, 89);
  EXPECT_EQ(uio::read_list_from("abc", {i}), uio::kBadNumber);
  EXPECT_EQ(uio::read_list_from("'5'", {i}), uio::kBadNumber);
  EXPECT_EQ(uio::read_list_from("1.5", {i}), uio::kBadNumber);
  EXPECT_EQ(uio::read_list_from("-2147483648", {i}), uio::kOutOfRange);
  EXPECT_EQ(uio::read_list_from("4", {i, j}), uio::kEnd);
  EXPECT_EQ(uio::read_list_from("", {i}), uio::kEnd);
}

TEST(ListInput, ContinuesOnTheNextRecord) {
  std::int32_t v[4] = {-1, -1, -1, -1};
  Ref items[] = {Ref::ints(v)};
  Lines src({"1", "", "2,", ",4 99"});  // the comma ending a record separates; the next one is a null
  ASSERT_EQ(uio::engine::scan_list(items, src), 0);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], -1);
  EXPECT_EQ(v[3], 4);
}

TEST(InternalWrite, TheBufferIsOneBlankFilledRecord) {
  char buf[10];
  ASSERT_EQ(uio::write_to(buf, "(I3)", {5}), 0);
  EXPECT_EQ(std::string(buf, 10), "  5       ");
  // the template trick: a count written into a format held in a buffer
  char fmt[] = "(   X,'?')";
  ASSERT_EQ(uio::write_to(std::span<char>(fmt + 1, 3), "(I3)", {1}), 0);
  ASSERT_EQ(uio::write_to(buf, fmt, {}), 0);
  EXPECT_EQ(std::string(buf, 10), " ?        ");
  EXPECT_EQ(uio::write_to(std::span<char>(buf, 5), "(A)", {"abcdefgh"}), uio::kRecordOverflow);
  EXPECT_EQ(std::string(buf, 5), "abcde");
  EXPECT_EQ(uio::write_to(buf, "(I2/I2)", {1, 2}), uio::kRecordOverflow);
  EXPECT_EQ(std::string(buf, 10), " 1        ");
}

}  // namespace
