/*
 * Keeps the content of an XML element as a tree in memory and turns it into XML text. An item is
 * either plain, a name with a text, or complex, a child list whose name is also the item's name;
 * m_complex tells which half counts. Lists hold their items by value, so copying a list or an item
 * copies the whole subtree, and lookups by name walk from the front and stop at the first match.
 * Numbers, flags, dates and points are stored as text by the typed setters and parsed again by the
 * getters, which start from getText. The merge methods combine two trees by name, and
 * writeItemListToXml hands the finished tree to tinyxml2 for printing.
 */
#include "xml/DgProcessedXml.h"

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <tinyxml2.h>

#include "OdError.h"
#include "xml/DgBinXml.h"

// ---------------------------------------------------------------------------
// Lists.

OdDgProcessedXmlItemList::OdDgProcessedXmlItemList() = default;
OdDgProcessedXmlItemList::OdDgProcessedXmlItemList(const OdDgProcessedXmlItemList& other) = default;
OdDgProcessedXmlItemList& OdDgProcessedXmlItemList::operator=(const OdDgProcessedXmlItemList& other)
{
  if (this != &other)
    assign(other);
  return *this;
}
// The items are swapped into the empty list made here, so `other` is left without items.
OdDgProcessedXmlItemList::OdDgProcessedXmlItemList(OdDgProcessedXmlItemList&& other)
    : m_name(std::move(other.m_name)), m_secondText(std::move(other.m_secondText))
{
  m_items.swap(other.m_items);
}

OdDgProcessedXmlItemList& OdDgProcessedXmlItemList::operator=(OdDgProcessedXmlItemList&& other)
{
  if (this != &other)
  {
    // Taken out first: `other` may live inside one of our own items.
    OdDgProcessedXmlItemList taken(std::move(other));
    m_name = std::move(taken.m_name);
    m_secondText = std::move(taken.m_secondText);
    // The old items go into `taken` and are destroyed with it at the end of the block, after
    // everything needed from `other` has been moved out.
    m_items.swap(taken.m_items);
  }
  return *this;
}

OdDgProcessedXmlItemList::~OdDgProcessedXmlItemList() = default;

OdDgProcessedXmlItemList OdDgProcessedXmlItemList::constructNamed(const OdString& name)
{
  OdDgProcessedXmlItemList list;
  list.m_name = name;
  return list;
}

OdDgProcessedXmlItemList OdDgProcessedXmlItemList::constructCopy(const OdDgProcessedXmlItemList& other)
{
  return OdDgProcessedXmlItemList(other);
}

// Gives this list the name, second text and items of `other`; the copy assignment operator relies
// on it.
void OdDgProcessedXmlItemList::assign(const OdDgProcessedXmlItemList& other)
{
  if (this == &other)
    return;
  // Copy first: `other` may live inside one of our own items.
  Items items(other.m_items);
  m_name = other.m_name;
  m_secondText = other.m_secondText;
  // The old items move into `items` and live until the return, so `other` can still be read above
  // even when one of them holds it.
  m_items.swap(items);
}

// Removes the items only; the name and the second text stay.
void OdDgProcessedXmlItemList::clear() { m_items.clear(); }

void OdDgProcessedXmlItemList::reset()
{
  m_items.clear();
  m_name.empty();
}

// Walks to the item from the front, so a loop over indices repeats that walk for each one. An
// index equal to the size already throws.
OdDgProcessedXmlItem& OdDgProcessedXmlItemList::at(unsigned index)
{
  if (index >= m_items.size())
    throw OdError(eInvalidIndex);
  auto it = m_items.begin();
  std::advance(it, index);
  return *it;
}

const OdDgProcessedXmlItem& OdDgProcessedXmlItemList::at(unsigned index) const
{
  // Casting const away is harmless here, because the other overload only walks the items and
  // changes none.
  return const_cast<OdDgProcessedXmlItemList*>(this)->at(index);
}

