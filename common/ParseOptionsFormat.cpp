// Options for the output format, the background and colour modes and the
// vector precision.

#include <cstring>

#include "OptionTable.h"
#include "ParseCommandLine.h"
#include "PathNumberText.h"
#include "TextConversion.h"

namespace {

// Sets code and extension together so that a later format option cannot leave the extension of an
// earlier one behind.
void setFormat(CParseCommandLine& p, int code, const char* extension)
{
  p.OutputFormat = code;
  p.FormatExt = extension;
}

// One row of the format word table. The word must be in upper case, because it is compared exactly
// with text that has been upper-cased.
struct FormatWord
{
  const char* word;
  int code;
  const char* extension;   // null: the text as typed
};

// The format option F: a code, "?" for the list, or a format word.
void formatOption(OptionContext& c)
{
  CParseCommandLine& p = c.p;
  // A nonzero number is taken as the code itself, and the extension is left as it was. An
  // out-of-range number also goes this way, so that takeNumber reports it and the old format
  // stays.
  if (!c.numberInRange || c.number != 0) {
    c.takeNumber(p.OutputFormat);
    return;
  }
  std::string text = c.value;
  // Only the first character is tested, so anything after the question mark is ignored.
  if (!text.empty() && text[0] == '?') {
    static const char* const kFormatList[] = {
      "",
      "<<< Output Format List >>>",
      "pdf - Acrobat PDF",
      "png - Portable Network Graphics",
      "jpg - Joint Photographers Expert Group",
      "gif - Graphics Interchange Format",
      "tiff - Tagged Image File Format",
      "ccitt - TIFF Group IV",
      "cals - CALS Raster Type 1",
      "<<< End of Output Format List >>>",
      ""};
    for (const char* line : kFormatList)
      printOptionLine(line);
    // Replaces any format chosen earlier with -1, as this option asked for the list and not for
    // output.
    p.OutputFormat = -1;
    c.markHelpShown();
    return;
  }
  // Lets an extension be typed with its dot: ".pdf" is read as "pdf".
  if (!text.empty() && text[0] == '.')
    text.erase(0, 1);
  // Longer text is ignored and the format stays. The longest words in the table, IOCAMO and
  // WINFAX, have six characters, so a longer new word needs a higher limit.
  if (OdString(text, CP_UTF_8).getLength() > 6)
    return;
  // Stored before the upper-casing, so the extension keeps the typed case: F=Pdf gives "Pdf".
  p.FormatExt = OdString(text, CP_UTF_8);
  toUpperCase(text);
  c.text = OdString(text, CP_UTF_8);

  // Words may share a code, as JPG, JPEG and JPG0 do with 2000; where they must behave
  // differently, the code below compares the word.
  static const FormatWord kWords[] = {
    {"SVG", 1016, nullptr},  {"SVGZ", 1017, nullptr}, {"SSVG", 1018, nullptr},
    {"EXT", 1019, nullptr},  {"PDF", 1007, nullptr},  {"DXF", 1014, nullptr},
    {"DWG", 1013, nullptr},  {"DWF", 1000, nullptr},  {"WMF", 1003, nullptr},
    {"TXT", 1020, nullptr},  {"TEXT", 1020, nullptr}, {"DXFB", 1015, "dxf"},
    {"JPG", 2000, nullptr},  {"JPEG", 2000, "jpg"},   {"JPG0", 2000, "jpg"},
    {"TIFF", 2003, nullptr}, {"TIF", 2003, nullptr},  {"GIF", 2002, nullptr},
    {"BMP", 2014, nullptr},  {"WMFR", 2004, nullptr}, {"PSD", 2005, nullptr},
    {"PNG", 2001, nullptr},  {"JSR", 2018, nullptr},  {"TGA", 2006, nullptr},
    {"EPSR", 2007, "eps"},   {"SUN", 2008, nullptr},  {"WPG", 2009, nullptr},
    {"PCT", 2010, nullptr},  {"PICT", 2010, nullptr}, {"GEM", 2011, nullptr},
    {"MPNT", 2012, nullptr}, {"PCX", 2013, nullptr},  {"AWD", 2100, nullptr},
    {"CALS", 2101, nullptr}, {"G4", 2102, nullptr},   {"CCITT", 2103, "tiff"},
    {"RPDF", 1007, "pdf"},   {"FAX", 2105, nullptr},  {"IOCA", 2106, nullptr},
    {"IOCAMO", 2107, nullptr}, {"WINFAX", 2108, "wfx"}};
  // An unknown short word ends with format 0 while its text stays as the extension: F=xyz gives 0
  // and "xyz".
  p.OutputFormat = 0;
  for (const FormatWord& word : kWords) {
    if (text != word.word)
      continue;
    p.OutputFormat = word.code;
    // Replaces the typed word where it would not serve as the extension, as with EPSR, which gets
    // "eps".
    if (word.extension)
      p.FormatExt = word.extension;
    // Overwrites a minimum line width given earlier; an ML or LWMIN after this option still wins.
    // The separate options SVG, SVGZ and SSVG do not touch the width.
    if (word.code == 1016 || word.code == 1017 || word.code == 1018)
      p.MinLineWidth = 0.6;
    if (word.code == 2000 && text == "JPG0")
      p.JPEGQuality = 2;
    // These three formats force colour mode 1, the same value that MONO and BW set.
    if (word.code == 2101 || word.code == 2102 || word.code == 2103)
      p.ColorMode = 1;
    // RPDF shares code 1007 with PDF, so the word has to be compared to tell them apart.
    if (text == "RPDF") {
      p.RasterPDF = true;
      // An image type chosen earlier is kept; only 0 is replaced, by the PNG code 2001.
      if (p.ImageType == 0)
        p.ImageType = 2001;
    }
    break;
  }
}

void background(OptionContext& c)
{
  // A number of several digits (B=255) is a number too, as the help shows it.
  const bool numeric = isNumberText(c.value) && c.value.find('.') == std::string::npos;
  if (OdString(c.value, CP_UTF_8).getLength() > 1 && !numeric) {
    static const struct { const char* word; int colour; } kColours[] = {
      {"BLACK", 0}, {"RED", 1},     {"YELLOW", 2}, {"GREEN", 3},  {"CYAN", 4},
      {"BLUE", 5},  {"MAGENTA", 6}, {"GRAY", 254}, {"GREY", 254}, {"WHITE", 255}};
    for (const auto& colour : kColours) {
      if (equalsIgnoreCase(c.value, colour.word)) {
        c.p.Background = colour.colour;
        return;
      }
    }
    return;
  }
  // Numbers outside the range are dropped without a message, and the earlier background stays.
  if (c.numberInRange && c.number >= 0 && c.number <= 255)
    c.p.Background = c.number;
}

// With text, only the listed words and the digits 0 to 2 count, and other text changes nothing.
// The wider range of 0 to 8 applies to a number that comes without text.
void precision(OptionContext& c)
{
  if (!c.value.empty()) {
    std::string word = c.value;
    toUpperCase(word);
    if (word == "HIGH" || word == "HI" || word == "2")
      c.p.Precision = 2;
    else if (word == "MEDIUM" || word == "MED" || word == "1")
      c.p.Precision = 1;
    else if (word == "LOW" || word == "0")
      c.p.Precision = 0;
    return;
  }
  if (c.number >= 0 && c.number <= 8)
    c.p.Precision = c.number;
}

} // namespace

