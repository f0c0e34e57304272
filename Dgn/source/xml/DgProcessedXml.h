// The processed-XML item tree: XML-valued DGN data (display-style
// extensions, print styles, material tables, item types, table cells) is
// parsed once into items, read and edited through typed values on named
// items, and printed back when saved.
//
// One element is one item list: the list's name is the element name, its
// second text the element's text content, each attribute a plain item and
// each child element a complex item whose child list holds that element.
#pragma once

#include <iterator>
#include <list>

#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdString.h"
#include "OdTimeStamp.h"

class OdDgProcessedXmlItem;
class OdDgXmlTextReader;

// Items are kept in insertion order; names need not be unique and every
// lookup by name takes the first match (exact comparison).
class OdDgProcessedXmlItemList
{
public:
  OdDgProcessedXmlItemList();
  OdDgProcessedXmlItemList(const OdDgProcessedXmlItemList& other);
  OdDgProcessedXmlItemList& operator=(const OdDgProcessedXmlItemList& other);
  // Moves take the items over without copying them.
  OdDgProcessedXmlItemList(OdDgProcessedXmlItemList&& other);
  OdDgProcessedXmlItemList& operator=(OdDgProcessedXmlItemList&& other);
  ~OdDgProcessedXmlItemList();

  static OdDgProcessedXmlItemList constructNamed(const OdString& name);
  static OdDgProcessedXmlItemList constructCopy(const OdDgProcessedXmlItemList& other);
  // Name, second text and copies of every item of `other`.
  void assign(const OdDgProcessedXmlItemList& other);
  // Destroys every item; name and second text stay.
  void clear();
  // Removes every item and empties the name; the second text stays.
  void reset();

  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdString getSecondText() const { return m_secondText; }
  void setSecondText(const OdString& text) { m_secondText = text; }
  bool hasSecondText() const { return !m_secondText.isEmpty(); }

  unsigned size() const { return static_cast<unsigned>(m_items.size()); }
  // Every item in order, in one pass (at() walks from the front each time).
  template <class F>
  void forEachItem(F f) const
  {
    for (const OdDgProcessedXmlItem& item : m_items)
      f(item);
  }
  // The same on a list of one's own: `f` may change an item or move it out
  // (a reader taking over what it parsed instead of copying it).
  template <class F>
  void forEachItem(F f)
  {
    for (OdDgProcessedXmlItem& item : m_items)
      f(item);
  }
  // The items in order until `f` answers true; true when it did. For a
  // look-up in a long list (a schema's root holds every class) that stops
  // at what it looks for.
  template <class F>
  bool findItem(F f) const
  {
    for (const OdDgProcessedXmlItem& item : m_items)
      if (f(item))
        return true;
    return false;
  }
  // Drops in one pass each item for which `f` answers true, the others
  // keeping their order; `f` may move out what it takes first. Nothing is
  // copied or made again, where building the list of what stays would
  // move every item into a new node.
  template <class F>
  void removeIf(F f)
  {
    for (auto it = m_items.begin(); it != m_items.end();)
      it = f(*it) ? m_items.erase(it) : std::next(it);
  }
  // The same for the first item `f` answers true for, the walk stopping
  // there; true when there was one.
  template <class F>
  bool removeFirstIf(F f)
  {
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
      if (f(*it))
      {
        m_items.erase(it);
        return true;
      }
    return false;
  }
  // Throws OdError(eInvalidIndex) for an index not below size().
  OdDgProcessedXmlItem& at(unsigned index);
  const OdDgProcessedXmlItem& at(unsigned index) const;
  // A negative index or one not below size() appends.
  void insertAt(const OdDgProcessedXmlItem& item, int index);
  void insertAt(OdDgProcessedXmlItem&& item, int index);
  bool setAt(unsigned index, const OdDgProcessedXmlItem& item);
  bool removeAt(unsigned index);

