// The material table extension X-attribute (0x570A/0): the material
// settings of a drawing (table name and description, rendering parameters,
// palettes, material assignments by level and colour) as an XML document
// "MaterialTable". Items the typed fields do not cover stay in the item list
// and are written after them.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "extensions/DgExtensionClasses.h"

// Which colours of one level take a material: 256 colour-index flags and a
// set of RGB colours (red in the low byte). The level is named; a name
// with '*' or '?' stands for every level whose name it matches.
class OdDgLevelMaterialAssignmentData
{
public:
  virtual ~OdDgLevelMaterialAssignmentData() = default;
  OdString getLevelName() const { return m_level; }
  void setLevelName(const OdString& name) { m_level = name; }
  // The index is taken modulo 256.
  bool isColorIndexAssigned(OdUInt32 index) const { return m_flags[index & 0xFF] != 0; }
  void setColorIndexAssigned(OdUInt32 index, bool flag) { m_flags[index & 0xFF] = flag ? 1 : 0; }
  bool getColorFlag(OdUInt32 index) const { return isColorIndexAssigned(index); }
  void setColorFlag(OdUInt32 index, bool flag) { setColorIndexAssigned(index, flag); }
  bool isTrueColorAssigned(OdUInt32 rgb) const { return m_rgb.count(rgb) != 0; }
  // Set: inserts the colour (once); clear: removes it.
  void setTrueColorAssigned(OdUInt32 rgb, bool flag);
  OdUInt32 getTrueColorCount() const { return static_cast<OdUInt32>(m_rgb.size()); }
  // Ascending; 0 past the end.
  OdUInt32 getTrueColor(OdUInt32 index) const;
  OdUInt32 getRgbCount() const { return getTrueColorCount(); }
  OdUInt32 getRgb(OdUInt32 index) const { return getTrueColor(index); }
  void setRgb(OdUInt32 rgb, bool flag) { setTrueColorAssigned(rgb, flag); }
  // No flag and no colour (the name does not count).
  bool isEmpty() const;
  // Flags and colours of `other` join these; none is cleared.
  void merge(const OdDgLevelMaterialAssignmentData& other);

private:
  OdString m_level;
  OdUInt8 m_flags[256] = {};
  std::set<OdUInt32> m_rgb;
};

// One material (by its element handle and its name) and the level data
// records it is assigned by. Copies share the level list until one of
// them changes it.
class OdDgMaterialAssignment
{
public:
  OdDgMaterialAssignment();
  virtual ~OdDgMaterialAssignment() = default;
  OdUInt64 getMaterialHandle() const { return m_id; }
  void setMaterialHandle(OdUInt64 handle) { m_id = handle; }
  OdUInt64 getId() const { return m_id; }
  void setId(OdUInt64 id) { m_id = id; }
  OdString getMaterialName() const { return m_material; }
  void setMaterialName(const OdString& name) { m_material = name; }
  OdUInt32 getLevelMaterialAssignmentCount() const { return static_cast<OdUInt32>(m_levels->size()); }
  OdUInt32 getLevelDataCount() const { return getLevelMaterialAssignmentCount(); }
  // A copy; an empty record past the end.
  OdDgLevelMaterialAssignmentData getLevelMaterialAssignment(OdUInt32 index) const;
  // Nothing past the end. When another record has the same level name it
  // takes the new one's flags and colours and the record at `index` goes;
  // otherwise the record at `index` is replaced.
  void setLevelMaterialAssignment(OdUInt32 index, const OdDgLevelMaterialAssignmentData& data);
  // Merges into the record of the same level name (exact), else appends.
  void addLevelMaterialAssignment(const OdDgLevelMaterialAssignmentData& data);
  void addLevelData(const OdDgLevelMaterialAssignmentData& data) { addLevelMaterialAssignment(data); }
  // Nothing past the end.
  void deleteLevelMaterialAssignment(OdUInt32 index);

private:
  std::vector<OdDgLevelMaterialAssignmentData>& levelsForWrite();
  OdUInt64 m_id = 0;
  OdString m_material;
  std::shared_ptr<std::vector<OdDgLevelMaterialAssignmentData>> m_levels;
};

class OdDgMaterialTableExtXAttribute : public OdDgProcessedXmlXAttribute
{
  RX_DECLARE_MEMBERS(OdDgMaterialTableExtXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x570A0000;
  OdDgMaterialTableExtXAttribute();

  // Nothing at all: no name, description, palette, rendering parameter,
  // assignment nor other item. A save writes no empty data.
  bool isEmpty() const
  {
    return m_name.isEmpty() && m_description.isEmpty() && m_palettes.empty() && m_parameters.empty() &&
           m_assignments.empty() && itemList().size() == 0;
  }
  OdString getName() const { return m_name; }
  void setName(const OdString& name);
  OdString getDescription() const { return m_description; }
  void setDescription(const OdString& text);

  OdUInt32 getPaletteCount() const { return static_cast<OdUInt32>(m_palettes.size()); }
  // Empty past the end.
  OdString getPalette(OdUInt32 index) const;
  // Nothing when another entry has the name; OdError(eInvalidIndex) past
  // the end.
  void setPalette(OdUInt32 index, const OdString& name);
  // Nothing when an entry has the name.
  void addPalette(const OdString& name);
  void deletePalette(OdUInt32 index);

  OdUInt32 getRenderingParameterCount() const { return static_cast<OdUInt32>(m_parameters.size()); }
  OdString getRenderingParameter(OdUInt32 index) const;
  void setRenderingParameter(OdUInt32 index, const OdString& value);
  void addRenderingParameter(const OdString& value);
  void deleteRenderingParameter(OdUInt32 index);

  OdUInt32 getMaterialAssignmentCount() const { return static_cast<OdUInt32>(m_assignments.size()); }
  // A new empty assignment past the end.
  OdDgMaterialAssignment getMaterialAssignment(OdUInt32 index) const;
  void setMaterialAssignment(OdUInt32 index, const OdDgMaterialAssignment& assignment);
  void addMaterialAssignment(const OdDgMaterialAssignment& assignment);
  void deleteMaterialAssignment(OdUInt32 index);
  // Appends items to the other items, written after the typed ones.
  void appendItems(const std::vector<OdDgProcessedXmlItem>& items);

protected:
  void dataChanged() override;

private:
  // Takes the fields out of the parsed document; what is left are the
  // other items, kept in the list so that they are written back.
  void readMaterialTableItems();
  // Composes the document from the fields and the other items, writes it
  // and keeps only the other items in the list again, so every write
  // composes the same document.
  void writeMaterialTableItems();
  OdString m_name;
  OdString m_description;
  std::vector<OdString> m_palettes;
  std::vector<OdString> m_parameters;
  std::vector<OdDgMaterialAssignment> m_assignments;
};
typedef OdSmartPtr<OdDgMaterialTableExtXAttribute> OdDgMaterialTableExtXAttributePtr;
