/*
 * Converts text to and from UTF-8 by naming that code page explicitly.
 */
#include "elements/DgUtf8Text.h"

#include <string>

OdString stringFromUtf8(const char* text)
{
  return text ? OdString(std::string(text), CP_UTF_8) : OdString();
}

OdAnsiString stringToUtf8(const OdString& text)
{
  return OdAnsiString(text, CP_UTF_8);
}