  bool hasItem(const OdString& name) const;
  bool getItem(const OdString& name, OdDgProcessedXmlItem& item) const;
  // Replaces the first item of the same name, else appends; always true.
  bool setItem(const OdDgProcessedXmlItem& item);
  bool removeItem(const OdString& name);
  // A plain item whose text is the default is removed instead of stored.
  bool setItemUnlessDefault(const OdDgProcessedXmlItem& item, const OdString& defaultText);
  bool setValueByName(const OdString& name, OdDgProcessedXmlItem& item, bool remove);
  // A named value with a default: `item` is the default text unless the list
  // holds an item of that name (then taken, and removed when `remove`).
  // The text of the first item named `name` (as getText gives it), taking
  // the item out; false, `text` unchanged, when there is none. Without
  // the name's or the item's copies a reader of many attributes would make.
  bool takeText(const OdChar* name, OdString& text);
  // The same, leaving the item where it is.
  bool findText(const OdChar* name, OdString& text) const;
  static OdDgProcessedXmlItem& addTextItem(OdDgProcessedXmlItem& item, OdDgProcessedXmlItemList& list,
                                           const OdString& name, const OdString& defaultText,
                                           bool remove);
  static OdDgProcessedXmlItem& getItemOrDefault(OdDgProcessedXmlItem& item,
                                                const OdDgProcessedXmlItemList& list,
                                                const OdString& name, const OdString& defaultText);
  // Appends an element holding only text.
  void appendComplexItem(const OdString& name, const OdString& text);
  void appendComplexItemFromText(const OdString& name, const OdDgProcessedXmlItem& item);

  void mergeInto(OdDgProcessedXmlItemList& target) const;
  void mergeItem(const OdDgProcessedXmlItem& item);

private:
  // The text reader builds items where they are stored; an item hands
  // its list's text over when it is taken.
  friend class OdDgXmlTextReader;
  friend class OdDgProcessedXmlItem;
  // Nodes come from the general heap: a pool of freed nodes reused in the
  // order they were freed scattered each later document over memory, and
  // reading the same schema slowed from one drawing to the next.
  using Items = std::list<OdDgProcessedXmlItem>;

  Items::iterator find(const OdString& name);
  Items::const_iterator find(const OdString& name) const;

  Items m_items;
  OdString m_name;
  OdString m_secondText;
};

class OdDgProcessedXmlItem
{
public:
  OdDgProcessedXmlItem();
  OdDgProcessedXmlItem(const OdDgProcessedXmlItem& other);
  OdDgProcessedXmlItem& operator=(const OdDgProcessedXmlItem& other);
  OdDgProcessedXmlItem(OdDgProcessedXmlItem&& other);
  OdDgProcessedXmlItem& operator=(OdDgProcessedXmlItem&& other);
  ~OdDgProcessedXmlItem();

  static OdDgProcessedXmlItem constructNamed(const OdString& name);
  static OdDgProcessedXmlItem constructText(const OdString& name, const OdString& text);
  static OdDgProcessedXmlItem constructDouble(const OdString& name, int decimals, double value);
  static OdDgProcessedXmlItem constructInt(const OdString& name, OdInt32 value);
  static OdDgProcessedXmlItem constructUInt(const OdString& name, OdUInt32 value);
  static OdDgProcessedXmlItem constructInt64(const OdString& name, OdInt64 value);
  static OdDgProcessedXmlItem constructUInt64(const OdString& name, OdUInt64 value);
  static OdDgProcessedXmlItem constructTimeStamp(const OdString& name, const OdTimeStamp& value);
  static OdDgProcessedXmlItem constructTyped(const OdString& name, bool flag, const OdString& trueText,
                                             const OdString& falseText);
  static OdDgProcessedXmlItem constructPoint2d(const OdString& name, const OdGePoint2d& point);
  static OdDgProcessedXmlItem constructPoint3d(const OdString& name, const OdGePoint3d& point);
  static OdDgProcessedXmlItem constructComplex(const OdDgProcessedXmlItemList& list);
  static OdDgProcessedXmlItem constructComplex(OdDgProcessedXmlItemList&& list);
  static OdDgProcessedXmlItem constructCopy(const OdDgProcessedXmlItem& other);

