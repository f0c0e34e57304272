// Options for default fonts, the Unicode language, text and line styles.

#include "MessageLog.h"
#include "OptionTable.h"
#include "ParseCommandLine.h"
#include "ProcessState.h"
#include "TextConversion.h"

namespace {

// The code is captured by value, because the handler is kept in the tables long after this call
// has returned.
OptionHandler language(int code)
{
  return [code](OptionContext& c) { c.p.Language = code; };
}

// Judges the language by its first two letters alone, in either case: GERMAN and ger both start
// with GE and give 6. An empty value is reported and changes nothing.
void languageOption(OptionContext& c)
{
  if (c.value.empty()) {
    logMessage("Unrecognized Default Unicode Language");
    return;
  }
  const std::string start = c.value.substr(0, 2);
  // Several spellings share a number, such as JA and JP for 3. The numbers must agree with those
  // passed to language in the tables below, or the same language would depend on how it was asked
  // for.
  static const struct { const char* code; int language; } kCodes[] = {
    {"EN", 1}, {"CH", 2}, {"JA", 3}, {"JP", 3}, {"KO", 4}, {"KR", 4}, {"HE", 5},
    {"HB", 5}, {"GE", 6}, {"DE", 6}, {"FR", 7}, {"ES", 8}, {"SP", 8}};
  // When no code fits, the loop ends without a message and the earlier language stays.
  for (const auto& code : kCodes) {
    if (equalsIgnoreCase(start, code.code)) {
      c.p.Language = code.language;
      return;
    }
  }
}

} // namespace

// Builds the table for languages, fonts, text and line measures. Language can be set by its own
// name, by a two-letter code or through LANGUAGE=word, and the last one given wins because all of
// them write the same field.
OptionFamily fontAndLineOptions()
{
  OptionFamily family;
  family.mainNames = {
    {{"LANGUAGE"}, languageOption},
    {{"ENGLISH", "ENG"}, language(1)},
    {{"CHINESE", "CHIN"}, language(2)},
    {{"JAPANESE", "JAP"}, language(3)},
    {{"KOREAN", "KOR"}, language(4)},
    {{"HEBREW", "HEB"}, language(5)},
    {{"GERMAN", "GER", "DEUTCH"}, language(6)},
    {{"FRENCH"}, language(7)},
    {{"SPANISH"}, language(8)},
    {{"FONT"}, [](OptionContext& c) { c.p.DefaultFont = c.text; }},
    {{"ITALIC"}, [](OptionContext& c) { c.p.DefaultItalicFont = c.text; }},
    {{"STROKE"}, [](OptionContext& c) { c.p.StrokeText = true; }},
    {{"NOTEXTSCALE", "NOTS"}, [](OptionContext& c) { c.p.NoTextScale = true; }},
    {{"LWTEXT"}, [](OptionContext&) { lwTextMode = true; }},
    {{"LTS"}, [](OptionContext& c) { c.takeDecimal(c.p.LineTypeScale, false); }},
    {{"LTD"}, [](OptionContext& c) { c.takeDecimal(c.p.LineTypeDivisor, true); }},
    {{"LWMIN"}, [](OptionContext& c) {
       // LWMIN and ML set the same field. Only LWMIN accepts the plain number when there is no
       // text, and then only a nonzero one.
       c.takeDecimalAfterComma(c.p.MinLineWidth, "ERROR: No Value given for LWMIN parameter", true);
     }},
    {{"FSMIN"}, [](OptionContext& c) {
       // Takes the last item of a list, while FS writes the same field but converts its text as a
       // whole.
       c.takeDecimalAfterComma(c.p.MinFontSize, "ERROR: No Value given for FS parameter", false);
     }},
  };
  // LANDSCAPE begins with "LAN" too; it is a whole name of the view options,
  // and whole names are matched before heads.
  family.mainPatterns = {
    {OptionMatch::Head, {"LAN"}, languageOption},
  };
  // LS, FS and LW keep the current setting when they come without text and with number 0.
  family.twoLetterNames = {
    {{"EN", "UK"}, language(1)},
    {{"CH"}, language(2)},
    {{"JP", "JA"}, language(3)},
    {{"KR", "KO"}, language(4)},
    {{"HE"}, language(5)},
    {{"DE", "GE"}, language(6)},
    {{"FR"}, language(7)},
    {{"ES"}, language(8)},
    {{"DF"}, [](OptionContext& c) { c.p.DefaultFont = c.text; }},
    {{"DI"}, [](OptionContext& c) { c.p.DefaultItalicFont = c.text; }},
    {{"ST"}, [](OptionContext& c) { c.p.StrokeText = true; }},
    {{"LS"}, [](OptionContext& c) { c.takeDecimal(c.p.LineSpacing, true); }},
    {{"FS"}, [](OptionContext& c) { c.takeDecimal(c.p.MinFontSize, true); }},
    {{"LW"}, [](OptionContext& c) { c.takeDecimal(c.p.LineWidthScale, true); }},
    {{"PW"}, [](OptionContext& c) {
       // The option is a percentage but the field is a factor: PW=50 stores 0.5. A local variable
       // holds the number so that zero, negative and out-of-range input leaves the factor alone.
       // Dividing by 100.0 avoids integer division.
       int percent = 0;
       if (c.takeNumber(percent) && percent > 0)
         c.p.PenWidthScale = percent / 100.0;
     }},
    {{"ML"}, [](OptionContext& c) {
       // For "0.1,0.3" this stores 0.3; with no text it prints the message and stores nothing.
       c.takeDecimalAfterComma(c.p.MinLineWidth, "ERROR: No Value given for ML parameter", false);
     }},
    {{"MD"}, [](OptionContext& c) {
       // Dash and gap sizes follow the same last-item rule and are set separately, so neither
       // option changes the other.
       c.takeDecimalAfterComma(c.p.MaxDashSize, "ERROR: No Value given for MD parameter", false);
     }},
    {{"MG"}, [](OptionContext& c) {
       c.takeDecimalAfterComma(c.p.MaxGapSize, "ERROR: No Value given for MG parameter", false);
     }},
  };
  return family;
}
