// A line style record: the entry of the line style table that elements name
// by number in their symbology. Its stored fields round-trip bit for bit, so
// words nobody here interprets are kept as they were read.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "database/DgExpansionBudget.h"
#include "rsc/DgLineStyleResources.h"
#include "linestyles/DgLinetypeComponents.h"
#include "OdByteReader.h"
#include "OdPlatformTypes.h"
#include "OdResult.h"
#include "OdString.h"


// One stroke of a simple (built-in) pattern; a negative length is a gap.
struct OdDgLineStyleSimpleDash
{
  double length = 0.0;
  double shapeScale = 0.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
  OdUInt32 flags = 0;
  double shapeOffsetX = 0.0;
  double shapeOffsetY = 0.0;
  bool carriesSymbol = false;                       // a point symbol is drawn on this dash
  // The symbol shape this dash carries: a shape of a line-style shape font
  // (flags 0x4) or a text (flags 0x2); flags 0x1 keeps the symbol upright.
  double shapeRotation = 0.0;                       // radians
  OdUInt16 shapeFlags = 0;
  OdUInt16 shapeNumber = 0;
  OdString shapeText;
  // The text style that carries the shape's font (or draws the text).
  OdDgElementId shapeStyle;
};

namespace OdDgLineStyleShapeFlags
{
const OdUInt16 kUpright = 0x1;
const OdUInt16 kText = 0x2;
const OdUInt16 kShape = 0x4;
}

// Entry ids with a fixed meaning.
namespace OdDgLineStyleEntryId
{
const OdUInt32 kSolid = 0;
const OdUInt32 kLastBuiltIn = 7;
const OdUInt32 kByCell = 0x7FFFFFFE;
const OdUInt32 kByLevel = 0x7FFFFFFF;
}

// Bits of the drawing attributes a record reports.
namespace OdDgLineStyleAttr
{
const OdUInt32 kByCell = 0x20000;
const OdUInt32 kByLevel = 0x40000;
const OdUInt32 kSolid = 0x80000;
const OdUInt32 kDrawingFlag = 0x200000;
const OdUInt32 kLinetype = 0x400000;
}

// A definition a reference led to: its resource and what identifies the
// definition itself (so that a compound met again on its own path is seen
// as a cycle even though each look-up hands out a copy).
struct OdDgLinetypeReference
{
  OdDgLineStyleResourcePtr resource;
  OdUInt64 identity = 0;
  bool fromRsc = false;           // found in the RSC map, not in the file
};

// Where the DGN linetype components of a style find what its definition
// refers to, and the two units factors of definitions stored in a file
// (g for lengths in master units, m for units of resolution; 1 for RSC
// definitions).
struct OdDgLinetypeSources
{
  std::function<OdDgLinetypeReference(int typeIndex, OdInt32 id, OdUInt64 handle)> resolve;
  // The cell a point symbol draws, given how the placement named it (type
  // index and id) and whether the reference led into the RSC map; null
  // when it has none.
  std::function<OdDgElementId(const OdDgPointSymbolResource& symbol, int typeIndex, OdInt32 id, bool fromRsc)>
      symbolCell;
  // The simple dashes of built-in line code 1 to 7 (null for others).
  std::function<const std::vector<OdDgLineStyleSimpleDash>*(OdUInt32 code)> builtInDashes;
  // Where a build that ran out of its budget says so; none: silent.
  std::function<void(const OdString& message)> warning;
  double g = 1.0;
  double m = 1.0;
};

class OdDgLineStyleTableRecordImpl
{
public:
  // A hostile file could nest compounds that name each other many times
  // over without a cycle; past these bounds nothing more is added.
  static constexpr std::size_t kMaxComponents = 1024;
  static constexpr int kMaxCompoundDepth = 32;
  static constexpr std::size_t kMaxCompoundVisits = 4096;

  // The size of the stored record: 64 bytes of fields and a 128-byte name.
  static constexpr std::size_t kRecordSize = 192;
  static constexpr int kNameUnits = 64;
  // The entry id is the last of the fields, before the name.
  static constexpr std::size_t kEntryIdOffset = 60;

  OdDgLineStyleTableRecordImpl() = default;

  // Reads the fixed record; a short record is eEndOfFile and leaves this
  // record unchanged.
  void readFields(OdByteReader& reader);
  // Only the entry id of a fixed record at the reader's position, which
  // tables look records up by many times a drawing; a short record is
  // eEndOfFile, like readFields.
  static OdUInt32 readEntryId(OdByteReader& reader);
  // Appends the fixed record. A name beyond 64 UTF-16 units cannot be stored
  // whole, so it is refused (eInvalidInput) rather than silently cut.
  void writeFields(std::vector<OdUInt8>& out) const;

