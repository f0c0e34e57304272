// Constraints X-attributes (0x56DA/1): one constraints data item each,
// whose kind the X-attribute id tells (1 2D constraints, 2 dimensional
// constraints, 3 a version record, 4 an id map, 5 an element visibility
// map). The stored bytes are the item's form, with no header.
//
// A 2D or dimensional item keeps the form it was read from while its
// representations are as read; a representation that does not read makes
// the item keep its whole stored form.
#pragma once

#include <map>
#include <vector>

#include "extensions/DgExtensionClasses.h"
#include "extensions/DgExtensionBase.h"

// One point of a constraint representation.
class OdDgConstraintRepPoint
{
public:
  virtual ~OdDgConstraintRepPoint() = default;
  OdUInt32 getFirstId() const { return m_firstId; }
  void setFirstId(OdUInt32 v) { m_firstId = v; }
  OdUInt32 getSecondId() const { return m_secondId; }
  void setSecondId(OdUInt32 v) { m_secondId = v; }
  // 6 bits stored.
  OdUInt32 getPackedLow() const { return m_low; }
  void setPackedLow(OdUInt32 v) { m_low = v; }
  // 18 bits stored.
  OdUInt32 getPackedHigh() const { return m_high; }
  void setPackedHigh(OdUInt32 v) { m_high = v; }
  bool getPackedFlag() const { return m_flag; }
  void setPackedFlag(bool v) { m_flag = v; }
  OdUInt16 getFirstWord() const { return m_firstWord; }
  void setFirstWord(OdUInt16 v) { m_firstWord = v; }
  OdUInt16 getSecondWord() const { return m_secondWord; }
  void setSecondWord(OdUInt16 v) { m_secondWord = v; }
  // One byte stored.
  OdUInt32 getTypeTag() const { return m_tag; }
  void setTypeTag(OdUInt32 v) { m_tag = v; }
  OdUInt32 getValueCount() const { return static_cast<OdUInt32>(m_values.size()); }
  // 0 past the end.
  OdUInt32 getValueAt(OdUInt32 i) const { return i < m_values.size() ? m_values[i] : 0; }
  void setValueAt(OdUInt32 i, OdUInt32 v)
  {
    if (i < m_values.size())
      m_values[i] = v;
  }
  void addValue(OdUInt32 v) { m_values.push_back(v); }
  void deleteValueAt(OdUInt32 i)
  {
    if (i < m_values.size())
      m_values.erase(m_values.begin() + i);
  }
  // Values go in the narrowest of 1, 2 and 4 bytes their largest fits.
  std::vector<OdUInt8> toBinary() const;
  // Appends the values read; OdError(eEndOfFile) for bytes too short.
  void fromBinary(const std::vector<OdUInt8>& bytes);

private:
  OdUInt32 m_firstId = 0;
  OdUInt32 m_secondId = 0;
  OdUInt32 m_high = 1;
  bool m_flag = false;
  OdUInt32 m_low = 0;
  OdUInt16 m_firstWord = 8;
  OdUInt16 m_secondWord = 0;
  OdUInt32 m_tag = 21;
  std::vector<OdUInt32> m_values;
};

class OdByteReader;

// A constraint code and points; the dimensional kind adds a value, a name,
// four parameters and a packed flag word.
class OdDgConstraintRepresentation : public OdDgExtensionObject
{
  RX_DECLARE_MEMBERS(OdDgConstraintRepresentation);

public:
  // 0 for the 2D kind, 1 for the dimensional one.
  virtual OdUInt32 getRepresentationType() const = 0;
  OdUInt32 getConstraintCode() const { return m_code; }
  void setConstraintCode(OdUInt32 code) { m_code = code; }
  OdUInt32 getPointCount() const { return static_cast<OdUInt32>(m_points.size()); }
  // A new point past the end.
  OdDgConstraintRepPoint getPoint(OdUInt32 i) const
  {
    return i < m_points.size() ? m_points[i] : OdDgConstraintRepPoint();
  }
  void setPoint(OdUInt32 i, const OdDgConstraintRepPoint& p)
  {
    if (i < m_points.size())
      m_points[i] = p;
  }
  void addPoint(const OdDgConstraintRepPoint& p) { m_points.push_back(p); }
  void deletePoint(OdUInt32 i)
  {
    if (i < m_points.size())
      m_points.erase(m_points.begin() + i);
  }
  // False on data that end early; what was read before stays.
  virtual bool readFromStream(OdByteReader& r);
  virtual void writeToStream(std::vector<OdUInt8>& out) const;

  // An empty 2D representation for kind 0, a dimensional one otherwise.
  static OdSmartPtr<OdDgConstraintRepresentation> createRepresentation(OdUInt32 kind);

protected:
  OdUInt32 m_code = 0;
  std::vector<OdDgConstraintRepPoint> m_points;
};

