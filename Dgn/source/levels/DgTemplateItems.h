// What an element template holds: items, each a path of names ending with
// the name of a setting and one or more typed values, and the conversion of
// those items to and from the binary-XML tree the template's items
// X-attribute ("Ustn_ElementParams", 0x56FF/1) keeps.
#pragma once

#include <memory>
#include <vector>

#include "levels/DgElementTemplateValues.h"
#include "xml/DgBinXml.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

// The name of the binary-XML X-attribute that carries a template's items;
// readers compare it without regard to letter case.
extern const wchar_t* const kDgElementParamsXAttributeName;

// A colour setting: a kind and the parts that kind carries, each with its
// presence flag, kept in the compound value of a template value (the kind
// is its sub-kind; index, RGB and the two book values are its values A to
// D; the book name its text; the bytes after the name its attached data).
// Kinds 0 and 1 carry nothing (they stand for the two symbolic colours the
// file tells apart by the blob's lead byte), 2 an index, 3 an RGB value
// with an index, 4 a colour-book colour.
class OdDgTemplateColor : public OdDgElementTemplateCompoundValue
{
public:
  enum Presence : OdUInt16
  {
    kIndexPresent = kValueA,
    kRgbPresent = kValueB,
    kBookValue1Present = kValueC,
    kBookValue2Present = kValueD,
    kNamePresent = kText
  };

  OdDgTemplateColor() = default;
  explicit OdDgTemplateColor(const OdDgElementTemplateCompoundValue& value) : OdDgElementTemplateCompoundValue(value) {}

  OdUInt32 getKind() const { return getSubKind(); }
  void setKind(OdUInt32 kind) { setSubKind(kind); }
  // Absent parts answer 0 (the name the empty string). The parts are
  // 32-bit patterns: stored signed, answered as they were given.
  OdUInt32 getColorIndex() const { return static_cast<OdUInt32>(getValueA()); }
  void setColorIndex(OdUInt32 index) { setValueA(static_cast<OdInt32>(index)); }
  // Only the three low bytes are kept by the file.
  OdUInt32 getRgb() const { return static_cast<OdUInt32>(getValueB()); }
  void setRgb(OdUInt32 rgb) { setValueB(static_cast<OdInt32>(rgb)); }
  OdUInt32 getBookValue1() const { return static_cast<OdUInt32>(getValueC()); }
  void setBookValue1(OdUInt32 v) { setValueC(static_cast<OdInt32>(v)); }
  OdUInt32 getBookValue2() const { return static_cast<OdUInt32>(getValueD()); }
  void setBookValue2(OdUInt32 v) { setValueD(static_cast<OdInt32>(v)); }
  OdString getBookName() const { return getText(); }
  void setBookName(const OdString& name) { setText(name); }
  const std::vector<OdUInt8>& getExtraBytes() const;
  void setExtraBytes(const std::vector<OdUInt8>& bytes);

  bool operator==(const OdDgTemplateColor& o) const;
  bool operator!=(const OdDgTemplateColor& o) const { return !(*this == o); }
};

// One typed value, kept as a template value: the type code is its kind
// (1 boolean in the first small value, 2 byte in the second, 3 16-bit, 4
// double, 5 point, 6 colour in the compound value, 7 string in the text).
// The payload getters answer what was stored whatever the type code says,
// and the payload setters leave the type code alone: the type code alone
// decides what is written.
class OdDgTemplateValue : public OdDgElementTemplateValue
{
public:
  enum Type : OdUInt32
  {
    kNone = 0,
    kBoolean = kSmall1,
    kByte = kSmall2,
    kShort = k16Bit,
    kDouble = kReal,
    kPoint = OdDgElementTemplateValue::kPoint,
    kColor = kCompound,
    kString = OdDgElementTemplateValue::kText
  };

  OdDgTemplateValue() = default;
  explicit OdDgTemplateValue(const OdDgElementTemplateValue& value) : OdDgElementTemplateValue(value) {}

  OdUInt32 getType() const { return getKind(); }
  void setType(OdUInt32 type) { setKind(type); }
  OdUInt8 getBoolValue() const { return getSmallValue1(); }
  void setBoolValue(OdUInt8 v) { setSmallValue1(v); }
  OdUInt8 getByteValue() const { return getSmallValue2(); }
  void setByteValue(OdUInt8 v) { setSmallValue2(v); }
  OdUInt16 getShortValue() const { return get16BitValue(); }
  void setShortValue(OdUInt16 v) { set16BitValue(v); }
  double getDoubleValue() const { return getRealValue(); }
  void setDoubleValue(double v) { setRealValue(v); }
  OdDgTemplateColor getColorValue() const { return OdDgTemplateColor(getCompoundValue()); }
  void setColorValue(const OdDgTemplateColor& c) { setCompoundValue(c); }
  OdString getStringValue() const { return getTextValue(); }
  void setStringValue(const OdString& s) { setTextValue(s); }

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
};

// One setting: a path of names (outermost first, the setting's own name
// last) and its values, kept as a template value list (the path its names).
// Copies share both lists until one of them changes. Index arguments past
// the end never fail: getters answer an empty name or value, setters and
// removers do nothing.
class OdDgTemplateItem : public OdDgElementTemplateValueList
{
public:
  OdUInt32 getPathCount() const { return getNameCount(); }
  OdString getPathName(OdUInt32 index) const { return getNameAt(index); }
  void setPathName(OdUInt32 index, const OdString& name) { setNameAt(index, name); }
  void addPathName(const OdString& name) { appendName(name); }
  void removePathName(OdUInt32 index) { removeNameAt(index); }

  OdDgTemplateValue getValue(OdUInt32 index) const { return OdDgTemplateValue(getValueAt(index)); }
  void setValue(OdUInt32 index, const OdDgTemplateValue& value) { setValueAt(index, value); }
  void addValue(const OdDgTemplateValue& value) { appendValue(value); }
  void removeValue(OdUInt32 index) { removeValueAt(index); }

  // Whether the two share their lists (no change since one was copied
  // from the other).
  bool sharesListsWith(const OdDgTemplateItem& o) const { return sharesArraysWith(o); }
  // Same path names (exact case) and equal values in the same order.
  bool operator==(const OdDgTemplateItem& o) const;
  bool operator!=(const OdDgTemplateItem& o) const { return !(*this == o); }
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