// Inserts before the item now at `index`; a negative index or one past the last item appends. With
// three items, 2 puts the new one before the last, while 3 and -1 both put it at the end.
void OdDgProcessedXmlItemList::insertAt(OdDgProcessedXmlItem&& item, int index)
{
  if (index < 0 || static_cast<std::size_t>(index) >= m_items.size())
  {
    m_items.push_back(std::move(item));
    return;
  }
  auto it = m_items.begin();
  std::advance(it, index);
  m_items.insert(it, std::move(item));
}

void OdDgProcessedXmlItemList::insertAt(const OdDgProcessedXmlItem& item, int index)
{
  if (index < 0 || static_cast<std::size_t>(index) >= m_items.size())
  {
    m_items.push_back(item);
    return;
  }
  auto it = m_items.begin();
  std::advance(it, index);
  m_items.insert(it, item);
}

// Replaces the content of the item in its place, name included, so the new name may repeat one
// already in the list. An index past the end gives false here, where at() would throw.
bool OdDgProcessedXmlItemList::setAt(unsigned index, const OdDgProcessedXmlItem& item)
{
  if (index >= m_items.size())
    return false;
  at(index).assign(item);
  return true;
}

bool OdDgProcessedXmlItemList::removeAt(unsigned index)
{
  if (index >= m_items.size())
    return false;
  auto it = m_items.begin();
  std::advance(it, index);
  m_items.erase(it);
  return true;
}

// Names need not be unique, since appending does not check them; of several items with one name
// this finds the first.
OdDgProcessedXmlItemList::Items::iterator OdDgProcessedXmlItemList::find(const OdString& name)
{
  for (auto it = m_items.begin(); it != m_items.end(); ++it)
    if (it->hasName(name))
      return it;
  return m_items.end();
}

OdDgProcessedXmlItemList::Items::const_iterator OdDgProcessedXmlItemList::find(const OdString& name) const
{
  return const_cast<OdDgProcessedXmlItemList*>(this)->find(name);
}

bool OdDgProcessedXmlItemList::hasItem(const OdString& name) const { return find(name) != m_items.end(); }

// Copies the item found into `item`; when nothing matches, `item` keeps what it held, which
// getItemOrDefault depends on.
bool OdDgProcessedXmlItemList::getItem(const OdString& name, OdDgProcessedXmlItem& item) const
{
  auto it = find(name);
  if (it == m_items.end())
    return false;
  item = *it;
  return true;
}

// Overwrites the first item of the same name where it stands, so the order of the list is kept, or
// appends when there is none. Later items of that name are not touched, and the answer is true
// either way.
bool OdDgProcessedXmlItemList::setItem(const OdDgProcessedXmlItem& item)
{
  auto it = find(item.getName());
  if (it == m_items.end())
    m_items.push_back(item);
  else
    it->assign(item);
  return true;
}

bool OdDgProcessedXmlItemList::removeItem(const OdString& name)
{
  auto it = find(name);
  if (it == m_items.end())
    return false;
  m_items.erase(it);
  return true;
}

// Keeps a default value as the absence of the item: a plain item whose text equals `defaultText`
// is removed rather than stored. Readers that pass the same default, as to getItemOrDefault, then
// get the same text back. Complex items are stored without comparing their text.
bool OdDgProcessedXmlItemList::setItemUnlessDefault(const OdDgProcessedXmlItem& item,
                                                    const OdString& defaultText)
{
  if (!item.isComplex() && item.getText() == defaultText)
  {
    removeItem(item.getName());
    return true;
  }
  return setItem(item);
}

// Reads from the list into `item`, and the list changes only with `remove`. When the name is not
// found, both stay as they were.
bool OdDgProcessedXmlItemList::setValueByName(const OdString& name, OdDgProcessedXmlItem& item, bool remove)
{
  auto it = find(name);
  if (it == m_items.end())
    return false;
  // An item that leaves the list is taken over, not copied.
  if (remove)
  {
    // The move has to come before the erase, which destroys the item the iterator points to.
    item = std::move(*it);
    m_items.erase(it);
  }
  else
    item = *it;
  return true;
}

