// Options that tune raster output.

#include <cmath>
#include <limits>

#include "MessageLog.h"
#include "OptionTable.h"
#include "ParseCommandLine.h"
#include "TextConversion.h"

namespace {

void dpi(OptionContext& c)
{
  CParseCommandLine& p = c.p;
  if (c.value.empty()) {
    p.DPI = c.number;
    p.DPISet = true;
    return;
  }
  if (c.value[0] == '?') {
    p.DPISet = true;
    return;
  }
  double converted = 0.0;
  if (!c.readDecimal(c.value, converted))
    return;
  const double whole = std::trunc(converted);
  if (whole > std::numeric_limits<int>::max() || whole < std::numeric_limits<int>::min()) {
    logMessageString("Number out of range", c.upper + "=" + c.value);
    return;
  }
  p.DPI = static_cast<int>(whole);
  p.DPISet = true;
}

void rasterFormat(OptionContext& c)
{
  std::string text = c.value;
  toLowerCase(text);
  c.text = OdString(text, CP_UTF_8);
  static const struct { const char* word; int imageType; } kWords[] = {
    {"jpg", 2000}, {"jpeg", 2000}, {"png", 2001}, {"gif", 2002}};
  for (const auto& word : kWords) {
    if (text.find(word.word) != std::string::npos) {
      c.p.ImageType = word.imageType;
      return;
    }
  }
}

void brightness(OptionContext& c)
{
  c.takeDecimal(c.p.Brightness, false);
  c.p.BrightnessSet = true;
}

} // namespace

OptionFamily rasterOptions()
{
  OptionFamily family;
  family.mainNames = {
    {{"AUTOTRIM"}, [](OptionContext& c) { c.p.AutoTrim = true; }},
    {{"DPI", "RDPI", "*RDPI"}, dpi},
    {{"RCC", "*RCC"}, [](OptionContext& c) { c.takeNumber(c.p.CCITTCompression); }},
    {{"RFC", "*RFC"}, [](OptionContext& c) { c.takeNumber(c.p.FaxCompression); }},
    {{"*RWD"}, [](OptionContext& c) { c.takeNumber(c.p.Width); }},
    {{"*RHT"}, [](OptionContext& c) { c.takeNumber(c.p.Height); }},
    {{"ROR"}, [](OptionContext& c) { c.takeNumber(c.p.ROR); }},
    {{"RQL"}, [](OptionContext& c) { c.takeNumber(c.p.JPEGQuality); }},
    {{"RASTERFORMAT", "RFORMAT", "RFMT"}, rasterFormat},
  };
  family.mainPatterns = {
    {OptionMatch::Prefix, {"QUANT"}, [](OptionContext& c) { c.takeNumber(c.p.ColorQuantize); }},
    {OptionMatch::Prefix, {"BRIGHT"}, brightness},
  };
  family.twoLetterNames = {
    {{"AU"}, [](OptionContext& c) { c.p.AutoTrim = true; }},
    {{"CQ"}, [](OptionContext& c) { c.takeNumber(c.p.ColorQuantize); }},
    {{"BR"}, brightness},
  };
  return family;
}
