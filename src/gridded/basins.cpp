// The basin-boundary file program: basin definition cards to the text file of
// boundary points, and the text file to the binary file of HRAP points.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "frame/tokens.hpp"
#include "platform/os.hpp"
#include "platform/uio.hpp"
#include "volmar/basins.h"
#include "volmar/hrap.h"

namespace volmar::gridded {
namespace {

// Turns basin definition cards into a text file of latitude and longitude points, and that text
// into binary records of HRAP points. create_bas_bound_main builds the file names from tokens and
// arguments and decides whether both steps run or just the second. The card step keeps its state
// in a Reader, because a point list may span several cards, and passes finished lists to
// write_basin. create_bas_bound_bin reads that text back, so the two must agree on its layout.
constexpr std::string_view kDelimiters = "\t,() \n";
constexpr std::int64_t kMostPoints = 10'000'000;

// The next token of `line` from `pos` (delimiters skipped); "" when none is left.
std::string_view next_token(std::string_view line, std::size_t& pos) {
  // Parentheses and commas separate tokens just as blanks do, so "(35.5,97.25)" yields 35.5 and
  // then 97.25. The result is a view into `line` and must not outlive its text.
  std::size_t b = line.find_first_not_of(kDelimiters, pos);
  if (b == std::string_view::npos) {
    pos = line.size();
    return {};
  }
  std::size_t e = line.find_first_of(kDelimiters, b);
  if (e == std::string_view::npos) e = line.size();
  pos = e;
  return line.substr(b, e - b);
}

bool closes_list(std::string_view t) { return t == "AREA" || t == "ELEV" || t == "END"; }

// `path` followed by `file`.
std::string build_filename(std::string_view path, std::string_view file) {
  std::string s(path);
  s += file;
  return s;
}

// One basin in the text file: the head line (the name always XXX, the order
// -1) and one line per point.
int write_basin(const std::string& id, int order, const std::vector<float>& lat, const std::vector<float>& lon,
                std::ostream& out) {
  // create_bas_bound_bin reads these four blank-separated fields back, so the filler name has to
  // stay. Identifier ABCD with the single point 35.5, 97.25 gives "ABCD XXX -1 1" and then
  // "35.5000  97.2500".
  out << id << " XXX " << order << ' ' << lat.size() << '\n';
  for (std::size_t k = 0; k < lat.size(); ++k)
    out << platform::format_c_locale("%.4f  %.4f\n", static_cast<double>(lat[k]), static_cast<double>(lon[k]));
  return 1;
}

[[noreturn]] void fail(std::string_view text) {
  uio::print_out(text);
  uio::quit(1);
}

// Compares the files themselves, not the spelling of the paths. An error, such as an output that
// does not exist yet, counts as two different files.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

[[noreturn]] void cards_open_failed(const std::string& in, const std::string& out) {
  fail("Error when attempting to open infile or outfile \n infile name=" + in + "\n outfile name=" + out + "\n");
}

// The card reader's state between lines.
struct Reader {
  bool open = false;      // a point list is being collected
  bool have_lat = false;  // a latitude waits for its longitude
  float lat = 0;
  std::string id;
  std::vector<float> lats, lons;

