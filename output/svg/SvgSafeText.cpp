#include "SvgSafeText.h"

#include <cctype>

#include "CommonRoutines.h"
#include "OutputText.h"

std::string SvgXmlText(const std::string& utf8)
{
  // Printable ASCII without a markup character, as nearly every name and
  // handle is, comes out as it went in.
  if (IsPlainXmlText(utf8))
    return utf8;
  std::string text = utf8;
  replaceAll(text, "&amp;", "&");
  return EscapeXml(text);
}

bool IsScriptLink(const std::string& utf8Link)
{
  std::string scheme;
  for (char ch : utf8Link)
  {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20)
      continue; // browsers skip blanks and controls inside the scheme
    if (ch == ':')
    {
      scheme += ch;
      break;
    }
    scheme += static_cast<char>(std::tolower(c));
    if (scheme.size() > 16)
      break;
  }
  return scheme == "javascript:" || scheme == "vbscript:" || scheme == "data:";
}

std::string CssFamilyName(const std::string& utf8Name)
{
  std::string out;
  out.reserve(utf8Name.size());
  for (char ch : utf8Name)
  {
    switch (ch)
    {
      case ';': case '{': case '}': case '"': case '\'': case '<': case '>': case '&': case '\\': case ':':
        break;
      default:
        if (static_cast<unsigned char>(ch) >= 0x20)
          out += ch;
    }
  }
  // Whatever is left must still be XML: invalid UTF-8 and the characters XML
  // cannot carry go the way they go in every other attribute value (no markup
  // character is left for the escaper to change).
  return EscapeXml(out);
}

std::string CommentBodyText(const std::string& text)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
  {
    const bool hyphen = text[i] == '-';
    const bool doubled = hyphen && !out.empty() && out.back() == '-';
    const bool last = hyphen && i + 1 == text.size();
    if (doubled || last)
      out += "&#x002D;";
    else
      out += text[i];
  }
  return out;
}

bool PlainTextContent(const OdString& text, std::string& content)
{
  const auto plain = [](OdChar c) { return !(c < 32 || c > 126 || c == '&' || c == '<' || c == '>' || c == '\\'); };
  const OdChar* chars = text.c_str();
  int first = 0;
  int last = text.getLength();
  // Spaces are plain: those at the ends are dropped unread.
  while (first < last && chars[first] == ' ')
    ++first;
  while (last > first && chars[last - 1] == ' ')
    --last;
  const size_t size = static_cast<size_t>(last - first);
  char room[128];
  if (size <= sizeof room) {
    // Looked at and narrowed in one pass, as nearly every text is short;
    // content stays as it was when the text is not plain.
    for (size_t i = 0; i < size; ++i) {
      const OdChar c = chars[static_cast<size_t>(first) + i];
      if (!plain(c))
        return false;
      room[i] = static_cast<char>(c);
    }
    content.assign(room, size);
    return true;
  }
  for (int i = first; i < last; ++i)
    if (!plain(chars[i]))
      return false;
  content.assign(size, ' ');
  for (size_t i = 0; i < size; ++i)
    content[i] = static_cast<char>(chars[static_cast<size_t>(first) + i]);
  return true;
}
