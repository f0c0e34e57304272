// Point symbols of line styles as shapes of in-memory SHX shape fonts: each
// symbol cell becomes one shape (or, for a cell holding a single text, that
// text), the symbol keeps the result as its shape record, and a dash that
// carries the symbol takes its shape from that record. Two fonts exist: one
// for the point symbols of a database's definition table, one for those of
// the shared RSC map.
#pragma once

#include <memory>

#include "database/DgV7Module.h"
#include "elements/DgElement.h"
#include "linestyles/DgLineStyleRecord.h"
#include "OdFont.h"
#include "OdRxModule.h"
#include "OdStreamBuf.h"

class OdDgText2d;

class OdDgHostAppServices;
class OdDgLineStyleDefRscMap;

// Units of resolution per storage unit of the database's default model; 1
// without database or default model, or for an unusable value.
double odDgLsUnitsPerStorage(OdDgDatabase* db);

// Writes the shape bytes of one symbol cell into `output`. The compiled
// shape form is the SHX export's, a service above the kinds, which sets the
// writer at module start-up; without a writer a symbol's shape gets its
// number and offset and no bytes.
typedef void (*OdDgLsShapeWriter)(const OdDgElement& cell, OdStreamBuf* output);
void odDgLsSetShapeWriter(OdDgLsShapeWriter writer);

// Gathers the shapes of one font: an index of (shape number, data offset)
// entries of 6 bytes each, and the shape bytes they point at.
class ShapeFontBuilder
{
public:
  // The font's values: above, below and modes, and the kind word of a
  // shape font without version bit.
  static constexpr int kAbove = 127;
  static constexpr int kBelow = 6;
  static constexpr int kModes = 2;
  static constexpr OdUInt32 kShapeFontKind = 0x100;

  ShapeFontBuilder() { restart(); }

  // New empty streams; shape numbers start again at 1.
  void restart();
  // Multiplies the scale of file symbols (units of resolution per storage
  // unit of the database's default model).
  double unitFactor() const { return m_unitFactor; }
  void setUnitFactor(double factor) { m_unitFactor = factor; }
  OdUInt16 nextShapeNumber() const { return m_nextShape; }
  OdStreamBuf* indexStream() const { return m_index.get(); }
  OdStreamBuf* dataStream() const { return m_data.get(); }

  // Converts one symbol: gives `symbol` its shape record and, unless the
  // cell is a single text, appends its shape. A symbol that has a record
  // already is left as it is. OdError(eNullObjectPointer) for no cell.
  void addSymbol(const OdDgElement* cell, OdDgPointSymbolResource& symbol, bool fromRsc);

  // The font of the shapes gathered so far, made through the run-time
  // class "OdShxFont"; null when that class is not registered or refuses
  // the bytes. OdError(eNotThatKindOfClass) when the class makes no font.
  OdFontPtr finish();

private:
  double m_unitFactor = 1.0;
  OdStreamBufPtr m_index;
  OdStreamBufPtr m_data;
  OdUInt16 m_nextShape = 1;
};

// The shape font of the point symbols in the database's definition table
// that name a symbol cell the database knows; their shape records are kept
// with the table.
OdFontPtr odDgLsCreateFileShapeFont(ShapeFontBuilder& builder, OdDgDatabase* db);

// The shape font of the RSC map's point symbols (V7 ones, then V8 ones),
// their cells built in a temporary database of `host`; null when the V7
// module cannot be loaded, or without host or map.
OdFontPtr odDgLsCreateRscShapeFont(ShapeFontBuilder& builder, const OdDgHostAppServices* host,
                                   const OdDgLineStyleDefRscMap* map);

// The text of a symbol cell that holds exactly one 2D text; null otherwise.
OdSmartPtr<OdDgText2d> odDgLsGetSymbolText(const OdDgElement* cell);

// Gives `dash` the shape of `symbol` as placed by `placement`, and the text
// style that carries its font. Nothing changes for a symbol without shape
// record. `fromRsc`: the symbol is the RSC map's; `masterUnits`: the line
// style's units type is 1.
void odDgLsMakeSymbolDash(const OdDgPointSymbolResource& symbol, OdDgLineStyleSimpleDash& dash, OdDgDatabase* db,
                          bool fromRsc, const OdDgLinePointSymbolInfo& placement, bool masterUnits);
