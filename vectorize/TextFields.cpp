#include "TextFields.h"

#include <cctype>
#include <ctime>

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

// Folder and extension split at the last separator and the last dot; the
// backslashes of "\U+" and "\M+" escapes are no separators.
void splitName(const std::string& path, std::string& base, std::string& extension)
{
  size_t cut = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i)
  {
    if (path[i] == '/')
      cut = i;
    else if (path[i] == '\\' &&
             !(i + 2 < path.size() && (path[i + 1] == 'U' || path[i + 1] == 'M') && path[i + 2] == '+'))
      cut = i;
  }
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos)
  {
    base = name;
    extension.clear();
  }
  else
  {
    base = name.substr(0, dot);
    extension = name.substr(dot + 1);
  }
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
    std::string base, extension;
    splitName(inputFile, base, extension);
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
