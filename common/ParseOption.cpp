// Matching an option name against the option tables, and the value kinds
// that the option families share.

#include <iostream>
#include <unordered_map>

#include "MessageLog.h"
#include "OptionTable.h"
#include "ParameterNumbers.h"
#include "ParseCommandLine.h"
#include "TextConversion.h"

// Lookup tables from option name to handler, built once from the option families and then only
// read. ParseOption uses find to run an option, and isSlashOptionName uses both queries to decide
// whether a word is an option at all. Names must arrive in upper case, because the keys are stored
// that way.
class OptionTables
{
public:
  static const OptionTables& instance()
  {
    // Built on the first call and kept until the program ends, so the handler pointers that find
    // returns stay valid.
    static const OptionTables tables;
    return tables;
  }

  // Tries whole names first, then the patterns in family order, where the first hit wins.
  // BACKGROUND is no whole name, but its head BAC leads to the background handler. The count is in
  // characters, since the UTF-8 text can hold more bytes than that.
  const OptionHandler* find(const std::string& upper, int characters) const
  {
    // A two-letter name lives in its own table and is never matched by the
    // prefixes of the main table (so "WM" is not a watermark field prefix).
    if (characters == 2) {
      const auto found = m_twoLetter.find(upper);
      return found == m_twoLetter.end() ? nullptr : &found->second;
    }
    const auto found = m_main.find(upper);
    if (found != m_main.end())
      return &found->second;
    const std::string head = upper.substr(0, 3);
    for (const OptionPatternEntry& entry : m_patterns) {
      for (const char* pattern : entry.patterns) {
        const bool hit = entry.match == OptionMatch::Prefix
                           ? upper.compare(0, std::char_traits<char>::length(pattern), pattern) == 0
                           : upper.size() >= 3 && head == pattern;
        if (hit)
          return &entry.handler;
      }
    }
    return nullptr;
  }

  bool isWholeName(const std::string& upper, int characters) const
  {
    return characters == 2 ? m_twoLetter.count(upper) > 0 : m_main.count(upper) > 0;
  }

private:
  // The order of the families matters: for a name listed twice the earlier family keeps it, and
  // patterns are tried in the same order.
  OptionTables()
  {
    const OptionFamily families[] = {
      fileAndSwitchOptions(), layerAndBlockOptions(), formatAndColorOptions(),
      viewAndSizeOptions(),   rasterOptions(),        paperAndUnitOptions(),
      pdfOptions(),           fontAndLineOptions(),   watermarkAndViewerOptions()};
    for (const OptionFamily& family : families) {
      add(m_main, family.mainNames);
      add(m_twoLetter, family.twoLetterNames);
      m_patterns.insert(m_patterns.end(), family.mainPatterns.begin(), family.mainPatterns.end());
    }
  }

  static void add(std::unordered_map<std::string, OptionHandler>& table,
                  const std::vector<OptionEntry>& entries)
  {
    for (const OptionEntry& entry : entries) {
      for (const char* name : entry.names) {
        std::string key = name;
        toUpperCase(key);
        // First entry wins, as in a table tested in order.
        table.emplace(key, entry.handler);
      }
    }
  }

  // A two-letter key placed here would never be found, because find sends names of that length to
  // the other table.
  std::unordered_map<std::string, OptionHandler> m_main;
  std::unordered_map<std::string, OptionHandler> m_twoLetter;
  std::vector<OptionPatternEntry> m_patterns;
};

// Writes the upper-case name back to the caller even when no handler exists. An unknown name is
// then ignored without a message.
void CParseCommandLine::ParseOption(OdString& name, int number, OdString& text, bool numberInRange)
{
  std::string upper = odStringToUtf8(name);
  toUpperCase(upper);
  name = OdString(upper, CP_UTF_8);
  const OptionHandler* handler = OptionTables::instance().find(upper, name.getLength());
  if (!handler)
    return;
  // The handler gets the text twice: the wide form for storing, and a UTF-8 copy for comparing and
  // parsing.
  OptionContext context{*this, name, text, number, numberInRange, upper, odStringToUtf8(text)};
  (*handler)(context);
}

// A whole name counts with or without a value, but a pattern match needs one. LANG alone is
// refused although its head is LAN; with a value it is accepted.
bool isSlashOptionName(const std::string& upperName, int characters, bool hasValue)
{
  const OptionTables& tables = OptionTables::instance();
  if (tables.isWholeName(upperName, characters))
    return true;
  return hasValue && characters != 2 && tables.find(upperName, characters) != nullptr;
}

// On failure the target keeps its old value, and the result lets the caller skip settings that
// depend on the number.
bool OptionContext::takeNumber(int& target) const
{
  if (!numberInRange) {
    logMessageString("Number out of range", upper + "=" + value);
    return false;
  }
  target = number;
  return true;
}

// Only an out-of-range number is refused. In every other case the converted value is stored,
// including when the status is NoNumber.
bool OptionContext::storeDecimal(double converted, NumberRead read, double& target) const
{
  if (read == NumberRead::OutOfRange) {
    logMessageString("Number out of range", upper + "=" + value);
    return false;
  }
  target = converted;
  return true;
}

bool OptionContext::readDecimal(const std::string& numberText, double& target) const
{
  // The parameter object's conversion may respell the copy for the locale.
  OdAnsiString narrowText(numberText, CP_UTF_8);
  NumberRead read = NumberRead::NoNumber;
  const double converted = p.AnsiTextToDouble(narrowText, &read);
  return storeDecimal(converted, read, target);
}

// Text goes before the number; without text the whole number is stored. With emptyZeroKeeps, a
// zero without text leaves the setting alone, which protects scales and divisors from being zeroed
// by a bare option.
void OptionContext::takeDecimal(double& target, bool emptyZeroKeeps) const
{
  if (!value.empty()) {
    NumberRead read = NumberRead::NoNumber;
    const double converted = p.TextToDouble(text, &read);
    storeDecimal(converted, read, target);
    return;
  }
  if (emptyZeroKeeps && number == 0)
    return;
  target = number;
}

// Without text, either the nonzero number is taken or the message is printed and the target stays.
void OptionContext::takeDecimalAfterComma(double& target, const char* emptyMessage,
                                          bool emptyUsesNumber) const
{
  if (value.empty()) {
    if (emptyUsesNumber && number != 0)
      target = number;
    else
      printOptionLine(emptyMessage);
    return;
  }
  // Lists such as "1,0.3" give their last item; a leading comma is no list.
  std::string numberText = value;
  // Searching from the right finds the last item: in "1,0.3" the comma is at 1, leaving "0.3". For
  // ",5" it is at 0, so the whole text is converted.
  const std::size_t comma = numberText.rfind(',');
  if (comma != std::string::npos && comma != 0)
    numberText = numberText.substr(comma + 1);
  readDecimal(numberText, target);
}

// The separator is added to the stored copy, so code that joins a file name to the folder can rely
// on it.
void OptionContext::takeFolder(OdString& target) const
{
  target = text;
  addFolderSeparator(target);
}

// Used by options that print a list instead of setting up a conversion, such as HISTORY and F=?.
void OptionContext::markHelpShown() const
{
  p.m_helpRequested = true;
}

void printOptionLine(const char* text)
{
  std::cout << text << std::endl;
}
