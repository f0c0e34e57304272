// What an element template holds: items, each a path of names ending with
// the name of a setting and one or more typed values, and the conversion of
// those items to and from the binary-XML tree the template's items
// X-attribute ("Ustn_ElementParams", 0x56FF/1) keeps.
#pragma once

#include <memory>
#include <vector>

#include "xml/DgBinXml.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

// The name of the binary-XML X-attribute that carries a template's items;
// readers compare it without regard to letter case.
extern const wchar_t* const kDgElementParamsXAttributeName;

// A colour setting: a kind and the parts that kind carries, each with its
// presence flag. Kinds 0 and 1 carry nothing (they stand for the two
// symbolic colours the file tells apart by the blob's lead byte), 2 an
// index, 3 an RGB value with an index, 4 a colour-book colour.
class OdDgTemplateColor
{
public:
  enum Presence : OdUInt16
  {
    kIndexPresent = 0x01,
    kRgbPresent = 0x02,
    kBookValue1Present = 0x04,
    kBookValue2Present = 0x08,
    kNamePresent = 0x10
  };

  OdUInt16 getPresenceFlags() const { return m_presence; }
  OdUInt32 getKind() const { return m_kind; }
  void setKind(OdUInt32 kind) { m_kind = kind; }
  // Absent parts answer 0 (the name the empty string).
  OdUInt32 getColorIndex() const { return part(kIndexPresent, m_index); }
  void setColorIndex(OdUInt32 index) { set(kIndexPresent, m_index, index); }
  // Only the three low bytes are kept by the file.
  OdUInt32 getRgb() const { return part(kRgbPresent, m_rgb); }
  void setRgb(OdUInt32 rgb) { set(kRgbPresent, m_rgb, rgb); }
  OdUInt32 getBookValue1() const { return part(kBookValue1Present, m_book1); }
  void setBookValue1(OdUInt32 v) { set(kBookValue1Present, m_book1, v); }
  OdUInt32 getBookValue2() const { return part(kBookValue2Present, m_book2); }
  void setBookValue2(OdUInt32 v) { set(kBookValue2Present, m_book2, v); }
  OdString getBookName() const { return (m_presence & kNamePresent) ? m_name : OdString(); }
  void setBookName(const OdString& name)
  {
    m_name = name;
    m_presence = static_cast<OdUInt16>(m_presence | kNamePresent);
  }
  const std::vector<OdUInt8>& getExtraBytes() const { return m_extra; }
  void setExtraBytes(const std::vector<OdUInt8>& bytes) { m_extra = bytes; }

  bool operator==(const OdDgTemplateColor& o) const;
  bool operator!=(const OdDgTemplateColor& o) const { return !(*this == o); }

private:
  OdUInt32 part(OdUInt16 bit, OdUInt32 v) const { return (m_presence & bit) ? v : 0; }
  void set(OdUInt16 bit, OdUInt32& field, OdUInt32 v)
  {
    field = v;
    m_presence = static_cast<OdUInt16>(m_presence | bit);
  }
  OdUInt16 m_presence = 0;
  OdUInt32 m_kind = 0;
  OdUInt32 m_index = 0;
  OdUInt32 m_rgb = 0;
  OdUInt32 m_book1 = 0;
  OdUInt32 m_book2 = 0;
  OdString m_name;
  std::vector<OdUInt8> m_extra;
};

// One typed value. The payload getters answer what was stored whatever the
// type code says, and the payload setters leave the type code alone: the
// type code alone decides what is written.
class OdDgTemplateValue
{
public:
  enum Type : OdUInt32
  {
    kNone = 0,
    kBoolean = 1,
    kByte = 2,
    kShort = 3,
    kDouble = 4,
    kPoint = 5,
    kColor = 6,
    kString = 7
  };

  OdUInt32 getType() const { return m_type; }
  void setType(OdUInt32 type) { m_type = type; }
  OdUInt8 getBoolValue() const { return m_bool; }
  void setBoolValue(OdUInt8 v) { m_bool = v; }
  OdUInt8 getByteValue() const { return m_byte; }
  void setByteValue(OdUInt8 v) { m_byte = v; }
  OdUInt16 getShortValue() const { return m_short; }
  void setShortValue(OdUInt16 v) { m_short = v; }
  double getDoubleValue() const { return m_double; }
  void setDoubleValue(double v) { m_double = v; }
  OdGePoint3d getPointValue() const { return m_point; }
  void setPointValue(const OdGePoint3d& p) { m_point = p; }
  OdDgTemplateColor getColorValue() const { return m_color; }
  void setColorValue(const OdDgTemplateColor& c) { m_color = c; }
  OdString getStringValue() const { return m_string; }
  void setStringValue(const OdString& s) { m_string = s; }