  void reset() {  // what set_variables does: count -1, the rest 0
    open = have_lat = false;
    lat = 0;
    id.clear();
    lats.clear();
    lons.clear();
  }
};

int create_bas_bound_ascii(const std::string& cards, const std::string& text) {
  // This has to come before the output is opened: truncation would empty a card file that is also
  // the output.
  if (same_file(cards, text)) cards_open_failed(cards, text);
  std::ifstream in(cards);
  if (!in) cards_open_failed(cards, text);
  std::ofstream out(text, std::ios::trunc);
  if (!out) cards_open_failed(cards, text);

  Reader r;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view l(line);
    std::size_t pos = 0;
    std::string_view t = next_token(l, pos);
    if (t == "BASN") {
      // A new BASN card also ends a list that is still open. A list closed earlier was written and
      // reset at the bottom of the loop, so it is not written twice.
      if (r.open && !r.lats.empty()) write_basin(r.id, -1, r.lats, r.lons, out);
      r.reset();
      t = next_token(l, pos);
      if (t == "ENGL" || t == "METR") t = next_token(l, pos);
      if (t.empty()) break;  // a BASN card without an identifier ends the reading
      r.id = std::string(t);
      // The name runs to the next "'" when the line holds one, else to the next "(".
      std::size_t quote = l.find('\'', pos);
      // Stepping over the name keeps its words from being read as coordinates. In "BASN ABCD
      // 'UPPER FORK' 35.5 97.25" reading resumes after the second quote, at 35.5. If the closing
      // quote is missing, the rest of the card is passed over.
      if (quote != std::string_view::npos) {
        std::size_t close = l.find('\'', quote + 1);
        pos = close == std::string_view::npos ? l.size() : close + 1;
      } else {
        std::size_t paren = l.find('(', pos);
        pos = paren == std::string_view::npos ? l.size() : paren;
      }
      r.open = true;
      t = next_token(l, pos);  // the BASN card never closes the list by having no coordinate
    } else {
      if (!r.open) continue;
      if (t.empty()) {  // a blank card closes the list
        r.open = false;
      }
    }
    while (r.open && !t.empty()) {
      if (closes_list(t)) {
        r.open = false;
        break;
      }
      float v = static_cast<float>(std::strtod(std::string(t).c_str(), nullptr));
      // Numbers pair up in order of arrival, across card ends too: a card ending in 35.5 and a
      // next one starting with 97.25 make one point. A latitude still waiting when the list closes
      // is dropped by the reset.
      if (!r.have_lat) {
        r.lat = v;
        r.have_lat = true;
      } else {
        r.lats.push_back(r.lat);
        r.lons.push_back(v);
        r.have_lat = false;
      }
      t = next_token(l, pos);
    }
    // True when this card has just closed the list. A basin without points is dropped silently,
    // and the reset clears the identifier so that later cards do not write it again.
    if (!r.open && !r.id.empty()) {
      if (!r.lats.empty()) write_basin(r.id, -1, r.lats, r.lons, out);
      r.reset();
    }
  }
  // Closing flushes the buffer, so a write that fails this late still shows in the returned -1.
  out.close();
  return out.fail() ? -1 : 0;
}

[[noreturn]] void bin_read_failed(const std::string& in) {
  fail("\nError reading infile in create_bas_bound_bin!\ninfile name=" + in + " \n");
}

// A fixed field of `size` bytes: the text cut to size - 1, NUL-padded.
void put_field(std::string& rec, std::string_view text, std::size_t size) {
  // Cutting at size - 1 leaves room for at least one NUL: with size 9, an identifier of ten
  // characters keeps its first eight.
  std::string f(text.substr(0, size - 1));
  f.resize(size, '\0');
  rec += f;
}

template <class T>
void put_value(std::string& rec, T v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  rec.append(b, sizeof v);
}

void create_bas_bound_bin(const std::string& text, const std::string& bin) {
  std::ifstream in(text);
  if (!in) fail("\nError opening infile in create_bas_bound_bin!\ninfile name=" + text + " \n");
  if (same_file(text, bin)) fail("\nError opening output file in create_bas_bound_bin!\noutfile name=" + bin + "\n");
  std::ofstream out(bin, std::ios::binary | std::ios::trunc);
  if (!out) fail("\nError opening output file in create_bas_bound_bin!\noutfile name=" + bin + "\n");

  std::string line;
  while (std::getline(in, line)) {
    std::istringstream head(line);
    std::string id, name;
    std::int64_t order = 0, n = -1;
    // The tests run on 64-bit values, so the casts to 32 bits below cannot change order or n. A
    // blank or short head line fails the extraction and ends the program.
    if (!(head >> id >> name >> order >> n) || n < 0 || n > kMostPoints || order < INT32_MIN || order > INT32_MAX)
      bin_read_failed(text);
    std::string rec;
    // The fixed part of a record takes 9 + 21 + 4 + 4 = 38 bytes; n pairs of x and y follow.
    put_field(rec, id, 9);
    put_field(rec, name, 21);
    put_value(rec, static_cast<std::int32_t>(order));
    put_value(rec, static_cast<std::int32_t>(n));
    for (std::int64_t k = 0; k < n; ++k) {
      float lat = 0, lon = 0;
      if (!std::getline(in, line)) bin_read_failed(text);
      std::istringstream pt(line);
      if (!(pt >> lat >> lon)) bin_read_failed(text);
      HRAP h = LatLongToHrap(lat, lon);
      put_value(rec, h.x);
      put_value(rec, h.y);
    }
    // Written in one piece after the points have been read, so a bad point line adds no partial
    // record for its basin.
    out.write(rec.data(), static_cast<std::streamsize>(rec.size()));
  }
}

int create_bas_bound_main(int argc, char** argv) {
  if (argc > 3) fail("Only 2 command line arguments allowed - Try again\n");
  std::string geo, office;
  frame::get_apps_defaults("geo_data", geo);
  frame::get_apps_defaults("wem_taz", office);
  if (geo.empty() || office.empty()) fail("Tokens geo_data and wem_taz must both be set\n");
  const std::string site = geo + "/" + office;
  uio::print_out("token valus is: " + site + "\n");
  const std::string ascii_dir = build_filename(site, "/ascii/"), bin_dir = build_filename(site, "/binary/");
  std::string text = build_filename(ascii_dir, "map_basin.dat"), bin = build_filename(bin_dir, "map_basin.bin");

  if (argc == 3) {
    std::string a1 = argv[1], a2 = argv[2];
    text = build_filename(ascii_dir, a1);
    bin = build_filename(bin_dir, a2);
    uio::print_out(" ascii_file_name=" + text + "\n");
    uio::print_out(" bin_file_name=" + bin + "\n");
    // Names given here are files of the site's own directories.
    if (a1.find('/') != std::string::npos)
      fail("\nError opening infile in create_bas_bound_bin!\ninfile name=" + text + " \n");
    if (a2.find('/') != std::string::npos)
      fail("\nError opening output file in create_bas_bound_bin!\noutfile name=" + bin + "\n");
    create_bas_bound_bin(text, bin);
    return 0;
  }
  std::string cards = build_filename(ascii_dir, "map_basin.orig");
  if (argc == 2) {
    std::string a = argv[1];
    // The word ascii runs the second step alone on the default names; the quit keeps control from
    // going on to the card step.
    if (a == "ascii") {
      uio::print_out("ascii file name=" + text + "\n");
      uio::print_out("bin file name=" + bin + "\n");
      create_bas_bound_bin(text, bin);
      uio::quit(0);
    }
    // A leading slash marks a full path, used as given. Other names are taken from the ascii
    // directory and may not contain a slash.
    if (!a.empty() && a[0] == '/') {
      cards = a;
      uio::print_out(" 1  volmar_basin_fname=" + cards + "\n");
    } else {
      cards = build_filename(ascii_dir, a);
      uio::print_out(" 2  volmar_basin_fname=" + cards + "\n");
      if (a.find('/') != std::string::npos) cards_open_failed(cards, text);
    }
  } else {
    uio::print_out("volmar basin fname=" + cards + "\n");
  }
  uio::print_out("ascii file name=" + text + "\n");
  uio::print_out("bin file name=" + bin + "\n");
  create_bas_bound_ascii(cards, text);
  create_bas_bound_bin(text, bin);
  return 0;
}

}  // namespace
}  // namespace volmar::gridded

// The qualified name selects the function inside the namespace; a plain call here would find this
// one and recurse.
extern "C" int create_bas_bound_main(int argc, char** argv) { return volmar::gridded::create_bas_bound_main(argc, argv); }