// Builds the table in which a format can be named directly, without F. Each such handler sets code
// and extension in one step, so among several format options the last one decides.
OptionFamily formatAndColorOptions()
{
  OptionFamily family;
  family.mainNames = {
    {{"F"}, formatOption},
    {{"DWF"}, [](OptionContext& c) { setFormat(c.p, 1000, "dwf"); }},
    {{"PDF"}, [](OptionContext& c) { setFormat(c.p, 1007, "pdf"); }},
    {{"SVG"}, [](OptionContext& c) { setFormat(c.p, 1016, "svg"); }},
    {{"SVGZ"}, [](OptionContext& c) { setFormat(c.p, 1017, "svg"); }},
    {{"SSVG", "SIMPLESVG"}, [](OptionContext& c) { setFormat(c.p, 1018, "svg"); }},
    {{"JPG", "JPEG"}, [](OptionContext& c) { setFormat(c.p, 2000, "jpg"); }},
    {{"JPG0"}, [](OptionContext& c) {
       setFormat(c.p, 2000, "jpg");
       c.p.JPEGQuality = 2;
     }},
    {{"TIFF", "TIF"}, [](OptionContext& c) { setFormat(c.p, 2003, "tif"); }},
    {{"CCITT"}, [](OptionContext& c) {
       // The extension differs from the "tif" of the TIFF option, and colour mode 1 comes with the
       // format; a later GRAY would replace that mode.
       setFormat(c.p, 2103, "tiff");
       c.p.ColorMode = 1;
     }},
    {{"RPDF"}, [](OptionContext& c) {
       // This option uses code 2017 with colour mode 1, while F=RPDF uses 1007 with the RasterPDF
       // flag. The two spellings are separate paths.
       setFormat(c.p, 2017, "pdf");
       c.p.ColorMode = 1;
     }},
    {{"GIF"}, [](OptionContext& c) { setFormat(c.p, 2002, "gif"); }},
    {{"PNG"}, [](OptionContext& c) { setFormat(c.p, 2001, "png"); }},
    {{"CAL", "CALS"}, [](OptionContext& c) {
       setFormat(c.p, 2101, "cal");
       c.p.ColorMode = 1;
     }},
    {{"JSR"}, [](OptionContext& c) {
       // The image type is set to 2001 whatever was chosen before, unlike F=RPDF, which keeps an
       // earlier choice.
       setFormat(c.p, 2018, "png");
       c.p.ImageType = 2001;
     }},
    {{"B"}, background},
    {{"BLACK"}, [](OptionContext& c) { c.p.Background = 0; }},
    {{"WHITE"}, [](OptionContext& c) { c.p.Background = 255; }},
    {{"MONO"}, [](OptionContext& c) { c.p.ColorMode = 1; }},
    {{"GRAY", "GREY", "GRAYSCALE", "GREYSCALE"}, [](OptionContext& c) { c.p.ColorMode = 2; }},
    {{"PREC"}, precision},
    {{"HIGH"}, [](OptionContext& c) { c.p.Precision = 2; }},
    {{"MEDIUM"}, [](OptionContext& c) { c.p.Precision = 1; }},
    {{"LOW"}, [](OptionContext& c) { c.p.Precision = 0; }},
    {{"HIRES", "HIGHRES"}, [](OptionContext& c) { c.p.HighRes = true; }},
  };
  // Catches longer spellings such as BACKGROUND by their first three letters, once no whole name
  // has matched.
  family.mainPatterns = {
    {OptionMatch::Head, {"BAC", "BGD"}, background},
  };
  family.twoLetterNames = {
    {{"BW"}, [](OptionContext& c) { c.p.ColorMode = 1; }},
    {{"GS"}, [](OptionContext& c) { c.p.ColorMode = 2; }},
    {{"G4"}, [](OptionContext& c) {
       setFormat(c.p, 2102, "g4");
       c.p.ColorMode = 1;
     }},
    {{"HP"}, [](OptionContext& c) {
       // HP=0 turns high resolution off and HP=3 turns it on with precision 3. When the number is
       // out of range, both settings stay as they were.
       if (c.takeNumber(c.p.Precision))
         c.p.HighRes = c.number != 0;
     }},
    {{"JS"}, [](OptionContext& c) {
       // A preset of several settings. It overwrites size, precision and line width given earlier,
       // so options meant to adjust it must come after JS.
       CParseCommandLine& p = c.p;
       setFormat(p, 1023, "js");
       p.Precision = 2;
       p.DefaultSize = false;
       p.Height = 3000;
       p.Width = 3000;
       p.MinLineWidth = 0.6;
     }},
  };
  return family;
}