class OdDg2dConstraintRepresentation : public OdDgConstraintRepresentation
{
  RX_DECLARE_MEMBERS(OdDg2dConstraintRepresentation);

public:
  OdUInt32 getRepresentationType() const override { return 0; }
};

class OdDgDimensionalConstraintRepresentation : public OdDgConstraintRepresentation
{
  RX_DECLARE_MEMBERS(OdDgDimensionalConstraintRepresentation);

public:
  OdUInt32 getRepresentationType() const override { return 1; }
  double getValue() const { return m_value; }
  void setValue(double v) { m_value = v; }
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  double getParam1() const { return m_params[0]; }
  void setParam1(double v) { m_params[0] = v; }
  double getParam2() const { return m_params[1]; }
  void setParam2(double v) { m_params[1] = v; }
  double getParam3() const { return m_params[2]; }
  void setParam3(double v) { m_params[2] = v; }
  double getParam4() const { return m_params[3]; }
  void setParam4(double v) { m_params[3] = v; }
  // 0 to 3, stored in bits 1 to 4 as 0, 10, 16 or 26.
  OdUInt32 getKindCode() const { return m_kind; }
  void setKindCode(OdUInt32 v) { m_kind = v; }
  bool getFlagBit() const { return m_flagBit; }
  void setFlagBit(bool v) { m_flagBit = v; }
  OdUInt32 getThreeBitCode() const { return m_three; }
  void setThreeBitCode(OdUInt32 v) { m_three = v; }
  // 0 to 2; larger values are ignored.
  OdUInt8 getTwoBitCodeA() const { return m_codeA; }
  void setTwoBitCodeA(OdUInt8 v)
  {
    if (v <= 2)
      m_codeA = v;
  }
  OdUInt8 getTwoBitCodeB() const { return m_codeB; }
  void setTwoBitCodeB(OdUInt8 v)
  {
    if (v <= 2)
      m_codeB = v;
  }
  // The word as last read; bits 12 to 31 are written back from it.
  OdUInt32 getFlagsWord() const { return m_flags; }
  void setFlagsWord(OdUInt32 v) { m_flags = v; }
  OdInt32 getExtraInt() const { return m_extra; }
  void setExtraInt(OdInt32 v) { m_extra = v; }
  bool readFromStream(OdByteReader& r) override;
  void writeToStream(std::vector<OdUInt8>& out) const override;

private:
  double m_value = 0.0;
  OdString m_name;
  double m_params[4] = {0.0, 0.0, 0.0, 0.0};
  OdUInt32 m_flags = 0;
  OdInt32 m_extra = 0;
  OdUInt32 m_kind = 0;
  bool m_flagBit = false;
  OdUInt32 m_three = 0;
  OdUInt8 m_codeA = 0;
  OdUInt8 m_codeB = 0;
};

class OdDgConstraintsDataXAttr : public OdDgExtensionObject
{
  RX_DECLARE_MEMBERS(OdDgConstraintsDataXAttr);

public:
  // 0 to 4, the X-attribute id less one.
  virtual OdUInt32 getDataType() const = 0;
  virtual std::vector<OdUInt8> getBinaryData() const = 0;
  // Throws OdError(eEndOfFile) for bytes too short for what they announce.
  virtual void setBinaryData(const std::vector<OdUInt8>& bytes) = 0;

  // An empty item of the kind that has read the bytes (when there are
  // any); null for a kind past 4.
  static OdSmartPtr<OdDgConstraintsDataXAttr> createConstraintsData(OdUInt32 kind,
                                                                     const std::vector<OdUInt8>& bytes);
};
typedef OdSmartPtr<OdDgConstraintsDataXAttr> OdDgConstraintsDataXAttrPtr;

// The 2D and dimensional items: a count, then the representations.
class OdDgRepresentationListConstraintsData : public OdDgConstraintsDataXAttr
{
public:
  bool hasRawData() const { return m_rawData; }
  OdUInt32 getRepresentationCount() const { return static_cast<OdUInt32>(m_list.size()); }
  OdSmartPtr<OdDgConstraintRepresentation> getRepresentation(OdUInt32 index) const;
  // Only representations of the item's own class are taken.
  OdResult setRepresentation(OdUInt32 index, const OdSmartPtr<OdDgConstraintRepresentation>& r);
  OdResult addRepresentation(const OdSmartPtr<OdDgConstraintRepresentation>& r);
  void deleteRepresentation(OdUInt32 index);
  std::vector<OdUInt8> getBinaryData() const override;
  void setBinaryData(const std::vector<OdUInt8>& bytes) override;

protected:
  virtual OdRxClass* representationClass() const = 0;

private:
  std::vector<OdUInt8> compose() const;
  bool m_rawData = false;
  std::vector<OdSmartPtr<OdDgConstraintRepresentation>> m_list;
  std::vector<OdUInt8> m_raw;
  // The form composed right after reading: while the list still composes
  // to it, the stored bytes go back as they were.
  std::vector<OdUInt8> m_readForm;
};

