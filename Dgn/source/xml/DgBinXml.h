// Binary XML: the compact tag stream in which item-type and binary-XML
// X-attributes keep one small EC instance document. A document is a root
// node named after the EC class, root attributes ("instanceId", "xmlns")
// and a tree of named nodes and typed values.
//
// Nodes own their children through shared pointers, and every operation that
// puts an item into a node or a document stores a deep copy: a caller's item
// changed after it was added never changes the tree.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "elements/DgECVariant.h"
#include "OdString.h"
#include "OdTimeStamp.h"

// The kind bit of the stored boolean tag; EC booleans travel as small
// values (OdDgBECXMLVariant::kBool, 0x4) instead.
constexpr OdUInt32 kDgBinXmlBooleanKind = 0x1;

// Fills and reads the variant's fields as the byte form needs them: every
// kind, the stored boolean included, and empty arrays that still carry
// their kind (so a stored empty array writes back as the same array).
// Each setter clears the variant first and sets exactly one kind bit.
class OdDgBinXMLVariantAccess
{
public:
  typedef OdDgBECXMLVariant V;
  static void clear(V& v) { v = V(); }
  static void setBoolean(V& v, bool value);
  static bool boolean(const V& v) { return v.m_reserved != 0; }
  // 0 to 239, the values the tag byte itself can hold.
  static void setSmall(V& v, OdUInt8 value);
  static void setByte(V& v, OdUInt8 value);
  static void setShort(V& v, OdInt16 value);
  static void setInt32(V& v, OdInt32 value);
  static void setInt64(V& v, OdInt64 value);
  static void setDouble(V& v, double value);
  static void setString(V& v, const OdString& value);
  static void setBinary(V& v, const OdBinaryData& value);
  static void setPoint(V& v, const OdGePoint3d& value);
  // A tick count as stored (see odDgBinXmlTicksToTimeStamp).
  static void setDateTime(V& v, OdUInt64 ticks);
  static void setStringArray(V& v, const OdArray<OdString>& value);
  static void setBoolArray(V& v, const OdArray<OdUInt8>& value);
  static void setByteArray(V& v, const OdArray<OdUInt8>& value);
  static void setShortArray(V& v, const OdArray<OdInt16>& value);
  static void setInt32Array(V& v, const OdArray<OdInt32>& value);
  static void setInt64Array(V& v, const OdArray<OdInt64>& value);
  static void setDoubleArray(V& v, const OdArray<double>& value);
  static void setDateTimeArray(V& v, const OdArray<OdUInt64>& value);
  static void setPointArray(V& v, const OdArray<OdGePoint3d>& value);
  static void setBinaryArray(V& v, const OdArray<OdBinaryData>& value);
};

// Stored dates are counts of 100-ns ticks from 0001-01-01 00:00:00 in the
// proleptic Gregorian calendar. Variants keep the count itself
// (sub-millisecond ticks included) so that unedited values write back
// unchanged; these turn it into a date and back. Every count has its date;
// a date before the first day counts as 0, one past the largest count as
// that count's last millisecond.
OdTimeStamp odDgBinXmlTicksToTimeStamp(OdUInt64 ticks);
OdUInt64 odDgTimeStampToBinXmlTicks(const OdTimeStamp& stamp);

class OdDgBinXMLItem;
typedef std::shared_ptr<OdDgBinXMLItem> OdDgBinXMLItemPtr;

class OdDgBinXMLItem
{
public:
  virtual ~OdDgBinXMLItem() = default;
  virtual OdString getName() const = 0;
  virtual void setName(const OdString& name) = 0;
  virtual bool isNode() const = 0;
  // A new item of the same name and content sharing nothing with this one.
  virtual OdDgBinXMLItemPtr clone() const = 0;
};

class OdDgBinXMLValue : public OdDgBinXMLItem
{
public:
  OdDgBinXMLValue() = default;
  OdDgBinXMLValue(const OdString& name, const OdDgBECXMLVariant& value) : m_name(name), m_value(value) {}

