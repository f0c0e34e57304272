/*
 * Walks a text string and hands out one character code per call, resolving %% codes unless the raw
 * flag is set. A code that stands for a character is returned as that character, while the
 * underline, overline and strike codes flip a flag in m_properties and the walk goes on. At the
 * end it returns 0 with bLastChar set.
 */
#include "OdTextIterator.h"

namespace
{
bool isDigit(OdChar c) { return c >= L'0' && c <= L'9'; }
} // namespace

OdTextIterator::OdTextIterator(const OdChar* str, int length, bool raw, OdCodePageId codePage, const OdFont* font,
                               const OdFont* bigFont)
    : m_str(str), m_raw(raw), m_codePage(codePage), m_font(font), m_bigFont(bigFont)
{
  if (!str)
    return;
  if (length < 0)
  {
    // A negative length asks for a count up to the terminating null, capped at 1048576 characters.
    length = 0;
    while (str[length] && length < (1 << 20))
      ++length;
  }
  m_length = length;
}

OdUInt16 OdTextIterator::getNextCharacter()
{
  while (m_at < m_length)
  {
    const OdChar c = m_str[m_at];
    if (!m_raw && c == L'%' && m_at + 2 < m_length && m_str[m_at + 1] == L'%')
    {
      const OdChar k = m_str[m_at + 2];
      OdChar out = 0;
      bool* toggle = nullptr;
      switch (k)
      {
      case L'd': case L'D': out = OdChar(176); break;
      case L'p': case L'P': out = OdChar(177); break;
      case L'c': case L'C': out = OdChar(216); break;
      case L'%': out = L'%'; break;
      case L'u': case L'U': toggle = &m_properties.bUnderlined; break;
      case L'o': case L'O': toggle = &m_properties.bOverlined; break;
      case L'k': case L'K': toggle = &m_properties.bStriked; break;
      default:
        // Exactly three digits are needed: %%065 gives 0 * 100 + 6 * 10 + 5 = 65 and consumes five
        // characters.
        if (isDigit(k) && m_at + 4 < m_length && isDigit(m_str[m_at + 3]) && isDigit(m_str[m_at + 4]))
        {
          out = OdChar((k - L'0') * 100 + (m_str[m_at + 3] - L'0') * 10 + (m_str[m_at + 4] - L'0'));
          m_at += 5;
          m_properties.bLastChar = m_at >= m_length;
          return static_cast<OdUInt16>(out);
        }
      }
      if (toggle)
      {
        *toggle = !*toggle;
        m_at += 3;
        continue;
      }
      if (out)
      {
        m_at += 3;
        m_properties.bLastChar = m_at >= m_length;
        return static_cast<OdUInt16>(out);
      }
    }
    // An unknown code such as %%x comes out as plain text, one character per call.
    ++m_at;
    m_properties.bLastChar = m_at >= m_length;
    return static_cast<OdUInt16>(c);
  }
  m_properties.bLastChar = true;
  return 0;
}
