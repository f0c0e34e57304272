#include "JsonRoutines.h"

#include "MessageLog.h"
#include "TextConversion.h"

#include <rapidjson/document.h>

bool getNonEmptyJson(const std::string& json, std::string& out)
{
  out.clear();
  if (json.empty()) {
    logMessage("Empty JSON Object");
    return false;
  }
  out = json;
  return true;
}

namespace {

bool insideSingleQuotes = false;
bool insideDoubleQuotes = false;

} // namespace

bool isJsonPadding(char c)
{
  switch (c) {
  case '\t':
  case '\n':
  case '\r':
    return true;
  case ' ':
    return !insideSingleQuotes && !insideDoubleQuotes;
  case '"':
    insideDoubleQuotes = !insideDoubleQuotes;
    return false;
  case '\'':
    insideSingleQuotes = !insideSingleQuotes;
    return false;
  default:
    return false;
  }
}

bool jsonValueToBool(const rapidjson::Value& value)
{
  if (value.IsBool())
    return value.GetBool();
  if (value.IsInt())
    return value.GetInt() == 1;
  if (value.IsString()) {
    const std::string s(value.GetString(), value.GetStringLength());
    return equalsIgnoreCase(s, "true") || equalsIgnoreCase(s, "yes") || equalsIgnoreCase(s, "on") || s == "1";
  }
  return false;
}
