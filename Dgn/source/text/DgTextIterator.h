// The character walk that text drawing asks a DGN database for: the
// platform's text iterator over the string, with the code page and the two
// fonts of the text style, as a counted object.
#pragma once

#include "OdGiTextStyle.h"
#include "OdTextIterator.h"

class OdDgTextIterator : public OdBaseTextIterator
{
public:
  static OdSmartPtr<OdBaseTextIterator> create(const OdChar* str, int length, bool raw, OdCodePageId codePage,
                                               const OdGiTextStyle* style);
};

class OdDgTextIteratorImpl : public OdDgTextIterator
{
public:
  OdDgTextIteratorImpl(const OdChar* str, int length, bool raw, OdCodePageId codePage, OdFontPtr font,
                       OdFontPtr bigFont);
  OdUInt16 getNextCharacter() override { return m_iterator.getNextCharacter(); }
  const OdCharacterProperties& getCharacterProperties() override { return m_iterator.currProperties(); }
  const OdChar* getCurrentPosition() override { return m_iterator.currPos(); }

private:
  // The fonts stay alive as long as the iterator that names them.
  OdFontPtr m_font;
  OdFontPtr m_bigFont;
  OdTextIterator m_iterator;
};