  // The value a binary-XML variant stands for: booleans (the small tag
  // values), bytes (the byte and stored-boolean tags), 16-bit integers,
  // doubles, points, strings and colour blobs; any other variant (32- and
  // 64-bit integers among them) makes a value of type 0. A colour blob
  // whose name area ends in a lone zero byte: OdError(eInvalidIndex).
  void setFromVariant(const OdDgBECXMLVariant& variant);
  // The variant this value is written as; type 0 (and any type code not
  // listed above) an empty variant. A colour of an unknown kind:
  // OdError(eInvalidInput).
  OdDgBECXMLVariant toVariant() const;

  // Equal type codes and equal payloads of that type.
  bool operator==(const OdDgTemplateValue& o) const;
  bool operator!=(const OdDgTemplateValue& o) const { return !(*this == o); }

private:
  OdUInt32 m_type = kNone;
  OdUInt8 m_bool = 0;
  OdUInt8 m_byte = 0;
  OdUInt16 m_short = 0;
  double m_double = 0.0;
  OdGePoint3d m_point;
  OdDgTemplateColor m_color;
  OdString m_string;
};

// One setting: a path of names (outermost first, the setting's own name
// last) and its values. Copies share both lists until one of them changes.
// Index arguments past the end never fail: getters answer an empty name or
// value, setters and removers do nothing.
class OdDgTemplateItem
{
public:
  OdDgTemplateItem();

  OdUInt32 getPathCount() const { return static_cast<OdUInt32>(m_path->size()); }
  OdString getPathName(OdUInt32 index) const;
  void setPathName(OdUInt32 index, const OdString& name);
  void addPathName(const OdString& name);
  void removePathName(OdUInt32 index);

  OdUInt32 getValueCount() const { return static_cast<OdUInt32>(m_values->size()); }
  OdDgTemplateValue getValue(OdUInt32 index) const;
  void setValue(OdUInt32 index, const OdDgTemplateValue& value);
  void addValue(const OdDgTemplateValue& value);
  void removeValue(OdUInt32 index);

  // Whether the two share their lists (no change since one was copied
  // from the other).
  bool sharesListsWith(const OdDgTemplateItem& o) const { return m_path == o.m_path && m_values == o.m_values; }
  // Same path names (exact case) and equal values in the same order.
  bool operator==(const OdDgTemplateItem& o) const;
  bool operator!=(const OdDgTemplateItem& o) const { return !(*this == o); }

private:
  std::vector<OdString>& path();
  std::vector<OdDgTemplateValue>& values();
  std::shared_ptr<std::vector<OdString>> m_path;
  std::shared_ptr<std::vector<OdDgTemplateValue>> m_values;
};

// The colour blob of a colour value: a lead byte (0 none, 1 kind 0,
// 2 kind 1), a form (1 index, 2 RGB, 3 colour book), the index byte, three
// RGB bytes (lowest first), two 32-bit book values and, for a book colour,
// its name in 16-bit units ended by a zero unit and any extra bytes.
struct OdDgTemplateColorBlob
{
  OdUInt8 lead = 0;
  OdUInt8 form = 0;
  OdUInt8 index = 0;
  OdUInt32 rgb = 0;
  OdUInt32 bookValue1 = 0;
  OdUInt32 bookValue2 = 0;
  OdString name;
  std::vector<OdUInt8> extra;
};
// Reads what the blob holds; parts the blob is too short for stay 0. A name
// area whose last byte is a lone zero: OdError(eInvalidIndex).
OdDgTemplateColorBlob odDgReadTemplateColorBlob(const OdUInt8* data, std::size_t size);
// 14 bytes for kinds 0 to 3, 16 or more for a book colour; a kind above 4:
// OdError(eInvalidInput).
std::vector<OdUInt8> odDgWriteTemplateColorBlob(const OdDgTemplateColor& color);

// Walks the tree under `root` (whose own name is not part of any path),
// depth first in stored order, and adds each value to the item of its full
// path in `items`, appending an item for a path not met before. Values of
// one path collect in one item in tree order, wherever they stand.
void odDgParseTemplateItems(const OdDgBinXMLNode& root, std::vector<OdDgTemplateItem>& items);
// The unnamed root node holding every item: per value a node named after
// the parent name holding the value, below a chain of nodes for the names
// before it. An item whose path has fewer than two names cannot be
// written: OdError(eInvalidIndex).
OdDgBinXMLNode odDgBuildTemplateItemsNode(const std::vector<OdDgTemplateItem>& items);
