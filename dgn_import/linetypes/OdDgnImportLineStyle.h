// DGN line styles as drawing linetypes: a name and a dash array that
// approximates the style for every drawing consumer. Line codes give their
// strokes, line points the strokes of their base line code, the internal
// codes 1 to 7 their screen patterns in drawing units; compound and
// point-symbol styles stay continuous. A style with a definition also gets
// its exact form: an OdDbLSDefinition under "DGNLSDEF" in the linetype's
// extension dictionary, whose tree of components (stroke patterns, points,
// symbols as anonymous blocks, compounds, internal line codes) lives in the
// component dictionary "ACAD_DGNLINESTYLECOMP".
#pragma once

#include <map>
#include <vector>

#include "OdDbDgnLineStyles.h"
#include "OdDbObjectId.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include "database/DgElementId.h"
#include "importer/DgnImportSteps.h"

class OdDbBlockTableRecord;
class OdDbDatabase;
class OdDbDictionary;
class OdDgCompoundLineStyleResource;
class OdDgDatabase;
class OdDgLineCodeResource;
class OdDgLinePointResource;
class OdDgLineStyleResource;
class OdDgLineStyleTableRecord;
class OdDgPointSymbolResource;
class OdGeMatrix3d;
struct OdDgLinePointSymbolInfo;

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

// A definition as a reference names it: the resource, the handle of the
// definition record it comes from (0 for one of the RSC map) and what
// identifies it. Records hand out copies of their resources, so the
// identity is the record (its element stub) or the RSC map's definition.
struct LineStyleDefinitionRef
{
  const void* key = nullptr;
  OdUInt64 handle = 0;
  OdSmartPtr<OdDgLineStyleResource> resource;
  bool isNull() const { return resource.isNull(); }
};
// The definition of a reference (a compound's component, a line point's
// base pattern or symbol): by its handle when not 0 (null when that
// element is no definition record); else, for an RSC style, the RSC map's
// definition at the id for the kind; else the file's definition of that
// kind at the id's position (findLineStyleDefinitionByOrdinal).
LineStyleDefinitionRef findLineStyleDefinition(OdDgDatabase* dgn, OdUInt64 handle, OdInt32 id, int kind, bool rsc);

// A line style's name as a drawing's symbol name: characters a name may
// not hold become blanks, trailing blanks go.
OdString lineStyleSymbolName(const OdString& name);
// The text after the last "\" or "/" of a path; all of it without either.
OdString getFileNamePart(const OdString& path);
// Every entity of the block transformed by the matrix.
void transformBlockEntities(OdDbBlockTableRecord* block, const OdGeMatrix3d& matrix);
// Every entity of the block, its vertices and attributes too, drawn in
// the colour of the block reference (index 0).
void setBlockEntitiesColorByBlock(OdDbBlockTableRecord* block);

// The working state of one conversion run over one pair of databases:
// the target's linetype table stays open for write while it lives.
// Components made from the same resource during its life are one; the
// names of RSC styles' components number per kind from 1 in each context,
// those of file styles by their definition records, and a name the
// component dictionary holds already is never taken again.
class OdDgnImportLineStyleContext
{
public:
  OdDgnImportLineStyleContext(OdDgDatabase* dgn, OdDbDatabase* database);
  OdDgnImportLineStyleContext(const OdDgnImportLineStyleContext&) = delete;
  OdDgnImportLineStyleContext& operator=(const OdDgnImportLineStyleContext&) = delete;

  // The linetype that stands for the style: found by name or made; null
  // for no record, a style that cannot be converted or an empty name.
  OdDbLinetypeTableRecordPtr importLineStyle(const OdDgLineStyleTableRecord* style);

  // Components of the target's component dictionary, made from resources
  // of the style being converted; null for no resource (or, for
  // importComponent, a resource of a kind that is no line). `rsc` resolves
  // references without handle in the RSC map instead of the file.
  OdDbLSComponentPtr importComponent(const LineStyleDefinitionRef& definition, bool rsc);
  OdDbLSComponentPtr importStrokePatternComponent(const LineStyleDefinitionRef& definition);
  OdDbLSComponentPtr importPointComponent(const LineStyleDefinitionRef& definition, bool rsc);
  OdDbLSComponentPtr importSymbolComponent(const LineStyleDefinitionRef& definition,
                                           const OdDgLinePointSymbolInfo& symbol, double scaleX, double scaleY,
                                           double offsetX, double offsetY, bool rsc);
  OdDbLSComponentPtr importCompoundComponent(const LineStyleDefinitionRef& definition, bool rsc);
  // The component of an internal line code, "DGN<code>" in the component
  // dictionary, made once per drawing.
  OdDbLSComponentPtr getInternalComponent(OdUInt32 lineCode, bool forDefinition);

  OdDbDatabase* database() const { return m_database; }
  // The identifier the next component gets.
  const OdUInt8* componentSeed() const { return m_componentSeed; }

private:
  struct Definition
  {
    OdString name;
    LineStyleDefinitionRef ref;
  };
  void completeLinetype(OdDbLinetypeTableRecord* linetype, const Definition& definition, bool fileStyle,
                        bool internal);
  void setLinetypeDashes(OdDbLinetypeTableRecord* linetype, const Definition& definition, bool internal);
  void setInternalLineCodeDashes(OdDbLinetypeTableRecord* linetype, OdUInt32 entryId);
  void setDashesFromLineCode(OdDbLinetypeTableRecord* linetype, const OdDgLineStyleResource* lineCode);
  void createLineStyleDefinition(OdDbLinetypeTableRecord* linetype, const Definition& definition, bool fileStyle,
                                 bool internal);
  OdDbLinetypeTableRecordPtr addLinetype(const OdString& name, const OdString& comments);

  // The first three fields of every component, in this order: its type,
  // its description and the next identifier of the seed.
  void startComponent(OdDbLSComponent* component, OdInt32 type, const OdString& description);
  OdDbLSComponentPtr findComponent(const void* key) const;
  OdString makeComponentName(const OdDgLineStyleResource* resource, OdUInt32 number,
                             const OdDgLinePointSymbolInfo* symbol);
  OdDbLSComponentPtr storeComponent(OdDbLSComponent* component, const LineStyleDefinitionRef& definition,
                                    const OdDgLinePointSymbolInfo* symbol = nullptr);
  OdSmartPtr<OdDbDictionary> componentDictionary();
  OdString nextAnonymousBlockName();

  OdUInt8 m_componentSeed[16] = {};
  OdUInt32 m_symbolCount = 0, m_compoundCount = 0, m_strokePatternCount = 0, m_pointCount = 0;
  OdDgDatabase* m_dgn;
  OdDbDatabase* m_database;
  OdDbSymbolTablePtr m_linetypes;
  std::map<const void*, OdDbObjectId> m_components;
  const OdDgLineStyleTableRecord* m_currentStyle = nullptr;
  double m_uorsPerMasterUnit = 1.0;
  double m_componentScale = 1.0;
  OdUInt32 m_anonymousBlocks = 0;
  // Compounds reach each other: each resource is made once, and a chain
  // of distinct compounds is followed to a depth.
  unsigned m_depth = 0;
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