  OdString getName() const { return m_name; }
  // eInvalidInput for a name that would not fit the stored record.
  void setName(const OdString& name);
  OdUInt32 getEntryId() const { return m_entryId; }
  void setEntryId(OdUInt32 id) { m_entryId = id; }

  bool getFlagBit0() const { return (m_flags & 1) != 0; }
  void setFlagBit0(bool on) { setBit16(m_flags, 0, on); }
  bool getFlagBit1() const { return (m_flags & 2) != 0; }
  void setFlagBit1(bool on) { setBit16(m_flags, 1, on); }
  OdUInt32 getUnitsType() const { return m_options & 3; }
  void setUnitsType(OdUInt32 type) { m_options = (m_options & ~OdUInt32(3)) | (type & 3); }
  // Options bits 2 to 7; `bit` outside that range answers false / changes nothing.
  bool getOptionFlag(int bit) const;
  void setOptionFlag(int bit, bool on);
  OdUInt32 options() const { return m_options; }
  OdUInt16 flags() const { return m_flags; }

  OdUInt64 getDefinitionHandle() const { return m_definitionHandle; }
  void setDefinitionHandle(OdUInt64 handle) { m_definitionHandle = handle; }
  OdUInt16 getDefinitionKind() const { return m_definitionKind; }
  void setDefinitionKind(OdUInt16 kind) { m_definitionKind = kind; }

  // The definition handle the record refers to for reference collection:
  // only a definition stored in this file (flags bit 0) is a reference.
  bool collectReference(OdUInt64& handle) const;
  // Maps the definition handle through `map` (0 = unmapped, kept).
  template <class Map> void translateReference(Map map)
  {
    if (!getFlagBit0())
      return;
    const OdUInt64 mapped = map(m_definitionHandle);
    if (mapped != 0)
      m_definitionHandle = mapped;
  }

  // eOk, or eCannotBeErasedByCaller for the built-in entries 0 to 7.
  OdResult checkErase() const;

  // Drawing attributes for a plain linetype traits object (no DGN linetype
  // traits here): `baseFlags` from the element base.
  OdUInt32 drawingAttributes(OdUInt32 baseFlags);

  // Drawing state, not stored.
  bool drawingDataValid() const { return m_drawingDataValid; }
  void invalidateCache()
  {
    m_drawingDataValid = false;
    m_componentsValid = false;
  }
  const std::vector<OdDgLineStyleSimpleDash>& simpleDashes() const { return m_simpleDashes; }
  double simplePatternLength() const { return m_simplePatternLength; }
  bool drawingFlag() const { return m_drawingFlag; }
  // Fills the simple pattern directly (the table does this for its built-in
  // codes); marks the drawing data valid and clears the drawing flag.
  void setSimplePattern(const std::vector<OdDgLineStyleSimpleDash>& dashes, double patternLength);

  // The RSC file a style came from (kept in the record's string linkage).
  OdString getRscFileName() const { return m_rscFileName; }
  void setRscFileName(const OdString& path) { m_rscFileName = path; }

  // Simple dashes from a line code's strokes: one per stroke, lengths divided
  // by `factor` in units type 1, negated for gaps and for the strokes listed
  // (a symbol is drawn there instead).
  void addLineCodeDashes(const OdDgLineCodeResource& lineCode, const std::vector<OdUInt32>& symbolStrokes,
                         double factor);
  // Gives the dash that carries a placed symbol that symbol's shape: finds
  // the symbol the placement names and, for a point symbol, calls
  // setDashShape. Without one, dashes carry no shape data.
  typedef std::function<void(const OdDgLinePointSymbolInfo& placement, OdDgLineStyleSimpleDash& dash)> SymbolShaper;
  // Splits each dash that carries a placed symbol into two halves; the
  // half that carries it is handed to `shape`.
  void addLinePointShapes(const OdDgLinePointResource& linePoint, const SymbolShaper& shape = SymbolShaper());
  // Makes `dash` carry the shape of `symbol` as `placement` places it, in
  // `db` (DgLineStyleShapeFont.cpp): a symbol without cell handle counts
  // as one of the RSC map, units type 1 as master units. Nothing without a
  // database.
  void setDashShape(const OdDgPointSymbolResource& symbol, OdDgLineStyleSimpleDash& dash,
                    const OdDgLinePointSymbolInfo& placement, OdDgDatabase* db) const;
  // Finds the resource a reference names (type index, id, stored handle);
  // null when it cannot be found.
  typedef std::function<OdDgLineStyleResourcePtr(int typeIndex, OdInt32 id, OdUInt64 handle)> ResourceResolver;
  // Simple dashes of a line point on its own line code (which must be
  // referred to as a line code), the symbol strokes left as gaps, then the
  // symbols' shapes; nothing when that line code cannot be found.
  void addLinePointDashes(const OdDgLinePointResource& linePoint, const ResourceResolver& resolve, double factor,
                          const SymbolShaper& shape);
  // Simple dashes of a compound: its first line code with the shapes of
  // its first line point, or without a line code the first line point on
  // its own line code. `factor` divides lengths in units type 1.
  void addCompoundDashes(const OdDgCompoundLineStyleResource& compound, const ResourceResolver& resolve,
                         double factor, const SymbolShaper& shape);
  void setDrawingDataValid(bool valid, OdUInt32 rscNumber)
  {
    m_drawingDataValid = valid;
    m_rscNumber = rscNumber;
  }
  OdUInt32 rscNumber() const { return m_rscNumber; }
  void clearSimpleDashes()
  {
    m_simpleDashes.clear();
    m_simplePatternLength = 0.0;
  }

