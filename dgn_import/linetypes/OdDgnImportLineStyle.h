// DGN line styles as drawing linetypes: a name and a dash array that
// approximates the style for every drawing consumer. Line codes give their
// strokes, line points the strokes of their base line code, the internal
// codes 1 to 7 their screen patterns in drawing units; compound and
// point-symbol styles stay continuous.
#pragma once

#include <vector>

#include "OdDbObjectId.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include "database/DgElementId.h"
#include "importer/DgnImportSteps.h"

class OdDbDatabase;
class OdDgDatabase;
class OdDgLineStyleResource;
class OdDgLineStyleTableRecord;

namespace TD_DGN_IMPORT
{
// The screen pattern of an internal line code (pixels; negative gaps, 0 a
// dot); empty, length 0, for entry ids other than 1 to 7.
struct InternalLineCodePattern
{
  std::vector<double> dashes;
  double length = 0.0;
};
InternalLineCodePattern internalLineCodePattern(OdUInt32 entryId);
// Drawing units per pixel of the first view of the active view group; 1
// without one.
double internalLineCodeUnit(OdDgDatabase* dgn);

// The working state of one conversion run over one pair of databases:
// the target's linetype table stays open for write while it lives.
class OdDgnImportLineStyleContext
{
public:
  OdDgnImportLineStyleContext(OdDgDatabase* dgn, OdDbDatabase* database);
  OdDgnImportLineStyleContext(const OdDgnImportLineStyleContext&) = delete;
  OdDgnImportLineStyleContext& operator=(const OdDgnImportLineStyleContext&) = delete;

  // The linetype that stands for the style: found by name or made; null
  // for no record, a style that cannot be converted or an empty name.
  OdDbLinetypeTableRecordPtr importLineStyle(const OdDgLineStyleTableRecord* style);

  OdDbDatabase* database() const { return m_database; }

private:
  struct Definition
  {
    OdString name;
    OdSmartPtr<OdDgLineStyleResource> resource;
  };
  void completeLinetype(OdDbLinetypeTableRecord* linetype, const Definition& definition, bool internal,
                        OdUInt32 entryId);
  void setLinetypeDashes(OdDbLinetypeTableRecord* linetype, const Definition& definition, bool internal,
                         OdUInt32 entryId);
  void setInternalLineCodeDashes(OdDbLinetypeTableRecord* linetype, OdUInt32 entryId);
  void setDashesFromLineCode(OdDbLinetypeTableRecord* linetype, const OdDgLineStyleResource* lineCode);
  OdDbLinetypeTableRecordPtr addLinetype(const OdString& name, const OdString& comments);

  OdDgDatabase* m_dgn;
  OdDbDatabase* m_database;
  OdDbSymbolTablePtr m_linetypes;
  double m_componentScale = 1.0;
};

// The table step (importLineStyles of importer/DgnImportSteps.h): the
// internal codes 0 to 7 first, then every line style of the file recorded
// with the linetype that stands for it (Continuous where none does); the
// linetype named Continuous followed by "_DGN" becomes the importer's DGN
// continuous linetype. The module's "LineStyleImporter" is an
// OdDgnImportLineStyleImpl (createLineStyleImporter).

// prepareLineStyleSymbols (importer/DgnImportSteps.h) walks every line
// style once so that the cells its point symbols draw exist before any
// element is imported; a ring of compounds naming each other is walked
// once.
// Among the file's definitions of the resource type an RSC kind stands
// for (1 and 2 point symbols, 3 compound, 4 line point, 5 line code), the
// one at that 0-based position; null for other kinds or past the last.
OdDgElementId findLineStyleDefinitionByOrdinal(OdDgDatabase* dgn, OdUInt32 ordinal, int kind);

// One line style, by name, into any drawing database.
class OdDgnImportLineStyle : public OdRxObject
{
public:
  // "DGN0" is the target's Continuous, "DGN1" to "DGN7" the internal
  // codes; other names are the file's styles. Null when there is none.
  virtual OdDbObjectId importLineStyle(OdDgDatabase* dgn, OdDbDatabase* database, const OdString& name) = 0;
};
typedef OdSmartPtr<OdDgnImportLineStyle> OdDgnImportLineStylePtr;

class OdDgnImportLineStyleImpl : public OdDgnImportLineStyle
{
public:
  static OdDgnImportLineStylePtr createObject();
  // Converts in a scratch database of the target's host services, then
  // copies the linetype in; a linetype of that name already there is kept.
  OdDbObjectId importLineStyle(OdDgDatabase* dgn, OdDbDatabase* database, const OdString& name) override;
};
} // namespace TD_DGN_IMPORT
