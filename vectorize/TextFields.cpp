#include "TextFields.h"

#include <cctype>
#include <ctime>

#include "PathNames.h"
#include "TextConversion.h"
#include "Variables.h"

namespace
{
bool isTriple(const std::string& t, size_t at)
{
  return t.compare(at, 3, "$$$") == 0 || t.compare(at, 3, "%%%") == 0;
}

std::string lower(std::string t)
{
  for (char& c : t)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

std::string formatNow(const std::string& format)
{
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr)
    return std::string();
  char buffer[80];
  const size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
  return std::string(buffer, n);
}
} // namespace

std::string textFieldName(const std::string& content)
{
  if (content.size() <= 6 || !isTriple(content, 0) || !isTriple(content, content.size() - 3))
    return std::string();
  return content.substr(3, content.size() - 6);
}

bool substituteTextField(const std::string& content, bool multiLine, const std::string& inputFile,
                         const std::string& defaultPrefix, std::string& out)
{
  const std::string name = textFieldName(content);
  if (name.empty())
    return false;
  const std::string key = lower(name);
  CVariable variable;
  const bool known = FindVariable(name, variable);
  if (key == "systime" || key == "sytime")
    out = formatNow(known ? variable.value : "%d-%b-%Y  %H:%M:%S");
  else if (key == "sysdate")
    out = formatNow(known ? variable.value : "%d-%b-%Y");
  else if (key == "username")
    out = known ? variable.value : "Lumvero";
  else if (key == "dgnspec" || key == "dwgspec")
  {
    // The shared split: the backslashes of "\U+" and "\M+" escapes in the
    // name are no folder separators.
    OdString folder, wideBase, wideExtension;
    splitPath(utf8ToOdString(inputFile), folder, wideBase, wideExtension);
    const std::string base = odStringToUtf8(wideBase), extension = odStringToUtf8(wideExtension);
    const std::string prefix = known ? variable.prefix : defaultPrefix;
    if (multiLine)
      out = prefix + (extension.empty() ? inputFile : base + "." + extension);
    else
      out = prefix + (extension.empty() ? std::string() : base + "%2E" + extension);
  }
  else if (known)
    out = variable.prefix + variable.value;
  else
    return false;
  return true;
}
