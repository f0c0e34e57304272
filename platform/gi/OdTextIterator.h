// The characters of a single-line text as drawing sees them: the control
// codes (%%d, %%p, %%c, %%%, %%nnn) become their characters and the
// decoration switches (%%u, %%o, %%k) change the properties of the
// characters after them. A raw text is taken as it stands. The iterator
// walks the caller's string, which must outlive it.
#pragma once

#include "OdCodePage.h"
#include "OdFont.h"
#include "OdRxObject.h"

struct OdCharacterProperties
{
  bool bUnderlined = false;
  bool bOverlined = false;
  bool bStriked = false;
  // The character just returned is the last of the text.
  bool bLastChar = false;
};

class OdTextIterator
{
public:
  // `length` -1 runs to the terminating zero (at most 1M characters).
  OdTextIterator(const OdChar* str, int length, bool raw, OdCodePageId codePage = CP_UNDEFINED,
                 const OdFont* font = nullptr, const OdFont* bigFont = nullptr);

  // The next character, or 0 at the end (and for an empty text).
  OdUInt16 getNextCharacter();
  // The properties of the character getNextCharacter returned last.
  const OdCharacterProperties& currProperties() const { return m_properties; }
  // Where the next character starts in the string.
  const OdChar* currPos() const { return m_str + m_at; }
  bool done() const { return m_at >= m_length; }
  OdCodePageId codePage() const { return m_codePage; }
  const OdFont* font() const { return m_font; }
  const OdFont* bigFont() const { return m_bigFont; }

private:
  const OdChar* m_str;
  int m_length = 0;
  int m_at = 0;
  bool m_raw;
  OdCodePageId m_codePage;
  const OdFont* m_font;
  const OdFont* m_bigFont;
  OdCharacterProperties m_properties;
};

// The reference-counted form that databases hand out for text drawing.
class OdBaseTextIterator : public OdRxObject
{
public:
  virtual OdUInt16 getNextCharacter() = 0;
  virtual const OdCharacterProperties& getCharacterProperties() = 0;
  virtual const OdChar* getCurrentPosition() = 0;
};
typedef OdSmartPtr<OdBaseTextIterator> OdBaseTextIteratorPtr;
