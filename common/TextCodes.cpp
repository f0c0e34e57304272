#include "TextCodes.h"

#include <cwctype>

namespace {

// 0x80..0x9F of code page 1252; 0 where the page defines nothing.
const wchar_t kCp1252High[32] = {
  0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void replaceEvery(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
  if (from.empty())
    return;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::wstring::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

bool isDigit(wchar_t c)
{
  return c >= L'0' && c <= L'9';
}

} // namespace

wchar_t cp1252ToUnicode(unsigned code)
{
  if (code >= 0x80 && code <= 0x9F && kCp1252High[code - 0x80] != 0)
    return kCp1252High[code - 0x80];
  return wchar_t(code);
}

bool rewriteDashLetterMarker(std::wstring& text)
{
  if (text.size() <= 2 || text[0] != L'-' || text[2] != L'-' || text[1] < L'A' || text[1] > L'Z')
    return false;
  const wchar_t dash = cp1252ToUnicode(150);
  std::wstring rewritten;
  rewritten += dash;
  rewritten += text[1];
  rewritten += L' ';
  rewritten += dash;
  // What follows the marker is the text itself ("-B-Door"): it stays, or
  // the marked text would reach the output as its marker alone.
  rewritten += text.substr(3);
  text = rewritten;
  return true;
}

std::wstring cleanTextCodes(const std::wstring& input, bool& underline)
{
  std::wstring t = input;
  underline = false;
  replaceEvery(t, L"(", L"\\(");
  replaceEvery(t, L")", L"\\)");
  replaceEvery(t, L"\\U+2205", std::wstring(1, wchar_t(216)));
  replaceEvery(t, L"%%O", L"");
  replaceEvery(t, L"%%o", L"");
  if (t.find(L"%%U") != std::wstring::npos || t.find(L"%%u") != std::wstring::npos) {
    underline = true;
    replaceEvery(t, L"%%U", L"");
    replaceEvery(t, L"%%u", L"");
  }
  replaceEvery(t, L"%%%", L"%");
  for (const wchar_t* c : {L"%%c", L"%%C"})
    replaceEvery(t, c, std::wstring(1, wchar_t(216)));
  for (const wchar_t* c : {L"%%p", L"%%P"})
    replaceEvery(t, c, std::wstring(1, wchar_t(177)));
  for (const wchar_t* c : {L"%%d", L"%%D"})
    replaceEvery(t, c, std::wstring(1, wchar_t(176)));
  replaceEvery(t, L"|a", L"|>");
  replaceEvery(t, L"|e", L"|>");

  // "%%nnn": the code in code page 1252. Fewer than three characters after
  // the last "%%" end the clean-up there.
  size_t pos = 0;
  while ((pos = t.find(L"%%", pos)) != std::wstring::npos) {
    if (t.size() - pos - 2 < 3)
      return t;
    if (isDigit(t[pos + 2]) && isDigit(t[pos + 3]) && isDigit(t[pos + 4])) {
      const unsigned value = unsigned(t[pos + 2] - L'0') * 100 + unsigned(t[pos + 3] - L'0') * 10 +
                             unsigned(t[pos + 4] - L'0');
      if (value > 0) {
        replaceEvery(t, t.substr(pos, 5), std::wstring(1, cp1252ToUnicode(value)));
        continue;   // the replacement is one character: look again from here
      }
    }
    ++pos;
  }

  while (!t.empty() && t[0] == L',') {
    const size_t semicolon = t.find(L';');
    if (semicolon == std::wstring::npos || semicolon == 0)
      break;
    bool digits = true;
    for (size_t i = 1; i < semicolon; ++i)
      digits = digits && isDigit(t[i]);
    if (!digits)
      break;
    t.erase(0, semicolon + 1);
  }
  return t;
}

int codePageOfBigFontKind(int kind)
{
  switch (kind) {
  case 1: return 38;   // CP_ANSI_932
  case 2: return 41;   // CP_ANSI_950
  case 3: return 40;   // CP_ANSI_949
  case 4: return 42;   // CP_ANSI_1361
  case 5: return 39;   // CP_ANSI_936
  default: return 0;
  }
}