class OdDg2dConstraintsDataXAttr : public OdDgRepresentationListConstraintsData
{
  RX_DECLARE_MEMBERS(OdDg2dConstraintsDataXAttr);

public:
  OdUInt32 getDataType() const override { return 0; }

protected:
  OdRxClass* representationClass() const override { return OdDg2dConstraintRepresentation::desc(); }
};

class OdDgDimConstraintsDataXAttr : public OdDgRepresentationListConstraintsData
{
  RX_DECLARE_MEMBERS(OdDgDimConstraintsDataXAttr);

public:
  OdUInt32 getDataType() const override { return 1; }

protected:
  OdRxClass* representationClass() const override { return OdDgDimensionalConstraintRepresentation::desc(); }
};

class OdDgVersionConstraintsDataXAttr : public OdDgConstraintsDataXAttr
{
  RX_DECLARE_MEMBERS(OdDgVersionConstraintsDataXAttr);

public:
  OdUInt32 getDataType() const override { return 2; }
  OdUInt16 getFirstVersion() const { return m_first; }
  void setFirstVersion(OdUInt16 v) { m_first = v; }
  OdUInt16 getSecondVersion() const { return m_second; }
  void setSecondVersion(OdUInt16 v) { m_second = v; }
  std::vector<OdUInt8> getBinaryData() const override;
  void setBinaryData(const std::vector<OdUInt8>& bytes) override;

private:
  OdUInt16 m_first = 0;
  OdUInt16 m_second = 0;
};

// Keys to 64-bit values; the stored value is 32 bits, read with its sign.
class OdDgIdMapConstraintsDataXAttr : public OdDgConstraintsDataXAttr
{
  RX_DECLARE_MEMBERS(OdDgIdMapConstraintsDataXAttr);

public:
  OdUInt32 getDataType() const override { return 3; }
  OdUInt32 getEntryCount() const { return static_cast<OdUInt32>(m_map.size()); }
  // In ascending key order; false (outputs unchanged) past the end.
  bool getEntryAt(OdUInt32 position, OdUInt32& key, OdUInt64& value) const;
  void setEntry(OdUInt32 key, OdUInt64 value) { m_map[key] = value; }
  void deleteEntry(OdUInt32 key) { m_map.erase(key); }
  // 0 when absent.
  OdUInt64 findValue(OdUInt32 key) const;
  // The smallest key holding the value; 0 when none does.
  OdUInt32 findKey(OdUInt64 value) const;
  std::vector<OdUInt8> getBinaryData() const override;
  void setBinaryData(const std::vector<OdUInt8>& bytes) override;

private:
  std::map<OdUInt32, OdUInt64> m_map;
};

class OdDgElmVisibilityConstraintsDataXAttr : public OdDgConstraintsDataXAttr
{
  RX_DECLARE_MEMBERS(OdDgElmVisibilityConstraintsDataXAttr);

public:
  OdUInt32 getDataType() const override { return 4; }
  OdUInt32 getEntryCount() const { return static_cast<OdUInt32>(m_map.size()); }
  bool getEntryAt(OdUInt32 position, OdUInt32& key, bool& visible) const;
  void setVisibility(OdUInt32 key, bool visible) { m_map[key] = visible; }
  void deleteEntry(OdUInt32 key) { m_map.erase(key); }
  // False when absent.
  bool getVisibility(OdUInt32 key) const;
  std::vector<OdUInt8> getBinaryData() const override;
  void setBinaryData(const std::vector<OdUInt8>& bytes) override;

private:
  std::map<OdUInt32, bool> m_map;
};

class OdDgConstraintsXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgConstraintsXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x56DA0001;
  OdDgConstraintsXAttribute() { setClassValue(kHandlerId); }

  // The id follows the held item's kind; without an item it is the one set.
  OdUInt32 getXAttributeId() const override;
  void setXAttributeId(OdUInt32 id) override;
  OdDgConstraintsDataXAttrPtr getConstraintsData() const { return m_item; }
  // A new item also sets the id to its kind + 1 and writes the item's form.
  void setConstraintsData(const OdDgConstraintsDataXAttrPtr& item);
  // Writes the held item's form again, after it was changed in place;
  // nothing without an item.
  void writeData();
  // The held item's form as it is now, so that an item changed in place
  // reaches the element; without an item (an id of no kind, data that did
  // not read) the bytes go back as they came, and so do they while the item
  // is as read.
  void writeRawData(OdBinaryData& data) const override;
  // Whether the stored data were read whole.
  bool isReadable() const { return m_readable; }

protected:
  // The item of the kind the X-attribute id names (set it first); data too
  // short for the item leave none.
  void dataChanged() override;

private:
  OdDgConstraintsDataXAttrPtr m_item;
  bool m_readable = true;
  // The item's form right after reading; empty once a setter has written
  // the stored bytes again.
  std::vector<OdUInt8> m_readForm;
};
typedef OdSmartPtr<OdDgConstraintsXAttribute> OdDgConstraintsXAttributePtr;
