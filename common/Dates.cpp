#include "Dates.h"

#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace {

const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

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
    const unsigned char c = static_cast<unsigned char>(ch);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string formatHex4(int value)
{
  std::ostringstream s;
  s << std::hex << std::setw(4) << std::setfill('0') << static_cast<unsigned>(value);
  return s.str();
}

std::string formatPadded(int value, int width, char fill)
{
  std::ostringstream s;
  if (width > 0)
    s << std::setw(width) << std::setfill(fill);
  s << value;
  return s.str();
}

char randomLetter() { return kAlphabet[std::rand() % 26]; }
char randomLetterOrDigit() { return kAlphabet[std::rand() % 36]; }
char randomCharacter() { return randomLetterOrDigit(); }

std::string randomText(int length, bool anyCharacter)
{
  std::string out;
  for (int i = 0; i < length; ++i)
    out += anyCharacter ? randomLetterOrDigit() : randomLetter();
  return out;
}