  OdString getName() const override { return m_name; }
  void setName(const OdString& name) override { m_name = name; }
  bool isNode() const override { return false; }
  OdDgBinXMLItemPtr clone() const override;
  OdDgBECXMLVariant getValue() const { return m_value; }
  const OdDgBECXMLVariant& value() const { return m_value; }
  void setValue(const OdDgBECXMLVariant& value) { m_value = value; }

private:
  OdString m_name;
  OdDgBECXMLVariant m_value;
};
typedef std::shared_ptr<OdDgBinXMLValue> OdDgBinXMLValuePtr;

class OdDgBinXMLNode;
typedef std::shared_ptr<OdDgBinXMLNode> OdDgBinXMLNodePtr;

// Index arguments past the end never fail: getChild answers null, the
// setters and removeChild do nothing (and clone nothing).
class OdDgBinXMLNode : public OdDgBinXMLItem
{
public:
  OdDgBinXMLNode() = default;
  explicit OdDgBinXMLNode(const OdString& name) : m_name(name) {}

  OdString getName() const override { return m_name; }
  void setName(const OdString& name) override { m_name = name; }
  bool isNode() const override { return true; }
  OdDgBinXMLItemPtr clone() const override;

  OdUInt32 getChildCount() const { return static_cast<OdUInt32>(m_children.size()); }
  // The child itself (shared, not copied).
  OdDgBinXMLItemPtr getChild(OdUInt32 index) const;
  // Store a clone of the item given; a null item changes nothing.
  void setChild(OdUInt32 index, const OdDgBinXMLItemPtr& item);
  void setChildValue(OdUInt32 index, const OdDgBinXMLValue& value);
  void setChildNode(OdUInt32 index, const OdDgBinXMLNode& node);
  void addChild(const OdDgBinXMLItemPtr& item);
  void addChildCloneWithArg(const OdDgBinXMLValue& value);
  void addChildClone(const OdDgBinXMLNode& node);
  void removeChild(OdUInt32 index);

private:
  friend class OdDgBinXMLData;
  OdString m_name;
  std::vector<OdDgBinXMLItemPtr> m_children;
};

// One document and its byte form. The predefined strings take the first
// indices of the string table without being stored; the X-attributes pass
// none.
class OdDgBinXMLData
{
public:
  typedef std::pair<OdString, OdString> Attribute;

  OdDgBinXMLData() = default;
  OdDgBinXMLData(const OdDgBinXMLData& other);
  OdDgBinXMLData& operator=(const OdDgBinXMLData& other);
  virtual ~OdDgBinXMLData() = default;

  // Replaces the root and the header byte, appends the root attributes read
  // to those present and takes the first string of the table as the name.
  // Data that end early throw OdError(eEndOfFile) with what was read kept;
  // nodes nested deeper than kMaxDepth throw OdError(eInvalidInput).
  virtual void readFromBytes(const std::vector<OdUInt8>& bytes, const std::vector<OdString>& predefined);
  virtual void writeToBytes(std::vector<OdUInt8>& bytes, const std::vector<OdString>& predefined) const;

  OdUInt32 getAttributeCount() const { return static_cast<OdUInt32>(m_attributes.size()); }
  // Leaves `out` as it was for an index past the end.
  void getAttribute(OdUInt32 index, Attribute& out) const;
  void setAttribute(OdUInt32 index, const Attribute& attribute);
  void addAttribute(const Attribute& attribute) { m_attributes.push_back(attribute); }
  void removeAttribute(OdUInt32 index);

  // The root itself, null when there is none.
  OdDgBinXMLNodePtr getRootNode() const { return m_root; }
  // Stores a clone; a named node also names the document.
  void setRootNode(const OdDgBinXMLNode& node);
  void setRootNode(const OdDgBinXMLNodePtr& node);

  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdInt32 getHeaderByte() const { return m_headerByte; }
  void setHeaderByte(OdInt32 value) { m_headerByte = value; }

  static constexpr int kMaxDepth = 256;

private:
  OdInt32 m_headerByte = 0;
  std::vector<Attribute> m_attributes;
  OdDgBinXMLNodePtr m_root;
  OdString m_name;
};
