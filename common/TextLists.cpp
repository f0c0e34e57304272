#include "TextLists.h"

#include "PathNumberText.h"
#include "TextConversion.h"

#include <algorithm>
#include <cstring>

namespace {

const char* const kWhitespace = " \t\n\v\f\r";
const wchar_t* const kWideWhitespace = L" \t\n\v\f\r";

} // namespace

std::string& trimLeft(std::string& text)
{
  text.erase(0, std::min(text.find_first_not_of(kWhitespace), text.size()));
  return text;
}

std::string& trimRight(std::string& text)
{
  const size_t last = text.find_last_not_of(kWhitespace);
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

std::string& trim(std::string& text) { return trimLeft(trimRight(text)); }
std::string& trimWhitespace(std::string& text) { return trim(text); }

std::wstring& trimLeft(std::wstring& text)
{
  text.erase(0, std::min(text.find_first_not_of(kWideWhitespace), text.size()));
  return text;
}

std::wstring& trimRight(std::wstring& text)
{
  const size_t last = text.find_last_not_of(kWideWhitespace);
  text.erase(last == std::wstring::npos ? 0 : last + 1);
  return text;
}

std::wstring& trim(std::wstring& text) { return trimLeft(trimRight(text)); }

OdString trim(OdString& text)
{
  text.trimLeft();
  text.trimRight();
  return text;
}

std::string toLowerCopy(std::string text)
{
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return text;
}

std::wstring toLowerCopy(std::wstring text)
{
  toLowerCaseWide(text);
  return text;
}

std::string replaceChar(std::string& text, char from, char to)
{
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

std::string removeWhitespace(std::string& text)
{
  text.erase(std::remove_if(text.begin(), text.end(),
                            [](char c) { return c != '\0' && std::strchr(kWhitespace, c) != nullptr; }),
             text.end());
  return text;
}

int removeBlanks(char* text)
{
  if (!text)
    return 0;
  char* out = text;
  for (const char* in = text; *in; ++in)
    if (*in != ' ')
      *out++ = *in;
  *out = '\0';
  return int(out - text);
}

int split(std::vector<std::string>& pieces, const std::string& text, const std::string& delimiters)
{
  int count = 0;
  size_t start = 0;
  for (;;) {
    const size_t pos = text.find_first_of(delimiters, start);
    pieces.push_back(text.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
    ++count;
    if (pos == std::string::npos)
      return count;
    start = pos + 1;
  }
}

int splitToList(std::vector<std::string>& pieces, const std::string& text, const std::string& delimiters)
{
  return split(pieces, text, delimiters);
}

int split(OdArray<OdString>& pieces, const OdString& text, const OdString& delimiter)
{
  if (text.isEmpty())
    return 0;
  int count = 0;
  int start = 0;
  for (;;) {
    const int pos = delimiter.isEmpty() ? -1 : text.find(delimiter.c_str(), start);
    pieces.push_back(pos < 0 ? text.mid(start) : text.mid(start, pos - start));
    ++count;
    if (pos < 0)
      return count;
    // One character on, as the callers' delimiters are one character long.
    start = pos + 1;
  }
}

void splitSemicolonList(OdString text, OdArray<OdString>& pieces, bool upperCase)
{
  if (text.isEmpty())
    return;
  for (int pos = text.reverseFind(L';'); pos >= 0; pos = text.reverseFind(L';')) {
    OdString piece = text.mid(pos + 1);
    if (upperCase)
      piece.makeUpper();
    pieces.push_back(piece);
    text = text.left(pos);
  }
  if (!text.isEmpty()) {
    if (upperCase)
      text.makeUpper();
    pieces.push_back(text);
  }
}

int splitQuoted(std::vector<std::string>& pieces, const std::string& text, const std::string& delimiter)
{
  std::vector<std::string> cut;
  if (delimiter.empty()) {
    if (!text.empty())
      cut.push_back(text);
  } else {
    size_t start = 0;
    for (;;) {
      const size_t pos = text.find(delimiter, start);
      const std::string piece = text.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
      if (!piece.empty())
        cut.push_back(piece);
      if (pos == std::string::npos)
        break;
      start = pos + delimiter.size();
    }
  }
  // Pieces of a quoted phrase are joined to the piece that opened it.
  bool inQuotes = false;
  for (const std::string& piece : cut) {
    if (inQuotes && !pieces.empty())
      pieces.back() += " " + piece;
    else
      pieces.push_back(piece);
    if (piece.front() == '"')
      inQuotes = true;
    if (piece.back() == '"' && piece.size() > 1)
      inQuotes = false;
  }
  return int(pieces.size());
}

bool contains(const std::vector<int>& list, int value)
{
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool contains(const std::vector<double>& list, double value)
{
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool contains(const std::vector<std::string>& list, const std::string& value)
{
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool containsIgnoreCase(const std::vector<std::string>& list, const std::string& text)
{
  return indexOfIgnoreCase(list, text) >= 0;
}

int indexOfIgnoreCase(const std::vector<std::string>& list, const std::string& text)
{
  for (size_t i = 0; i < list.size(); ++i)
    if (equalsIgnoreCase(list[i], text))
      return int(i);
  return -1;
}

bool findInList(const std::vector<std::string>& list, const std::string& text,
                std::vector<std::string>::const_iterator& position)
{
  position = std::find(list.begin(), list.end(), text);
  return position != list.end();
}