  // Copies the complex flag and name; a complex source replaces the children
  // and empties the value, a plain one replaces the value and resets the
  // children.
  void assign(const OdDgProcessedXmlItem& other);
  void clear();

  OdString getName() const { return m_name; }
  // getName() == name, without a copy of the name.
  bool hasName(const OdString& name) const { return m_name == name; }
  bool hasName(const OdChar* name) const { return m_name == name; }
  void setName(const OdString& name) { m_name = name; }
  bool isComplex() const { return m_complex; }
  bool isValueEmpty() const { return m_value.isEmpty(); }
  OdDgProcessedXmlItemList& childList() { return m_children; }
  const OdDgProcessedXmlItemList& childList() const { return m_children; }
  OdDgProcessedXmlItemList getChildren() const;
  void setComplex(const OdDgProcessedXmlItemList& list);

  void setText(const OdString& text);
  // A plain item's value; a complex item without children its list's second
  // text; else empty.
  OdString getText() const;
  // getText, the text moved out of the item (which is left without it): for
  // a reader that drops the item next, so the text is handed over rather
  // than shared and released.
  OdString releaseText();
  // getText with \U+hhhh (and \M+ multibyte) escapes decoded.
  OdString getDecodedText() const;

  // Setters format the value (printf rules) and make the item plain; getters
  // read the longest numeric prefix of getText and yield zero for none.
  void setDouble(int decimals, double value);
  double getDouble() const;
  void setInt(OdInt32 value);
  void setUInt(OdUInt32 value);
  OdInt32 getInt32() const;
  OdUInt32 getInt() const;
  void setInt64(OdInt64 value);
  OdInt64 getInt64() const;
  void setUInt64(OdUInt64 value);
  OdUInt64 getUInt64() const;
  void setBool(bool flag, const OdString& trueText, const OdString& falseText);
  // Exact: the text equals trueText. Else an exact match of either text
  // decides, and any other text is true only when it equals trueText
  // ignoring case.
  bool matchText(const OdString& trueText, const OdString& falseText, bool exact) const;
  // The same judgement of `text`, without an item to hold it.
  static bool matchText(const OdString& text, const OdChar* trueText, const OdChar* falseText, bool exact);
  // 100-nanosecond ticks from 0001-01-01 in the proleptic Gregorian
  // calendar (odDgTimeStampToBinXmlTicks). setTimeStamp throws
  // OdError(eOutOfRange) for a date before year 1, getTimeStamp for a
  // negative count.
  void setTimeStamp(const OdTimeStamp& value);
  OdTimeStamp getTimeStamp() const;
  void setPoint2d(const OdGePoint2d& point, int decimals);
  OdGePoint2d getPoint2d() const;
  void setPoint3d(const OdGePoint3d& point, int decimals);
  OdGePoint3d getPoint3d() const;

private:
  friend class OdDgXmlTextReader;

  OdString m_name;
  OdString m_value;
  OdDgProcessedXmlItemList m_children;
  bool m_complex = false;
};

// Parses `xml` and appends the root element's content to `list` (its name
// becomes the list's name). Text that does not parse, or holds no element,
// leaves the list unchanged. `condenseWhiteSpace` collapses runs of white
// space in text; the setting belongs to this call alone, so parses on
// different threads do not disturb each other. Element nesting is bounded
// and no entity other than the predefined and numeric ones is expanded.
void parseXmlToItemList(const OdString& xml, OdDgProcessedXmlItemList& list, bool condenseWhiteSpace,
                        OdCodePageId codePage = CP_UTF_8);
// Prints `list` as an XML document without a declaration, indented by four
// spaces with line feeds, followed by "\r\n".
void writeItemListToXml(OdString& xml, const OdDgProcessedXmlItemList& list,
                        OdCodePageId codePage = CP_UTF_8);
