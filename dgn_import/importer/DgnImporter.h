// The importer: one DGN file into a drawing database per run, configured
// through its property dictionary (DgnProperties.h). Besides the run it
// keeps what the steps of a run share: the record of what was created for
// each DGN element, a stack of such records for referenced models imported
// as blocks, the resources it may erase at the end of a run when nothing
// used them, and the linetype its line-style import made of the DGN
// continuous style.
#pragma once

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "OdArray.h"
#include "OdDbObjectId.h"
#include "OdRxDictionary.h"
#include "OdSmartPtr.h"
#include "database/DgElementId.h"
#include "module/OdDgnImport.h"

class OdDgDatabase;
class OdDbDatabase;
class OdDbHostAppServicesObject;

namespace TD_DGN_IMPORT
{
class DgnProperties;

// What was created for one DGN element: the entity last, the block
// references that contain it before it (outermost first); the sub-entity
// type and index (0 for a whole object); whether the record names a usable
// object; two further values the element importers keep (the first and
// last vertex of a polyline merged from several elements).
struct OdDgnImportPathData
{
  OdDbObjectIdArray objectIds;
  OdUInt32 value32 = 0;
  OdUInt64 value64 = 0;
  bool wholeElement = true;
  OdUInt32 firstVertex = 0;
  OdUInt32 lastVertex = 0;
};
// The element map is only ever asked for one element, never walked: it is
// hashed by what tells elements apart in the handle order (the database,
// then the handle, the stub for ids without one), and so keeps apart and
// together the same ids an ordered map would.
struct DgnElementIdHash
{
  std::size_t operator()(const OdDgElementId& id) const
  {
    const OdUInt64 handle = id.getHandle();
    const std::size_t key = handle != 0 ? std::hash<OdUInt64>()(handle) : std::hash<const void*>()(id.stub());
    return key ^ (std::hash<const void*>()(id.database()) << 1);
  }
};
struct DgnElementIdSame
{
  bool operator()(const OdDgElementId& a, const OdDgElementId& b) const
  {
    return !OdDgElementIdHandleLess()(a, b) && !OdDgElementIdHandleLess()(b, a);
  }
};
typedef std::unordered_map<OdDgElementId, OdDgnImportPathData, DgnElementIdHash, DgnElementIdSame> DgnElementMap;

class DgnImporter : public OdDgnImport
{
public:
  DgnImporter();
  ~DgnImporter() override;
  DgnImporter(const DgnImporter&) = delete;
  DgnImporter& operator=(const DgnImporter&) = delete;

  // A new importer, reference count 1. An importer made on the stack is
  // never deleted by its count.
  static OdSmartPtr<DgnImporter> createObject();
  void addRef() override;
  void release() override;
  long numRefs() const override;

  // One run (0 success, 1 failure, 3 the DGN file was not read). One run
  // per process at a time: a second thread waits; a nested run (a
  // reference imported by a run of its own) happens inside the outer one.
  OdUInt8 import() override;
  OdRxDictionaryPtr properties() override;
  OdRxDictionaryPtr properties() const;
  DgnProperties& propertyRecord() const { return *m_properties; }

  // The DGN database and drawing host services of the run in progress
  // (null outside a run).
  OdDgDatabase* dgnDatabase() const { return m_dgnDatabase; }
  OdDbHostAppServicesObject* hostServices() const { return m_services; }

  // Element map. The entity recorded for an element: null when nothing is
  // recorded or the record is not valid; eInvalidIndex for a valid record
  // with an empty path.
  OdDbObjectId getImportedObjectId(const OdDgElementId& element) const;
  // False, `record` untouched, when nothing is recorded for the element.
  bool getImportedPath(const OdDgElementId& element, OdDgnImportPathData& record) const;
  // Replaces any earlier record of the element.
  void setImportedPath(const OdDgElementId& element, const OdDgnImportPathData& record);

  // The element map is saved and emptied while a referenced model is
  // imported as a block, and put back after it; a pop with nothing saved
  // changes nothing.
  void pushElementMap();
  void popElementMap();
  unsigned elementMapDepth() const { return m_savedMaps.size(); }
  // The entity the outermost run recorded for an element of its own file
  // (the map saved first, or the current one outside a nested import).
  OdDbObjectId findOutermostElementObject(const OdDgElementId& element) const;