  // DGN linetype components, built from `definition` (identified by
  // `identity` for cycle cutting) and kept; true when T received some.
  bool buildComponents(const OdDgLineStyleResource* definition, OdUInt64 identity,
                       const OdDgLinetypeSources& sources, OdGiDgLinetypeTraits& traits);
  // One component holding built-in line code dashes, handed to T with the
  // pattern length; marks the components valid.
  void fillFromDashes(const std::vector<OdDgLineStyleSimpleDash>& dashes, double patternLength,
                      OdGiDgLinetypeTraits& traits);
  // Hands the kept components to T; false when the last build made none.
  bool applyCachedComponents(OdGiDgLinetypeTraits& traits);
  bool componentsValid() const { return m_componentsValid; }
  void setComponentsValid(bool valid, OdUInt32 rscNumber)
  {
    m_componentsValid = valid;
    m_componentsRscNumber = rscNumber;
  }
  OdUInt32 componentsRscNumber() const { return m_componentsRscNumber; }
  const std::vector<OdGiDgLinetypeComponent>& components() const { return m_components; }
  double patternLength() const { return m_patternLength; }
  bool noComponents() const { return m_noComponents; }
  // Takes every drawing field (simple dashes, components, validity) of
  // another record, keeping this one's stored fields.
  void keepDrawingState(const OdDgLineStyleTableRecordImpl& from);

  static void addDashListComponent(const std::vector<double>& lengths, OdGiDgLinetypeComponent& component,
                                   double offset);
  bool addLineCodeComponent(const OdDgLineCodeResource* lineCode, OdGiDgLinetypeComponent& component,
                            double offset, double g) const;
  bool addLinePointComponent(const OdDgLinePointResource& linePoint, const OdDgLinetypeSources& sources,
                             OdGiDgLinetypeComponent& component, double offset) const;
  void addCompoundComponents(const OdDgCompoundLineStyleResource& compound, const OdDgLinetypeSources& sources,
                             std::vector<OdGiDgLinetypeComponent>& components, std::vector<OdUInt64>& visited,
                             double offset) const;
  // Whether a pattern length cannot be given to these components.
  static bool componentsWithoutLength(const std::vector<OdGiDgLinetypeComponent>& components);

  bool isErased() const { return m_erased; }
  void setErased(bool erased) { m_erased = erased; }

private:
  static void setBit16(OdUInt16& word, int bit, bool on);

  OdUInt32 m_wordA = 0, m_wordB = 0;
  OdInt16 m_shortA = 0, m_shortB = 0;
  OdUInt16 m_flags = 0;
  OdInt16 m_shortC = 0;
  OdUInt32 m_wordC = 0, m_wordD = 0, m_wordE = 0, m_wordF = 0;
  OdUInt32 m_options = 0;
  OdUInt32 m_wordG = 0, m_wordH = 0, m_wordI = 0;
  OdUInt64 m_definitionHandle = 0;
  OdUInt16 m_definitionKind = 0;
  OdInt16 m_shortD = 0;
  OdUInt32 m_entryId = 0;
  OdString m_name;

  bool m_drawingDataValid = false;
  OdUInt32 m_rscNumber = 0;
  std::vector<OdDgLineStyleSimpleDash> m_simpleDashes;
  double m_simplePatternLength = 0.0;
  bool m_drawingFlag = true;
  bool m_erased = false;
  OdString m_rscFileName;
  bool m_componentsValid = false;
  OdUInt32 m_componentsRscNumber = 0;
  bool m_noComponents = false;
  std::vector<OdGiDgLinetypeComponent> m_components;
  double m_patternLength = 0.0;
  mutable OdDgExpansionBudget m_compoundBudget{kMaxCompoundVisits};   // of the build under way
};

