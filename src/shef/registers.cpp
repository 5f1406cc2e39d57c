// The decoder registers: eleven routines, each with a current value and 200
// slots. A .B header saves one set of register values per column in the
// slots; each body line restores them.
#include <array>
#include <cstdint>

#include "shef/shef.hpp"

namespace volmar::shef {
namespace {

constexpr int kSlots = 200;

// One register. Before any "I" the value and the slots are zero (blank for
// the qualifier); "I" gives the register's default.
template <class T>
class Register {
 public:
  constexpr Register(T initial, T reset) : current_(initial), reset_(reset) { slots_.fill(initial); }

  void command(char cmd, int item, T& value) {
    switch (cmd) {
      case 'I': current_ = reset_; break;
      case 'P': current_ = value; break;
      case 'G': value = current_; break;
      case 'S':
        if (in_range(item)) slots_[static_cast<std::size_t>(item - 1)] = current_;
        break;
      case 'R':
        if (in_range(item)) current_ = slots_[static_cast<std::size_t>(item - 1)];
        break;
      default: break;
    }
  }

 private:
  // A slot number outside 1-200 never reaches storage.
  static bool in_range(int item) { return item >= 1 && item <= kSlots; }
  T current_;
  T reset_;
  std::array<T, kSlots> slots_;
};

constexpr ParCode kBlankCode = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

Register<std::int32_t> g_zone_minutes(0, 0);
Register<std::int32_t> g_units(0, 1);
Register<std::int32_t> g_variable_duration(0, 5000);
Register<std::int32_t> g_duration(0, 0);
Register<Date6> g_creation(Date6{}, Date6{});
Register<Date6> g_explicit(Date6{}, Date6{});
Register<Offsets7> g_offsets(Offsets7{}, Offsets7{});
Register<std::int32_t> g_send_flag(0, 0);
Register<ParCode> g_parcode(kBlankCode, kBlankCode);
Register<char> g_qualifier(' ', 'Z');
Register<std::int32_t> g_daylight(0, 0);

}  // namespace

void shsava(char cmd, int item, std::int32_t& ladj) { g_zone_minutes.command(cmd, item, ladj); }
void shsavd(char cmd, int item, std::int32_t& kodu) { g_units.command(cmd, item, kodu); }
void shsavi(char cmd, int item, std::int32_t& idco) { g_variable_duration.command(cmd, item, idco); }
void shsavj(char cmd, int item, std::int32_t& icod) { g_duration.command(cmd, item, icod); }
void shsavk(char cmd, int item, Date6& creation) { g_creation.command(cmd, item, creation); }
void shsavl(char cmd, int item, Date6& explicit_date) { g_explicit.command(cmd, item, explicit_date); }
void shsavm(char cmd, int item, Offsets7& offsets) { g_offsets.command(cmd, item, offsets); }
void shsavn(char cmd, int item, std::int32_t& nflag) { g_send_flag.command(cmd, item, nflag); }
void shsavp(char cmd, int item, ParCode& parcod) { g_parcode.command(cmd, item, parcod); }
void shsavq(char cmd, int item, char& kwal) { g_qualifier.command(cmd, item, kwal); }
void shsavs(char cmd, int item, std::int32_t& lsvg) { g_daylight.command(cmd, item, lsvg); }

}  // namespace volmar::shef
