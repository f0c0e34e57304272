// From the process arguments to options: argument repairs, positional names,
// values split off their option, and the dispatch of each option in
// command-line order.

#include <string>
#include <vector>

#include "HelpTable.h"
#include "MessageLog.h"
#include "OptionTable.h"
#include "ParameterNumbers.h"
#include "ParseCommandLine.h"
#include "PathNames.h"
#include "PathNumberText.h"
#include "ProcessState.h"
#include "TextConversion.h"

namespace {

// Appended after the last argument so that "the next entry" always exists; a
// single blank can be no option, value or file name.
const char* const kEndMarker = " ";

const char* const kEnDash = "\xE2\x80\x93";
const char* const kEmDash = "\xE2\x80\x94";

bool beginsWith(const std::string& text, const char* prefix)
{
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Web servers hand arguments over percent-encoded and office programs turn a
// typed "-" into a typographic dash; both are undone before anything else.
std::string repairArgument(std::string text)
{
  static const char* const kEscapes[][2] = {
    {"%20", " "}, {"%21", "!"}, {"%22", "\""}, {"%23", "#"}, {"%24", "$"},
    {"%25", "%"}, {"%26", "&"}, {"%27", "'"}, {"%28", "("}, {"%29", ")"}};
  for (const auto& escape : kEscapes)
    replaceAll(text, escape[0], escape[1]);
  if (beginsWith(text, kEnDash) || beginsWith(text, kEmDash))
    text.replace(0, 3, "-");
  return text;
}

// An inline JSON document keeps its backslashes: they are JSON escapes there,
// and turning them into slashes would corrupt valid text. The option itself
// may be led by "-", "/" or "\".
bool isInlineJsonOption(const std::string& entry)
{
  if (entry.size() < 2 || (entry[0] != '-' && entry[0] != '/' && entry[0] != '\\'))
    return false;
  const std::size_t equals = entry.find('=');
  if (equals == std::string::npos || !equalsIgnoreCase(entry.substr(1, equals - 1), "JSON"))
    return false;
  const std::size_t start = entry.find_first_not_of(" \t\r\n", equals + 1);
  return start != std::string::npos && (entry[start] == '{' || entry[start] == '[');
}

bool isHelpName(const std::string& upperName)
{
  return upperName == "?" || upperName == "HELP" || upperName == "-HELP";
}

// Options may be led by "/" or "\" as well as "-", but on this platform
// absolute paths begin with "/" too. A slash entry is an option only when what
// stands before its "=" is an option name and holds no further separator or
// dot; everything else (/srv/fonts, /plan.dwg, /data) stays a path.
bool isOptionEntry(const std::string& entry)
{
  if (entry.empty())
    return false;
  if (entry[0] == '-')
    return true;
  if (entry[0] != '/' && entry[0] != '\\')
    return false;
  const std::size_t equals = entry.find('=');
  const std::string name = entry.substr(1, equals == std::string::npos ? std::string::npos : equals - 1);
  if (name.empty() || name.find_first_of("/\\.") != std::string::npos)
    return false;
  std::string upper = name;
  toUpperCase(upper);
  if (upper == "I" || upper == "O" || upper == "Z" || upper == "STAMP" || isHelpName(upper))
    return true;
  return isSlashOptionName(upper, OdString(upper, CP_UTF_8).getLength(), equals != std::string::npos);
}

// Arguments are mostly file names, which are bytes: any that are not UTF-8
// are kept so that the name still opens its file (see odFileNameToString).
OdString fromUtf8(const std::string& text)
{
  return odFileNameToString(text);
}

// Cuts a path after its last separator; false when it has none.
bool cutAfterLastSeparator(OdString& path, bool keepFolder)
{
  const int position = lastSeparatorPosition(path);
  if (position < 0)
    return false;
  path = keepFolder ? path.left(position + 1) : path.mid(position + 1);
  return true;
}

} // namespace

void splitOptionText(const OdString& option, OdString& name, int& number, OdString& text,
                     bool& numberInRange)
{
  text.empty();
  numberInRange = true;
  const int equals = option.find(L'=');
  if (equals < 0) {
    name = option;
    return;
  }
  name = option.left(equals);
  text = option.mid(equals + 1);
  const std::string value = odStringToUtf8(text);
  if (equalsIgnoreCase(value, "ON") || equalsIgnoreCase(value, "TRUE")) {
    number = 1;
    text.empty();
  } else if (equalsIgnoreCase(value, "OFF") || equalsIgnoreCase(value, "FALSE")) {
    number = 0;
    text.empty();
  } else if (isNumberText(value)) {
    // A value with a fraction is left to the options that read decimals.
    number = 0;
    if (value.find('.') == std::string::npos) {
      int whole = 0;
      const NumberRead read = readWholeNumber(value, whole);
      if (read == NumberRead::Ok)
        number = whole;
      else if (read == NumberRead::OutOfRange)
        numberInRange = false;
    }
  }
}

void splitNameValue(const OdString& option, OdString& name, OdString& value)
{
  value.empty();
  const int equals = option.find(L'=');
  if (equals < 0) {
    name = option;
    return;
  }
  name = option.left(equals);
  value = option.mid(equals + 1);
}

void addFolderSeparator(OdString& folder)
{
  if (folder.isEmpty())
    return;
  wchar_t separator = L'/';
  detectPathSeparator(folder, separator);
  while (!folder.isEmpty() && folder.getAt(folder.getLength() - 1) == L' ')
    folder = folder.left(folder.getLength() - 1);
  if (folder.isEmpty())
    return;
  const OdChar last = folder.getAt(folder.getLength() - 1);
  if (last == L'"' || last == L'\'') {
    folder = folder.left(folder.getLength() - 1);
    folder += separator;
  } else if (last != L'\\' && last != L'/') {
    folder += separator;
  }
}

std::string maskSecretArgument(const std::string& argument)
{
  std::size_t start = 0;
  if (beginsWith(argument, kEnDash) || beginsWith(argument, kEmDash))
    start = 3;
  else if (!argument.empty() && (argument[0] == '-' || argument[0] == '/' || argument[0] == '\\'))
    start = 1;
  if (start == 0)
    return argument;
  const std::size_t equals = argument.find('=', start);
  const std::string name = argument.substr(start, equals == std::string::npos ? std::string::npos : equals - start);
  if (equals == std::string::npos || !(equalsIgnoreCase(name, "UP") || equalsIgnoreCase(name, "MP")))
    return argument;
  return argument.substr(0, equals + 1) + kMaskedSecret;
}

std::vector<std::string> maskSecretArguments(int count, const char* const* arguments)
{
  std::vector<std::string> shown;
  // After a secret option written without "=", the plain arguments that follow
  // are its value (they are joined to it), so they are hidden too.
  bool hidingValues = false;
  for (int i = 1; i < count; ++i) {
    const std::string argument = arguments && arguments[i] ? arguments[i] : "";
    const std::string repaired = repairArgument(argument);
    if (isOptionEntry(repaired)) {
      const std::string masked = maskSecretArgument(argument);
      // "-UP", "-UP=" and "-UP=abc" alike take the plain arguments after them
      // into their value.
      std::string name = repaired.substr(1, repaired.find('=') - 1);
      toUpperCase(name);
      hidingValues = name == "UP" || name == "MP";
      shown.push_back(masked);
    } else {
      shown.push_back(hidingValues ? std::string(kMaskedSecret) : argument);
    }
  }
  return shown;
}

int CParseCommandLine::ParseArguments(int count, const char* const* arguments)
{
  m_jsonError = false;
  std::vector<std::string> entries;
  for (int i = 1; i < count; ++i) {
    std::string argument = arguments && arguments[i] ? arguments[i] : "";
    currentOptionText = fromUtf8(argument);
    // A bare "?" asks for help wherever it stands; it is never a file name.
    entries.push_back(argument == "?" ? std::string("-?") : repairArgument(argument));
  }
  entries.push_back(kEndMarker);
  const std::size_t endMarker = entries.size() - 1;

  // Positional names: only a leading plain name is the input, and only then
  // can the next plain name be the output.
  if (endMarker > 0 && !isOptionEntry(entries[0])) {
    entries[0] = "-i=" + entries[0];
    if (endMarker > 1 && !isOptionEntry(entries[1]))
      entries[1] = "-o=" + entries[1];
  }

  // Values that a shell split off their option join it again (built anew, so
  // that a long argument list costs linear time).
  {
    std::vector<std::string> joined;
    joined.reserve(entries.size());
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
      // An empty argument (an unset parameter of a calling script) carries no
      // value; joined, it would turn f=svg into f=svg= and spoil the option.
      if (!joined.empty() && entries[i].empty())
        continue;
      if (!joined.empty() && entries[i] != " " && !isOptionEntry(entries[i])) {
        // "-o= plan.svg" was split after its own "=": it needs no second one.
        std::string& option = joined.back();
        if (option.empty() || option.back() != '=')
          option += '=';
        option += entries[i];
      } else {
        joined.push_back(std::move(entries[i]));
      }
    }
    joined.push_back(kEndMarker);
    entries.swap(joined);
  }

  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    if (isInlineJsonOption(entries[i])) {
      if (entries[i][0] == '\\')
        entries[i][0] = '/';
      continue;
    }
    replaceAll(entries[i], "\\", "/");
    replaceAll(entries[i], "%20", " ");
  }

  IgnoreBlocks.empty();
  LayersOff.empty();
  LayersOn.empty();
  HandleLayers.empty();
  LayoutName.empty();
  UserPassword.empty();
  MasterPassword.empty();
  Author.empty();
  Keywords.empty();
  Subject.empty();
  Title.empty();
  InputFile.empty();
  OutputFile.empty();
  CSVFileName.empty();
  StampName.empty();
  DatabaseName.empty();
  NoHatch = false;
  SpaceMode = 0;
  DefaultFont = "ARIAL";
  DefaultItalicFont = "ARIALI";
  FormatExt = "dwf";
  Language = 0;

  bool inputGiven = false;
  bool outputGiven = false;
  const std::size_t last = entries.size() - 1;
  for (std::size_t i = 0; i < last; ++i) {
    const std::string& entry = entries[i];
    if (entry.empty() || (entry[0] != '-' && entry[0] != '/')) {
      if (i == 0) {
        InputFile = fromUtf8(entry);
        inputGiven = true;
      } else if (i == 1) {
        OutputFile = fromUtf8(entry);
        outputGiven = true;
      }
      continue;
    }
    const std::string optionText = entry.substr(1);
    currentOptionText = fromUtf8(optionText);
    OdString name;
    OdString text;
    int number = 0;
    bool numberInRange = true;
    splitOptionText(currentOptionText, name, number, text, numberInRange);
    std::string upperName = odStringToUtf8(name);
    toUpperCase(upperName);

    if (upperName == "I" || upperName == "O") {
      OdString file;
      if (optionText.size() <= 2) {
        // "-i" or "-i=" alone: the next entry is the name, whatever it looks like.
        if (i + 1 < last)
          file = fromUtf8(entries[i + 1]);
        ++i;
      } else {
        file = fromUtf8(optionText.substr(2));
      }
      if (upperName == "I") {
        InputFile = file;
        inputGiven = true;
      } else {
        OutputFile = file;
        outputGiven = true;
      }
    } else if (upperName == "STAMP") {
      StampName = fromUtf8(optionText.size() > 6 ? optionText.substr(6) : std::string());
    } else if (upperName == "Z") {
      InputDirectory.empty();
      OutputDirectory.empty();
      Watermark.empty();
      SpaceMode = 0;
      ColorMode = 0;
      Version = 4;
      Margin = 0;
      Orientation = -1;
      Units = 0;
      OutputFormat = 1000;
      Precision = 2;
      SubDirectories = false;
      HighRes = false;
      Width = 1000;
      Height = 1000;
      DPI = 0;
      ROR = 300;
      JPEGQuality = 25;
      FaxCompression = 2;
      CCITTCompression = 2;
    } else if (isHelpName(upperName)) {
      PrintHelp();
      m_helpRequested = true;
    } else {
      ParseOption(name, number, text, numberInRange);
    }
  }

  // An output name that a JSON parameter document gave ("OutputFile") is a
  // given name too: deriving one would silently overwrite it.
  if (inputGiven && !outputGiven && OutputFile.isEmpty())
    BuildOutputName(OutputFormat, InputFile, OutputDirectory, OutputFile);

  if (SubDirectories) {
    if (InputDirectory.isEmpty())
      InputDirectory = InputFile;
    cutAfterLastSeparator(InputDirectory, true);
    if (!InputFile.isEmpty())
      cutAfterLastSeparator(InputFile, false);
    if (!OutputDirectory.isEmpty())
      cutAfterLastSeparator(OutputDirectory, true);
    else
      OutputDirectory = InputDirectory;
    if (!OutputFile.isEmpty())
      cutAfterLastSeparator(OutputFile, false);
  }

  std::string plotStyleTable;
  if (CTBFileName.isEmpty() && getEnvString("CTBFILE", plotStyleTable))
    CTBFileName = fromUtf8(plotStyleTable);

  return m_jsonError ? kParseJsonError : kParseOk;
}