// Moves the text of the first item with this name into `text` and drops the item from the list. A
// complex item with children has no text to give, so `text` becomes empty, yet the item is still
// removed and the answer is true.
bool OdDgProcessedXmlItemList::takeText(const OdChar* name, OdString& text)
{
  for (auto it = m_items.begin(); it != m_items.end(); ++it)
    if (it->hasName(name))
    {
      text = it->releaseText();
      m_items.erase(it);
      return true;
    }
  return false;
}

bool OdDgProcessedXmlItemList::findText(const OdChar* name, OdString& text) const
{
  for (const OdDgProcessedXmlItem& item : m_items)
    if (item.hasName(name))
    {
      text = item.getText();
      return true;
    }
  return false;
}

// Fills `item` from the list, or with a new plain item holding `defaultText` when the name is not
// there. That default goes only into `item`; the list never gains an entry, and with `remove` it
// loses the one found.
OdDgProcessedXmlItem& OdDgProcessedXmlItemList::addTextItem(OdDgProcessedXmlItem& item,
                                                            OdDgProcessedXmlItemList& list,
                                                            const OdString& name,
                                                            const OdString& defaultText, bool remove)
{
  if (!list.setValueByName(name, item, remove))
    item = OdDgProcessedXmlItem::constructText(name, defaultText);
  return item;
}

OdDgProcessedXmlItem& OdDgProcessedXmlItemList::getItemOrDefault(OdDgProcessedXmlItem& item,
                                                                 const OdDgProcessedXmlItemList& list,
                                                                 const OdString& name,
                                                                 const OdString& defaultText)
{
  // The default is put in first, because getItem overwrites `item` only when the name is found.
  item = OdDgProcessedXmlItem::constructText(name, defaultText);
  list.getItem(name, item);
  return item;
}

// Adds an element that has only text, which is written as <name>text</name>. No search for the
// name is made, so repeated calls build a run of elements with the same name. getText on such an
// item gives the text back, as it has no children.
void OdDgProcessedXmlItemList::appendComplexItem(const OdString& name, const OdString& text)
{
  OdDgProcessedXmlItemList child = constructNamed(name);
  child.setSecondText(text);
  m_items.push_back(OdDgProcessedXmlItem::constructComplex(child));
}

void OdDgProcessedXmlItemList::appendComplexItemFromText(const OdString& name, const OdDgProcessedXmlItem& item)
{
  appendComplexItem(name, item.getText());
}

// Merges this list into `target`, which keeps its own second text if it has one. Plain items
// replace those of the same name or are appended, and complex ones are merged level by level.
// Merging a(x=1, b(y=2)) into a(x=5, b(z=3)) leaves a(x=1, b(z=3, y=2)).
void OdDgProcessedXmlItemList::mergeInto(OdDgProcessedXmlItemList& target) const
{
  if (!target.hasSecondText() && hasSecondText())
    target.setSecondText(m_secondText);
  for (const OdDgProcessedXmlItem& item : m_items)
  {
    if (!item.isComplex())
    {
      target.setItem(item);
      continue;
    }
    const OdString childName = item.childList().getName();
    if (!target.hasItem(childName))
    {
      target.setItem(item);
      continue;
    }
    OdDgProcessedXmlItem existing;
    // `remove` is false, so the entry keeps its place in `target` until setItem overwrites it
    // there. The default text is not used, because hasItem has just found the name.
    addTextItem(existing, target, childName, OdString(), false);
    if (existing.isComplex())
    {
      // getChildren answers a copy, so the merged result has to be stored back; merging into the
      // copy alone would leave `target` unchanged.
      OdDgProcessedXmlItemList merged = existing.getChildren();
      item.childList().mergeInto(merged);
      target.setItem(OdDgProcessedXmlItem::constructComplex(merged));
    }
    else
      target.setItem(item);
  }
}

