// Options for the paper size, the size standard, the margin and the units of
// the input drawing.

#include "OptionTable.h"
#include "ParseCommandLine.h"
#include "TextConversion.h"

namespace {

OptionHandler drawingSize(int code)
{
  return [code](OptionContext& c) { c.p.DrawingSize = code; };
}

OptionHandler dinSize(int code)
{
  return [code](OptionContext& c) {
    c.p.DrawingSize = code;
    c.p.DrawingSizeMode = 1;
  };
}

void dinNumber(OptionContext& c)
{
  int number = 0;
  if (c.takeNumber(number)) {
    // Widened: a huge number must not overflow into a valid-looking code.
    const long long code = static_cast<long long>(number) + 6;
    if (code <= 2147483647LL)
      c.p.DrawingSize = static_cast<int>(code);
  }
}

void ansiSize(OptionContext& c)
{
  if (c.value.empty()) {
    c.takeNumber(c.p.DrawingSize);
    return;
  }
  const char first = c.value[0];
  if (first >= 'A' && first <= 'E')
    c.p.DrawingSize = first - 'A' + 1;
}

int unitOfWord(const std::string& word, bool decimetres)
{
  static const struct { const char* word; int unit; } kUnits[] = {
    {"IN", 1}, {"INCH", 1},   {"INCHES", 1}, {"FT", 2},    {"FOOT", 2},  {"FEET", 2},
    {"Y", 3},  {"YD", 3},     {"YARD", 3},   {"YARDS", 3}, {"MI", 4},    {"MILE", 4},
    {"MM", 5}, {"CM", 6},     {"M", 8},      {"MT", 8},    {"METER", 8}, {"METRE", 8}};
  for (const auto& unit : kUnits)
    if (equalsIgnoreCase(word, unit.word))
      return unit.unit;
  if (decimetres && equalsIgnoreCase(word, "DM"))
    return 7;
  return 0;
}

void units(OptionContext& c, bool decimetres)
{
  if (!c.numberInRange) {
    c.takeNumber(c.p.Units);
    return;
  }
  if (c.number != 0)
    c.p.Units = c.number;
  else
    c.p.Units = unitOfWord(c.value, decimetres);
}

OptionHandler unitsFlag(int unit)
{
  return [unit](OptionContext& c) { c.p.Units = unit; };
}

} // namespace

OptionFamily paperAndUnitOptions()
{
  OptionFamily family;
  family.mainNames = {
    {{"A"}, dinNumber},
    {{"DIN0"}, drawingSize(6)},
    {{"DIN1"}, drawingSize(7)},
    {{"DIN2"}, drawingSize(8)},
    {{"DIN3"}, drawingSize(9)},
    {{"DIN4"}, drawingSize(10)},
    {{"DIN5"}, drawingSize(11)},
    {{"USA"}, drawingSize(1)},
    {{"USB"}, drawingSize(2)},
    {{"USC"}, drawingSize(3)},
    {{"USD"}, drawingSize(4)},
    {{"USE"}, drawingSize(5)},
    {{"ARCHA", "ARCH_A"}, drawingSize(12)},
    {{"ARCHB", "ARCH_B"}, drawingSize(13)},
    {{"ARCHC", "ARCH_C"}, drawingSize(14)},
    {{"ARCHD", "ARCH_D"}, drawingSize(15)},
    {{"ARCHE", "ARCH_E"}, drawingSize(16)},
    {{"U"}, ansiSize},
    {{"ANSI"}, [](OptionContext& c) { c.p.DrawingSizeMode = 0; }},
    {{"DIN"}, [](OptionContext& c) { c.p.DrawingSizeMode = 1; }},
    {{"PTS"}, [](OptionContext& c) { c.p.DrawingSizeMode = 2; }},
    {{"DRAWSZ"}, [](OptionContext& c) {
       int mode = 0;
       if (c.takeNumber(mode))
         c.p.DrawingSizeMode = (mode < 0 || mode > 2) ? 0 : mode;
     }},
    {{"UNIT", "UNITS"}, [](OptionContext& c) { units(c, true); }},
    {{"INCH", "INCHES"}, unitsFlag(1)},
    {{"FOOT", "FEET"}, unitsFlag(2)},
    {{"YARD", "YARDS"}, unitsFlag(3)},
    {{"MILE", "MILES"}, unitsFlag(4)},
    {{"METER", "METRE", "M", "METERS", "METRES"}, unitsFlag(8)},
    {{"MARGIN"}, [](OptionContext& c) { c.takeNumber(c.p.Margin); }},
    {{"NOUNINIT", "NUI"}, [](OptionContext& c) { c.p.NUI = false; }},
  };
  family.mainPatterns = {
    {OptionMatch::Prefix, {"LETTER"}, drawingSize(1)},
    {OptionMatch::Prefix, {"LEGAL"}, drawingSize(18)},
    {OptionMatch::Prefix, {"TABLOID", "LEDGER"}, drawingSize(2)},
    {OptionMatch::Prefix, {"VARNOK"}, drawingSize(17)},
  };
  family.twoLetterNames = {
    {{"A0"}, dinSize(6)},
    {{"A1"}, dinSize(7)},
    {{"A2"}, dinSize(8)},
    {{"A3"}, dinSize(9)},
    {{"A4"}, dinSize(10)},
    {{"A5"}, dinSize(11)},
    {{"UA"}, drawingSize(1)},
    {{"UB"}, drawingSize(2)},
    {{"UC"}, drawingSize(3)},
    {{"UD"}, drawingSize(4)},
    {{"UE"}, drawingSize(5)},
    {{"US"}, ansiSize},
    {{"UN"}, [](OptionContext& c) { units(c, false); }},
    {{"IN"}, unitsFlag(1)},
    {{"FT"}, unitsFlag(2)},
    {{"MM"}, unitsFlag(5)},
    {{"CM"}, unitsFlag(6)},
    {{"MA"}, [](OptionContext& c) { c.takeNumber(c.p.Margin); }},
  };
  return family;
}