  // With "EraseUnusedResources" on: enters a resource as not used (a
  // present one keeps its flag); marks an entered one used (an id never
  // entered stays out). Otherwise, and for the null id, nothing.
  void addResource(const OdDbObjectId& id);
  void markResourceUsed(const OdDbObjectId& id);
  // The entered resources never marked used, in id order.
  OdDbObjectIdArray unusedResources() const;
  // With "EraseUnusedResources" on, erases every unused resource that can
  // be erased: one that cannot (already erased, a standard object, one the
  // drawing held before the run) stays, and the others still go. The
  // number erased.
  unsigned eraseUnusedResources();

  // The drawing linetype made of the DGN continuous style (null until the
  // line-style import records it); a nested importer takes over the
  // enclosing one's.
  OdDbObjectId getDgnContinuousLinetypeId() const { return m_dgnLinetypeId; }
  void setDgnContinuousLinetypeId(const OdDbObjectId& id) { m_dgnLinetypeId = id; }

  // The DGN line styles as drawing linetypes, each recorded for its line
  // style (the drawing's Continuous for one that gives none, not a
  // resource). A line style that cannot be read draws solid; running out
  // of memory or a missing drawing class ends the run.
  void importLineStyles(OdDgDatabase* dgnDb, OdDbDatabase* db);

  // Start and end of a top-level run (nothing in a nested one): dimension
  // block recompute off unless "RecomputeDimensionsAfterImport" (its
  // module "RecomputeDimBlock" unloaded when nothing else holds it), the
  // element importers attached; at the end both undone.
  void prepareRun(OdDbHostAppServicesObject* services);
  void finishRun(OdDbHostAppServicesObject* services);

  // With "ExplodeTextNodes" on, text nodes are imported as one multi-line
  // text between these two (true from the first when it switched);
  // callers bracket the import of a text that must stay whole.
  bool setTextNodeImportPE();
  void setTextNodeExplodePE();
  // Makes sure the drawing finds an SHX file of the DGN font (a resource
  // font is written out once per import); nothing outside a run.
  void resolveShxFont(const OdString& fontName);
  // The drawing line weight of a DGN weight number by this importer's
  // "LineWeightsMap" (0 to 31, by level, by cell; 0 for anything else).
  OdInt32 getLineWeight(OdInt32 dgnWeight) const;

  // Whether only model space is imported (no sheet model goes to a layout),
  // into the current import context. Nothing in a nested run.
  void checkSheetModels(OdDgDatabase* database);
  // The dimension associations the dimension importers recorded, made
  // into drawing associations; the list is emptied after.
  void transferDimAssociations(OdDgDatabase* database);

  // After a sheet model went to a layout of a drawing the run made: once
  // the drawing has more than two layouts, the default ones that are there
  // ("Layout1", "Layout2") go, and the answer is true.
  static bool dropDefaultLayouts(OdDbHostAppServicesObject* services, OdDbDatabase* db);

  // An element whose import failed, by its DGN class name: counted per
  // class; the end of the run warns once per class, with the count and
  // the first failure's text.
  void countElementError(const OdString& className, const OdString& description);
  // Failures counted in this run, per class name.
  const std::map<OdString, unsigned>& elementErrors() const { return m_elementErrors; }

private:
  bool erasesUnusedResources() const;
  void warnElementErrors(OdDbHostAppServicesObject* services);
  // The records and dictionary entries a drawing holds before the table
  // steps: never erased as unused resources.
  void notePresentResources(OdDbDatabase* db);

  std::atomic<long> m_refs{0};
  OdSmartPtr<DgnProperties> m_properties;
  DgnElementMap m_elements;
  OdArray<DgnElementMap> m_savedMaps;
  std::map<OdDbObjectId, bool> m_resources;
  std::set<OdDbObjectId> m_presentBeforeRun;
  bool m_savedRecompute = true;
  bool m_unloadedRecompute = false;
  OdDgDatabase* m_dgnDatabase = nullptr;
  OdDbHostAppServicesObject* m_services = nullptr;
  OdDbObjectId m_dgnLinetypeId;
  std::map<OdString, unsigned> m_elementErrors;
  std::map<OdString, OdString> m_firstErrorTexts;
};
typedef OdSmartPtr<DgnImporter> DgnImporterPtr;
} // namespace TD_DGN_IMPORT
