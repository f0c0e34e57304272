// Colour book and true colour X-attributes: colour lists kept as small XML
// documents in the XML X-attribute form.
#include <cwchar>

#include "elements/DgCmColor.h"
#include "extensions/DgExtensionClasses.h"
#include "xml/DgProcessedXml.h"

RX_CONS_DEFINE_MEMBERS(OdDgColorBookXAttribute, OdDgXAttribute, OdDgColorBookXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTrueColorXAttribute, OdDgXmlXAttribute, OdDgTrueColorXAttribute)

namespace
{
// Counterpart of readRgb: red 32, green 64 and blue 128 give "(32,64,128)", the form both colour
// documents store in "Color".
OdString rgbText(int red, int green, int blue)
{
  OdString text;
  text.format(L"(%d,%d,%d)", red, green, blue);
  return text;
}

// "(r,g,b)", each number cut to 8 bits; false unless all three are there.
bool readRgb(const OdString& text, OdUInt8& red, OdUInt8& green, OdUInt8& blue)
{
  // attribute() hands over an empty string when "Color" is missing, so such an entry ends here.
  if (text.isEmpty())
    return false;
  int r = 0, g = 0, b = 0;
  // The number of converted values is the test: "(10,20)" yields 2 and is refused with the three
  // outputs still untouched.
  if (std::swscanf(text.c_str(), L"(%d,%d,%d)", &r, &g, &b) != 3)
    return false;
  // The cast keeps the low 8 bits and does not clamp: "(300,-1,5)" becomes 44, 255, 5.
  red = static_cast<OdUInt8>(r);
  green = static_cast<OdUInt8>(g);
  blue = static_cast<OdUInt8>(b);
  return true;
}

OdString attribute(const OdDgProcessedXmlItemList& entry, const wchar_t* name)
{
  // A missing attribute and one with empty text look the same to the caller, since both come back
  // as an empty string.
  OdDgProcessedXmlItem item;
  // Attributes read first; a child element of the same name is no attribute.
  if (entry.getItem(name, item) && !item.isComplex())
    return item.getText();
  return OdString();
}

// The "Entry" elements of a document whose root is `rootName`, in order.
template <class Visit>
bool forEachEntry(const OdString& xml, const wchar_t* rootName, Visit visit)
{
  OdDgProcessedXmlItemList root;
  // The parse reports nothing back here; the root's name alone decides whether the document is the
  // expected one.
  parseXmlToItemList(xml, root, true);
  if (root.getName() != OdString(rootName))
    return false;
  for (unsigned i = 0; i < root.size(); ++i)
  {
    const OdDgProcessedXmlItem& item = root.at(i);
    // Plain text items and elements of other names are stepped over without ending the walk.
    if (item.isComplex() && item.getName() == OdString(L"Entry"))
      visit(item.childList());
  }
  return true;
}

OdDgProcessedXmlItemList entryList() { return OdDgProcessedXmlItemList::constructNamed(L"Entry"); }
} // namespace

OdString writeColorBookXml(const std::vector<OdDgColorBookEntry>& entries)
{
  // No entries means no document at all, not a root without children; rewrite() relies on this to
  // clear the stored bytes.
  if (entries.empty())
    return OdString();
  OdDgProcessedXmlItemList root = OdDgProcessedXmlItemList::constructNamed(L"ColorBook");
  for (const OdDgColorBookEntry& e : entries)
  {
    OdDgProcessedXmlItemList entry = entryList();
    entry.insertAt(OdDgProcessedXmlItem::constructText(L"Name", e.name), -1);
    // Red sits in the lowest byte, blue in the third: 0x804020 is written as "(32,64,128)".
    entry.insertAt(OdDgProcessedXmlItem::constructText(
                       L"Color", rgbText(e.color & 0xFF, (e.color >> 8) & 0xFF, (e.color >> 16) & 0xFF)),
                   -1);
    root.insertAt(OdDgProcessedXmlItem::constructComplex(entry), -1);
  }
  OdString xml;
  writeItemListToXml(xml, root);
  return xml;
}

bool readColorBookXml(const OdString& xml, std::vector<OdDgColorBookEntry>& entries)
{
  // Cleared before the parse, so a document with another root leaves an empty list and the final
  // test returns false.
  entries.clear();
  forEachEntry(xml, L"ColorBook", [&](const OdDgProcessedXmlItemList& entry) {
    OdUInt8 r = 0, g = 0, b = 0;
    // This return leaves only the visitor: the entry is dropped and the walk goes on, so later
    // entries take lower indexes than in the document.
    if (!readRgb(attribute(entry, L"Color"), r, g, b))
      return;
    OdDgColorBookEntry e;
    e.name = attribute(entry, L"Name");
    // Packs in the writer's byte order: 32, 64, 128 become 0x20, 0x4000 and 0x800000, together
    // 0x804020.
    e.color = r | (OdUInt32(g) << 8) | (OdUInt32(b) << 16);
    entries.push_back(e);
  });
  return !entries.empty();
}

