/*
 * Formats time stamps, hexadecimal and padded numbers, and builds random numbers and texts. The
 * random routines all draw from one generator per thread, which is seeded at its first use in that
 * thread and then keeps its state between calls.
 */
#include "Dates.h"

#include <ctime>
#include <iomanip>
#include <random>
#include <sstream>

namespace {

const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Ids made of these letters must differ between runs started in the same
// instant, so the generator is seeded from the system's random source, not
// the clock; one per thread, so threads need no lock.
std::mt19937& generator()
{
  thread_local std::mt19937 engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937(seed);
  }();
  return engine;
}

char pick(int count)
{
  // The alphabet must keep its letters first: a count of 26 limits the index to 0..25, and 36 adds
  // the digits at 26..35.
  std::uniform_int_distribution<int> index(0, count - 1);
  return kAlphabet[index(generator())];
}

} // namespace

std::string currentDateTimeText()
{
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[80];
  const size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d-%H%M%S", &local);
  return std::string(buffer, n);
}

std::string toHexText(const std::string& text)
{
  static const char* const digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    // Where char is signed, a byte such as 0xE9 is negative and would index before the digits;
    // unsigned, it gives "E9".
    const unsigned char c = static_cast<unsigned char>(ch);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string formatHex4(int value)
{
  std::ostringstream s;
  // The width is a minimum: 255 gives "00ff", while 0x12345 keeps its five digits. A negative
  // value prints as its unsigned pattern, so -1 gives "ffffffff" with a 32-bit int.
  s << std::hex << std::setw(4) << std::setfill('0') << static_cast<unsigned>(value);
  return s.str();
}

std::string formatPadded(int value, int width, char fill)
{
  std::ostringstream s;
  // With no positive width the fill is ignored; 7 with width 3 and '0' gives "007".
  if (width > 0)
    s << std::setw(width) << std::setfill(fill);
  s << value;
  return s.str();
}

int randomNumber(int low, int high)
{
  return std::uniform_int_distribution<int>(low, high)(generator());
}

char randomLetter() { return pick(26); }
char randomLetterOrDigit() { return pick(36); }
char randomCharacter() { return randomLetterOrDigit(); }

std::string randomText(int length, bool anyCharacter)
{
  // A length of zero or less gives an empty text.
  std::string out;
  for (int i = 0; i < length; ++i)
    out += anyCharacter ? randomLetterOrDigit() : randomLetter();
  return out;
}