// Unlike mergeInto, which changes the first match, this merges a complex item into every item of
// that name in the list. It is appended once when none matches. Plain items go through setItem and
// so replace only the first match.
void OdDgProcessedXmlItemList::mergeItem(const OdDgProcessedXmlItem& item)
{
  if (!item.isComplex())
  {
    setItem(item);
    return;
  }
  const OdString childName = item.childList().getName();
  bool matched = false;
  for (OdDgProcessedXmlItem& own : m_items)
  {
    if (own.getName() != childName)
      continue;
    matched = true;
    if (own.isComplex())
    {
      OdDgProcessedXmlItemList merged = own.getChildren();
      item.childList().mergeInto(merged);
      own.setComplex(merged);
    }
    else
      own.assign(item);
  }
  if (!matched)
    m_items.push_back(item);
}

// ---------------------------------------------------------------------------
// Items.

OdDgProcessedXmlItem::OdDgProcessedXmlItem() = default;
// Copies only the half that m_complex selects, so a leftover in the other half does not reach the
// copy.
OdDgProcessedXmlItem::OdDgProcessedXmlItem(const OdDgProcessedXmlItem& other)
    : m_name(other.m_name), m_complex(other.m_complex)
{
  if (m_complex)
    m_children = other.m_children;
  else
    m_value = other.m_value;
}
OdDgProcessedXmlItem& OdDgProcessedXmlItem::operator=(const OdDgProcessedXmlItem& other)
{
  if (this != &other)
  {
    // Through a copy: `other` may be one of our own descendants.
    OdDgProcessedXmlItem copy(other);
    m_name = copy.m_name;
    m_value = copy.m_value;
    m_children.assign(copy.m_children);
    m_complex = copy.m_complex;
  }
  return *this;
}
// `other` keeps its name's moved-from state and its m_complex flag; it should be assigned again
// before it is read.
OdDgProcessedXmlItem::OdDgProcessedXmlItem(OdDgProcessedXmlItem&& other)
    : m_name(std::move(other.m_name)), m_complex(other.m_complex)
{
  // What a copy keeps, taken over instead of copied.
  if (m_complex)
    m_children = std::move(other.m_children);
  else
    m_value = std::move(other.m_value);
}

OdDgProcessedXmlItem& OdDgProcessedXmlItem::operator=(OdDgProcessedXmlItem&& other)
{
  if (this != &other)
  {
    // Taken out first: `other` may be one of our own descendants.
    OdDgProcessedXmlItem taken(std::move(other));
    m_name = std::move(taken.m_name);
    m_value = std::move(taken.m_value);
    m_children = std::move(taken.m_children);
    m_complex = taken.m_complex;
  }
  return *this;
}

OdDgProcessedXmlItem::~OdDgProcessedXmlItem() = default;

// Does the work of the assignment operator through a full copy first, since `other` may lie below
// this item and would be destroyed when m_children is replaced. The half not in use is emptied.
void OdDgProcessedXmlItem::assign(const OdDgProcessedXmlItem& other)
{
  if (this == &other)
    return;
  OdDgProcessedXmlItem copy(other);
  m_complex = copy.m_complex;
  m_name = copy.m_name;
  if (m_complex)
  {
    m_children.assign(copy.m_children);
    m_value.empty();
  }
  else
  {
    m_value = copy.m_value;
    m_children.reset();
  }
}

