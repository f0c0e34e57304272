#pragma once
// Internal to the option parser: the shape of its tables and the value kinds
// that the option families share. Each family file (ParseOptions*.cpp) offers
// its entries; ParseOption.cpp matches a name against them.

#include <functional>
#include <string>
#include <vector>

#include "OdAnsiString.h"
#include "OdString.h"
#include "ParameterNumbers.h"

class CParseCommandLine;

// One option as the handlers see it.
struct OptionContext
{
  CParseCommandLine& p;
  OdString& name;           // upper-cased in place
  OdString& text;           // the value as typed (LAYOUT and F rewrite it)
  int number;               // the value's number (ON 1, OFF 0, digits, else 0)
  bool numberInRange;       // false for digits beyond 32 bits
  std::string upper;        // the upper-case name
  std::string value;        // the text in UTF-8

  OdAnsiString narrow() const { return OdAnsiString(value, CP_UTF_8); }

  // Kind "number": stores the number; a number beyond 32 bits is reported
  // and leaves the target unchanged.
  bool takeNumber(int& target) const;
  // Kind "decimal": a non-empty text is converted; an empty text gives the
  // number, or changes nothing when `emptyZeroKeeps` and the number is 0.
  void takeDecimal(double& target, bool emptyZeroKeeps) const;
  // Kind "decimal after the last comma". An empty text prints `emptyMessage`
  // on standard output, unless `emptyUsesNumber` and the number is not 0.
  void takeDecimalAfterComma(double& target, const char* emptyMessage, bool emptyUsesNumber) const;
  // Kind "folder".
  void takeFolder(OdString& target) const;
  // Decimal text read through the parameter object's conversion, with an
  // out-of-range value reported; false leaves the target alone.
  bool readDecimal(const std::string& numberText, double& target) const;
  bool storeDecimal(double converted, NumberRead read, double& target) const;
  // Information was printed on request (format list, history).
  void markHelpShown() const;
};

using OptionHandler = std::function<void(OptionContext&)>;

struct OptionEntry
{
  std::vector<const char*> names;
  OptionHandler handler;
};

enum class OptionMatch
{
  Prefix,   // the name begins with the text
  Head      // the first three characters of the name equal the text
};

struct OptionPatternEntry
{
  OptionMatch match;
  std::vector<const char*> patterns;
  OptionHandler handler;
};

struct OptionFamily
{
  std::vector<OptionEntry> mainNames;           // whole names, three letters and more, or one letter
  std::vector<OptionPatternEntry> mainPatterns; // tested in order after the whole names
  std::vector<OptionEntry> twoLetterNames;
};

// The families, one per topic.
OptionFamily fileAndSwitchOptions();
OptionFamily layerAndBlockOptions();
OptionFamily formatAndColorOptions();
OptionFamily viewAndSizeOptions();
OptionFamily rasterOptions();
OptionFamily paperAndUnitOptions();
OptionFamily pdfOptions();
OptionFamily fontAndLineOptions();
OptionFamily watermarkAndViewerOptions();

// Whether an entry led by "/" names an option rather than a path: its name
// (upper case) is a whole option name, or, with a value, matches a prefix.
bool isSlashOptionName(const std::string& upperName, int characters, bool hasValue);

// Printed straight to standard output, every time, as the option texts say.
void printOptionLine(const char* text);
