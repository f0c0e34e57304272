// The importer as the import services see it: its property dictionary, the
// record of what was created for each DGN element, the resources it may
// erase at the end of a run when nothing used them, and the linetype its
// line-style import recorded. The import run itself drives it from above.
#pragma once

#include <map>

#include "OdArray.h"
#include "OdDbObjectId.h"
#include "OdRxDictionary.h"
#include "OdSmartPtr.h"
#include "database/DgElementId.h"

namespace TD_DGN_IMPORT
{
class DgnProperties;

// What was created for one DGN element: the entity last, the block
// references that contain it before it (outermost first); whether the
// element became an entity of its own or a run of vertices (first to last)
// of a polyline merged from several elements.
struct DgnElementImportRecord
{
  OdDbObjectIdArray objectIds;
  OdUInt32 value32 = 0;
  OdUInt64 value64 = 0;
  bool wholeElement = true;
  OdUInt32 firstVertex = 0;
  OdUInt32 lastVertex = 0;
};

class DgnImporter
{
public:
  DgnImporter();
  virtual ~DgnImporter();
  DgnImporter(const DgnImporter&) = delete;
  DgnImporter& operator=(const DgnImporter&) = delete;

  // The property dictionary (DgnProperties.h names its entries).
  OdRxDictionaryPtr properties() const;
  DgnProperties& propertyRecord() const { return *m_properties; }

  // Replaces any earlier record of the element.
  void registerElement(const OdDgElementId& element, const DgnElementImportRecord& record);
  // False, `record` untouched, when nothing is registered for the element.
  bool findElementRecord(const OdDgElementId& element, DgnElementImportRecord& record) const;
  // The entity of an element that became one of its own; null otherwise.
  OdDbObjectId findElementObject(const OdDgElementId& element) const;

  // With "EraseUnusedResources" on: enters a resource as not used (once);
  // marks an entered one used. Otherwise, and for the null id, nothing.
  void registerResource(const OdDbObjectId& id);
  void markResourceUsed(const OdDbObjectId& id);
  // The entered resources never marked used, in id order: what the end of
  // the run erases.
  OdDbObjectIdArray unusedResources() const;

  // The linetype recorded by the line-style import (null until recorded); a
  // nested importer takes over the enclosing one's.
  OdDbObjectId getDgnLinetypeId() const { return m_dgnLinetypeId; }
  void setDgnLinetypeId(const OdDbObjectId& id) { m_dgnLinetypeId = id; }

private:
  bool erasesUnusedResources() const;

  OdSmartPtr<DgnProperties> m_properties;
  std::map<OdDgElementId, DgnElementImportRecord> m_elements;
  std::map<OdDbObjectId, bool> m_resources;
  OdDbObjectId m_dgnLinetypeId;
};
} // namespace TD_DGN_IMPORT