void OdDgProcessedXmlItem::clear()
{
  m_complex = false;
  m_name.empty();
  m_value.empty();
  m_children.reset();
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructNamed(const OdString& name)
{
  OdDgProcessedXmlItem item;
  item.m_name = name;
  return item;
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructText(const OdString& name, const OdString& text)
{
  OdDgProcessedXmlItem item = constructNamed(name);
  item.setText(text);
  return item;
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructDouble(const OdString& name, int decimals, double value)
{
  OdDgProcessedXmlItem item = constructNamed(name);
  item.setDouble(decimals, value);
  return item;
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructInt(const OdString& name, OdInt32 value)
{
  OdDgProcessedXmlItem item = constructNamed(name);
  item.setInt(value);
  return item;
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructUInt(const OdString& name, OdUInt32 value)
{
  OdDgProcessedXmlItem item = constructNamed(name);
  item.setUInt(value);
  return item;
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructInt64(const OdString& name, OdInt64 value)
{
  OdDgProcessedXmlItem item = constructNamed(name);
  item.setInt64(value);
  return item;
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructUInt64(const OdString& name, OdUInt64 value)
{
  OdDgProcessedXmlItem item = constructNamed(name);
  item.setUInt64(value);
  return item;
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructTimeStamp(const OdString& name, const OdTimeStamp& value)
{
  OdDgProcessedXmlItem item = constructNamed(name);
  item.setTimeStamp(value);
  return item;
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructTyped(const OdString& name, bool flag,
                                                          const OdString& trueText, const OdString& falseText)
{
  OdDgProcessedXmlItem item = constructNamed(name);
  item.setBool(flag, trueText, falseText);
  return item;
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructPoint2d(const OdString& name, const OdGePoint2d& point)
{
  OdDgProcessedXmlItem item = constructNamed(name);
  item.setPoint2d(point, 6);
  return item;
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructPoint3d(const OdString& name, const OdGePoint3d& point)
{
  OdDgProcessedXmlItem item = constructNamed(name);
  item.setPoint3d(point, 6);
  return item;
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructComplex(const OdDgProcessedXmlItemList& list)
{
  // No name is passed separately: setComplex takes it from the list, which keeps an item and its
  // child list under one name. The merges look items up by the list's name and rely on this.
  OdDgProcessedXmlItem item;
  item.setComplex(list);
  return item;
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructComplex(OdDgProcessedXmlItemList&& list)
{
  OdDgProcessedXmlItem item;
  item.m_complex = true;
  // The name must be read before the next line moves the list away.
  item.m_name = list.getName();
  item.m_children = std::move(list);
  return item;
}

OdDgProcessedXmlItem OdDgProcessedXmlItem::constructCopy(const OdDgProcessedXmlItem& other)
{
  return OdDgProcessedXmlItem(other);
}

// Answers a copy, empty for a plain item. Changes made to it reach the tree only when they are
// stored with setComplex or setItem.
OdDgProcessedXmlItemList OdDgProcessedXmlItem::getChildren() const
{
  return m_complex ? m_children : OdDgProcessedXmlItemList();
}

void OdDgProcessedXmlItem::setComplex(const OdDgProcessedXmlItemList& list)
{
  // Copied first because `list` may be this item's own child list or lie somewhere below it.
  OdDgProcessedXmlItemList copy(list);
  m_complex = true;
  m_name = copy.getName();
  m_value.empty();
  m_children.assign(copy);
}

// Makes the item plain. The child list is not cleared, but with m_complex off getText and
// getChildren no longer look at it, and a copy leaves it behind.
void OdDgProcessedXmlItem::setText(const OdString& text)
{
  m_value = text;
  m_complex = false;
}

// Gives the same answer as getText but moves the string out, so the item should be dropped or set
// again afterwards, as takeText does by erasing it.
OdString OdDgProcessedXmlItem::releaseText()
{
  if (!m_complex)
    return std::move(m_value);
  if (m_children.size() == 0)
    return std::move(m_children.m_secondText);
  return OdString();
}

OdString OdDgProcessedXmlItem::getText() const
{
  if (!m_complex)
    return m_value;
  // A complex item without children stands for an element that holds only text, so its second text
  // counts as its value. With children the answer is empty.
  if (m_children.size() == 0)
    return m_children.getSecondText();
  return OdString();
}

namespace
{
int hexValue(OdChar c)
{
  if (c >= L'0' && c <= L'9')
    return c - L'0';
  if (c >= L'a' && c <= L'f')
    return c - L'a' + 10;
  if (c >= L'A' && c <= L'F')
    return c - L'A' + 10;
  return -1;
}

// The code pages a \M+n escape names: 1 Japanese, 2 Traditional Chinese,
// 3 Korean (Wansung), 4 Korean (Johab), 5 Simplified Chinese.
OdCodePageId multibytePage(OdChar n)
{
  switch (n)
  {
  case L'1':
    return CP_ANSI_932;
  case L'2':
    return CP_ANSI_950;
  case L'3':
    return CP_ANSI_949;
  case L'4':
    return CP_ANSI_1361;
  case L'5':
    return CP_ANSI_936;
  default:
    return CP_UNDEFINED;
  }
}

// The value of the `count` hex digits at `at`; false unless all are there.
bool readHexDigits(const std::wstring& in, std::size_t at, std::size_t count, int& value)
{
  if (at + count > in.size())
    return false;
  value = 0;
  for (std::size_t k = 0; k < count; ++k)
  {
    const int h = hexValue(in[at + k]);
    if (h < 0)
      return false;
    value = value * 16 + h;
  }
  return true;
}
} // namespace

OdString OdDgProcessedXmlItem::getDecodedText() const
{
  const OdString text = getText();
  if (text.find(L"\\U+") < 0)
    return text;
  // \U+hhhh (four hex digits) is one character, and so is \M+nhhhh: the
  // double-byte character hhhh of the code page n names. A sequence that is
  // not complete, or names no code page, stays as it stands.
  const std::wstring in = text.toStdWString();
  std::wstring out;
  for (std::size_t i = 0; i < in.size();)
  {
    int code = 0;
    // The length test comes before in[i + 3] is read, and the digit must name a code page before
    // the four hex digits are tried. If any test fails, the backslash is copied as an ordinary
    // character and the scan goes on behind it.
    if (in.compare(i, 3, L"\\M+") == 0 && i + 3 < in.size() && multibytePage(in[i + 3]) != CP_UNDEFINED &&
        readHexDigits(in, i + 4, 4, code))
    {
      // The high byte goes first, as double-byte code pages store it. \M+182A0 gives the bytes
      // 0x82 and 0xA0, which code page 932 reads as one hiragana character.
      const char bytes[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
      const OdString decoded(bytes, 2, multibytePage(in[i + 3]));
      out.append(decoded.c_str(), static_cast<std::size_t>(decoded.getLength()));
      // Eight characters are used up: the three of \M+, the page digit and four hex digits.
      i += 8;
      continue;
    }
    if (in.compare(i, 3, L"\\U+") == 0 && i + 7 <= in.size())
    {
      int value = 0;
      bool ok = true;
      for (std::size_t k = 0; k < 4 && ok; ++k)
      {
        const int h = hexValue(in[i + 3 + k]);
        ok = h >= 0;
        // After a digit that is not hex this adds -1, but `ok` is then false, so the value is
        // never used.
        value = value * 16 + h;
      }
      if (ok)
      {
        out.push_back(static_cast<wchar_t>(value));
        i += 7;
        continue;
      }
    }
    out.push_back(in[i++]);
  }
  return OdString(out);
}

void OdDgProcessedXmlItem::setDouble(int decimals, double value)
{
  OdString fmt;
  // Builds the format in two steps, since the number of decimals is known only at run time: 3
  // gives "%0.3f", and 1.5 is then stored as "1.500". What is rounded off here is lost to
  // getDouble.
  fmt.format(L"%%0.%df", decimals);
  m_value.format(fmt.c_str(), value);
  m_complex = false;
}

double OdDgProcessedXmlItem::getDouble() const
{
  const OdString text = getText();
  if (text.isEmpty())
    return 0.0;
  // Parsing stops at the first character that does not belong to the number, and text that starts
  // with no number reads as 0.
  return std::wcstod(text.c_str(), nullptr);
}

void OdDgProcessedXmlItem::setInt(OdInt32 value)
{
  m_value.format(L"%d", value);
  m_complex = false;
}

void OdDgProcessedXmlItem::setUInt(OdUInt32 value)
{
  // Written signed: values from 2^31 up read back through the low 32 bits.
  m_value.format(L"%d", static_cast<OdInt32>(value));
  m_complex = false;
}

OdInt32 OdDgProcessedXmlItem::getInt32() const
{
  const OdString text = getText();
  if (text.isEmpty())
    return 0;
  // Read as 64 bits and cut to the low 32, so both spellings of a value agree: "4294967295" and
  // "-1" give -1. A 32-bit parse would stop at 2147483647 for the first.
  return static_cast<OdInt32>(static_cast<OdUInt32>(std::wcstoll(text.c_str(), nullptr, 10)));
}

// The unsigned counterpart of getInt32 and the reader for setUInt: 4294967295 is stored as "-1"
// and comes back from its low 32 bits as 4294967295.
OdUInt32 OdDgProcessedXmlItem::getInt() const
{
  const OdString text = getText();
  if (text.isEmpty())
    return 0;
  return static_cast<OdUInt32>(std::wcstoll(text.c_str(), nullptr, 10));
}

void OdDgProcessedXmlItem::setInt64(OdInt64 value)
{
  m_value.format(L"%lld", static_cast<long long>(value));
  m_complex = false;
}

OdInt64 OdDgProcessedXmlItem::getInt64() const
{
  const OdString text = getText();
  if (text.isEmpty())
    return 0;
  return std::wcstoll(text.c_str(), nullptr, 10);
}

// Written signed as in setUInt, so values from 2^63 up become negative text; getUInt64 reads that
// as signed and casts it back to the same bits.
void OdDgProcessedXmlItem::setUInt64(OdUInt64 value)
{
  m_value.format(L"%lld", static_cast<long long>(value));
  m_complex = false;
}

OdUInt64 OdDgProcessedXmlItem::getUInt64() const { return static_cast<OdUInt64>(getInt64()); }

void OdDgProcessedXmlItem::setBool(bool flag, const OdString& trueText, const OdString& falseText)
{
  setText(flag ? trueText : falseText);
}

bool OdDgProcessedXmlItem::matchText(const OdString& trueText, const OdString& falseText, bool exact) const
{
  return matchText(getText(), trueText.c_str(), falseText.c_str(), exact);
}

// Tells whether `text` means true. Empty text is false, and with `exact` only an identical text
// counts. Otherwise case is ignored, but a text identical to `falseText` is false even if it
// differs from `trueText` in case alone.
bool OdDgProcessedXmlItem::matchText(const OdString& text, const OdChar* trueText, const OdChar* falseText,
                                     bool exact)
{
  if (text.isEmpty())
    return false;
  if (exact)
    return text == trueText;
  if (text == trueText)
    return true;
  if (text == falseText)
    return false;
  // The texts' upper cases compared character by character: the files write
  // "True", and flags are read thousands of times a document.
  const OdChar* a = text.c_str();
  const OdChar* b = trueText ? trueText : L"";
  const int length = text.getLength();
  for (int i = 0; i < length; ++i)
    if (!b[i] || odToUpper(a[i]) != odToUpper(b[i]))
      return false;
  // Rejects a text that is only the beginning of `trueText`: "Tru" passes the loop against "True",
  // but b[3] is still 'e'.
  return !b[length];
}

// Dates are the tick counts of every stored date (odDgTimeStampToBinXmlTicks):
// real 100-ns ticks from 0001-01-01. What a count cannot say fails with the
// date error rather than storing or answering another date.
void OdDgProcessedXmlItem::setTimeStamp(const OdTimeStamp& value)
{
  short month = 1, day = 1, year = 1;
  value.getDate(month, day, year);
  // The conversion counts dates before the first day as 0, so an earlier year would be stored as
  // 0001-01-01 if it were not refused here.
  if (year < 1)
    throw OdError(eOutOfRange);
  setUInt64(odDgTimeStampToBinXmlTicks(value));
}

OdTimeStamp OdDgProcessedXmlItem::getTimeStamp() const
{
  // The text is read signed: a negative count has no date. The largest
  // signed count lies in year 29228, inside what a stamp's year holds.
  const OdInt64 ticks = getInt64();
  if (ticks < 0)
    throw OdError(eOutOfRange);
  return odDgBinXmlTicksToTimeStamp(static_cast<OdUInt64>(ticks));
}

// Writes the coordinates with a comma and a space between them, the form readNumbers takes apart:
// with two decimals, (1, 2.5) becomes "1.00, 2.50".
void OdDgProcessedXmlItem::setPoint2d(const OdGePoint2d& point, int decimals)
{
  OdString fmt;
  fmt.format(L"%%0.%df, %%0.%df", decimals, decimals);
  m_value.format(fmt.c_str(), point.x, point.y);
  m_complex = false;
}

void OdDgProcessedXmlItem::setPoint3d(const OdGePoint3d& point, int decimals)
{
  OdString fmt;
  fmt.format(L"%%0.%df, %%0.%df, %%0.%df", decimals, decimals, decimals);
  m_value.format(fmt.c_str(), point.x, point.y, point.z);
  m_complex = false;
}

namespace
{
// Reads `count` numbers separated by runs of commas and spaces; a missing
// number reads as 0.
void readNumbers(const OdString& text, double* values, int count)
{
  const wchar_t* p = text.c_str();
  for (int i = 0; i < count; ++i)
  {
    // Separators are skipped only between numbers, and a run counts as one: "1,,3" read for three
    // values gives 1, 3 and 0.
    if (i > 0 && (*p == L',' || *p == L' '))
      while (*p == L',' || *p == L' ')
        ++p;
    wchar_t* end = nullptr;
    values[i] = std::wcstod(p, &end);
    // When no number can be read, wcstod sets `end` back to `p` and answers 0. Text that is not a
    // number therefore stops the reading, and the remaining values become 0 too.
    p = end;
  }
}
} // namespace

OdGePoint2d OdDgProcessedXmlItem::getPoint2d() const
{
  double v[2] = {0.0, 0.0};
  const OdString text = getText();
  if (!text.isEmpty())
    readNumbers(text, v, 2);
  return OdGePoint2d(v[0], v[1]);
}

OdGePoint3d OdDgProcessedXmlItem::getPoint3d() const
{
  double v[3] = {0.0, 0.0, 0.0};
  const OdString text = getText();
  if (!text.isEmpty())
    readNumbers(text, v, 3);
  return OdGePoint3d(v[0], v[1], v[2]);
}

// ---------------------------------------------------------------------------
// XML text.

namespace
{
std::string toNarrow(const OdString& text) { return text.toUtf8(); }

// Plain items become attributes and complex ones child elements, so the order between the two
// kinds is not kept in the XML. Of several plain items with one name the last wins, since
// SetAttribute overwrites an attribute that exists.
void convertItemListToElement(tinyxml2::XMLElement* element, const OdDgProcessedXmlItemList& list)
{
  tinyxml2::XMLDocument* doc = element->GetDocument();
  // The text is inserted before the loop adds any child, so it stands first inside the element.
  if (list.hasSecondText())
    element->InsertEndChild(doc->NewText(toNarrow(list.getSecondText()).c_str()));
  for (unsigned i = 0; i < list.size(); ++i)
  {
    const OdDgProcessedXmlItem& item = list.at(i);
    if (item.isComplex())
    {
      tinyxml2::XMLElement* child = doc->NewElement(toNarrow(item.getName()).c_str());
      // The document owns the nodes it creates and frees them with itself, so nothing is deleted
      // here.
      element->InsertEndChild(child);
      convertItemListToElement(child, item.childList());
    }
    else
      element->SetAttribute(toNarrow(item.getName()).c_str(), toNarrow(item.getText()).c_str());
  }
}
} // namespace

void writeItemListToXml(OdString& xml, const OdDgProcessedXmlItemList& list, OdCodePageId /*codePage*/)
{
  tinyxml2::XMLDocument doc;
  tinyxml2::XMLElement* root = doc.NewElement(toNarrow(list.getName()).c_str());
  doc.InsertEndChild(root);
  convertItemListToElement(root, list);
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  // CStrSize counts the closing NUL, which must not become part of the string; the test for 0
  // keeps the subtraction from going below zero.
  std::string text(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
  text += "\r\n";
  // Names and texts went in as UTF-8 through toNarrow, so the printed bytes are decoded as UTF-8
  // whatever code page the caller passes.
  xml = OdString(text, CP_UTF_8);
}
