/*
 * Builds the counted text iterator, taking both fonts from the style, or leaving them null when
 * there is no style.
 */
#include "text/DgTextIterator.h"

#include "OdRxObjectImpl.h"

OdDgTextIteratorImpl::OdDgTextIteratorImpl(const OdChar* str, int length, bool raw, OdCodePageId codePage,
                                           OdFontPtr font, OdFontPtr bigFont)
    : m_font(font), m_bigFont(bigFont), m_iterator(str, length, raw, codePage, font.get(), bigFont.get())
{
}

OdSmartPtr<OdBaseTextIterator> OdDgTextIterator::create(const OdChar* str, int length, bool raw,
                                                        OdCodePageId codePage, const OdGiTextStyle* style)
{
  OdFontPtr font, bigFont;
  if (style)
  {
    font = style->getFont();
    bigFont = style->getBigFont();
  }
  // A new object already counts one reference; kOdRxAttach adopts it, so the last release frees
  // the iterator.
  return OdSmartPtr<OdBaseTextIterator>(
      new OdRxObjectImpl<OdDgTextIteratorImpl>(str, length, raw, codePage, font, bigFont), kOdRxAttach);
}