OdString writeExtendedColorsXml(const std::vector<OdDgCmColor>& colors)
{
  if (colors.empty())
    return OdString();
  OdDgProcessedXmlItemList root = OdDgProcessedXmlItemList::constructNamed(L"ExtendedColors");
  for (const OdDgCmColor& c : colors)
  {
    OdDgProcessedXmlItemList entry = entryList();
    entry.insertAt(OdDgProcessedXmlItem::constructText(L"Color", rgbText(c.red(), c.green(), c.blue())), -1);
    // The colour's name decides for both texts; without one, the entry holds its RGB value only.
    if (!c.colorName().isEmpty())
    {
      entry.insertAt(OdDgProcessedXmlItem::constructText(L"Book", c.bookName()), -1);
      entry.insertAt(OdDgProcessedXmlItem::constructText(L"Name", c.colorName()), -1);
    }
    root.insertAt(OdDgProcessedXmlItem::constructComplex(entry), -1);
  }
  OdString xml;
  writeItemListToXml(xml, root);
  return xml;
}

bool readExtendedColorsXml(const OdString& xml, std::vector<OdDgCmColor>& colors)
{
  colors.clear();
  forEachEntry(xml, L"ExtendedColors", [&](const OdDgProcessedXmlItemList& entry) {
    OdUInt8 r = 0, g = 0, b = 0;
    if (!readRgb(attribute(entry, L"Color"), r, g, b))
      return;
    OdDgCmColor color;
    color.setRGB(r, g, b);
    const OdString book = attribute(entry, L"Book");
    const OdString name = attribute(entry, L"Name");
    // Names are set only as a pair; if either text is missing, the colour is still kept by its RGB
    // value.
    if (!book.isEmpty() && !name.isEmpty())
      color.setNames(name, book);
    colors.push_back(color);
  });
  return !colors.empty();
}

// ---------------------------------------------------------------------------

OdDgColorBookEntry OdDgColorBookXAttribute::getEntry(OdUInt32 index) const
{
  // An index past the end gives a default entry, which a caller cannot tell from a stored entry
  // with the same values.
  return index < m_entries.size() ? m_entries[index] : OdDgColorBookEntry();
}

void OdDgColorBookXAttribute::setEntry(OdUInt32 index, const OdDgColorBookEntry& entry)
{
  // An index past the end changes neither the list nor the stored bytes.
  if (index >= m_entries.size())
    return;
  m_entries[index] = entry;
  rewrite();
}

void OdDgColorBookXAttribute::addEntry(const OdDgColorBookEntry& entry)
{
  m_entries.push_back(entry);
  rewrite();
}

void OdDgColorBookXAttribute::deleteEntry(OdUInt32 index)
{
  if (index >= m_entries.size())
    return;
  // Entries behind the erased one move down by one, so indexes held by a caller shift.
  m_entries.erase(m_entries.begin() + index);
  rewrite();
}

// The opposite direction of rewrite(): the list is rebuilt from m_data. Bytes that yield no entry
// leave the list empty, while m_data itself stays as it is.
void OdDgColorBookXAttribute::dataChanged() { readColorBookXml(odDgReadXmlXAttributeText(m_data), m_entries); }

// Each method that changes m_entries has to end here, or m_data would keep the previous list.
void OdDgColorBookXAttribute::rewrite()
{
  // The stored bytes follow the entries; a book without entries has none.
  const OdString xml = writeColorBookXml(m_entries);
  if (xml.isEmpty())
    m_data.clear();
  else
    odDgWriteXmlXAttributeText(xml, m_data);
}

bool OdDgTrueColorXAttribute::setXmlString(const OdString& xml)
{
  // The parsed colours serve only as a test: text without one readable colour is refused, and
  // accepted text is stored as given, including parts the reader skips.
  std::vector<OdDgCmColor> colors;
  if (!readExtendedColorsXml(xml, colors))
    return false;
  return OdDgXmlXAttribute::setXmlString(xml);
}

bool OdDgTrueColorXAttribute::getColors(std::vector<OdDgCmColor>& colors) const
{
  // Parsed anew from the stored text at each call; unlike the colour book, no list is held beside
  // it.
  return readExtendedColorsXml(getXmlString(), colors);
}

void OdDgTrueColorXAttribute::setColors(const std::vector<OdDgCmColor>& colors)
{
  // Calls the base version on purpose: an empty list produces an empty string, which this class's
  // own setXmlString would refuse.
  OdDgXmlXAttribute::setXmlString(writeExtendedColorsXml(colors));
}
