// Constraints X-attributes (0x56DA/1): one constraints data item each,
// whose kind the X-attribute id tells (1 2D constraints, 2 dimensional
// constraints, 3 a version record, 4 an id map, 5 an element visibility
// map). The stored bytes are the item's form, with no header.
//
// Constraint representations are not read here: a 2D or dimensional item
// that holds any keeps its whole stored form and writes it back unchanged.
#pragma once

#include <map>
#include <vector>

#include "DgExtensionClasses.h"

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
  bool m_rawData = false;
  std::vector<OdSmartPtr<OdDgConstraintRepresentation>> m_list;
  std::vector<OdUInt8> m_raw;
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
  OdUInt32 getXAttributeId() const;
  void setXAttributeId(OdUInt32 id);
  OdDgConstraintsDataXAttrPtr getConstraintsData() const { return m_item; }
  // A new item also sets the id to its kind + 1 and writes the item's form.
  void setConstraintsData(const OdDgConstraintsDataXAttrPtr& item);
  // Writes the held item's form again, after it was changed in place;
  // nothing without an item.
  void writeData();
  // Whether the stored data were read whole.
  bool isReadable() const { return m_readable; }

protected:
  // The item of the kind the X-attribute id names (set it first); data too
  // short for the item leave none.
  void dataChanged() override;

private:
  OdDgConstraintsDataXAttrPtr m_item;
  bool m_readable = true;
};
typedef OdSmartPtr<OdDgConstraintsXAttribute> OdDgConstraintsXAttributePtr;
