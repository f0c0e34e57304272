// Plot styles while drawing: a pen table replaces the colour, screening,
// line weight and line type of what is drawn. A colour-dependent table
// chooses the pen by the object's colour number, a named table by the plot
// style name of the object (or of its layer). The drawing interface only
// asks; the table files are read above this floor, by the module
// "PlotStyleServices", whose provider attaches an OdGiPlotStyleTableReader
// to the module's class so that a drawing context can load a table from a
// stream (odgiReadPlotStyleTable).
#pragma once

#include "OdCmEntityColor.h"
#include "OdGiLinetype.h"
#include "OdRxModule.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

// One pen as the drawing applies it.
struct OdGiPlotStylePen
{
  // Plot style line types 0 to 30; this one keeps the object's.
  static constexpr int kUseObjectLinetype = 31;

  // False: the pen's colour replaces the object's.
  bool useObjectColor = true;
  OdCmEntityColor color = OdCmEntityColor(OdUInt8(0), OdUInt8(0), OdUInt8(0));
  bool grayscale = false;
  // Percent of the colour's intensity: 100 as it is, 0 white.
  int screening = 100;
  // Millimetres; negative: the object's own line weight.
  double lineWeightMm = -1.0;
  // 0 solid, 1 to 30 the plot style patterns, kUseObjectLinetype.
  int lineType = kUseObjectLinetype;
  // Length of one repetition of a pattern, in drawing units (0: the
  // pattern's own length).
  double linePatternSize = 0.0;
  // The pen's pattern is stretched so that every curve holds a whole
  // number of repetitions, instead of being cut wherever the curve ends.
  bool adaptiveLinetype = false;
  // Codes of the table: fill 64 solid to 72, kUseObjectFillStyle the
  // object's; ends 0 butt, 1 square, 2 round, 3 diamond, kUseObjectEndStyle;
  // joins 0 mitre, 1 bevel, 2 round, 3 diamond, kUseObjectJoinStyle.
  static constexpr int kUseObjectFillStyle = 73;
  static constexpr int kUseObjectEndStyle = 4;
  static constexpr int kUseObjectJoinStyle = 5;
  int fillStyle = kUseObjectFillStyle;
  int endStyle = kUseObjectEndStyle;
  int joinStyle = kUseObjectJoinStyle;
};

// The colour a pen gives an object of colour `objectColor` (an RGB or a
// colour number): the pen's or the object's, greyed, screened toward white.
// Colour numbers stay numbers when the pen changes nothing.
OdCmEntityColor odgiPlotStyleColor(const OdGiPlotStylePen& pen, const OdCmEntityColor& objectColor);

// The dashes of plot style line type 1 to 30, one repetition `size` long
// (drawing units); false for 0, kUseObjectLinetype and unknown numbers.
bool odgiPlotStyleLinetype(int lineType, double size, OdGiLinetype& out);

// A table of pens, as the drawing context holds it.
class OdGiPlotStyleTable : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdGiPlotStyleTable)

public:
  // True: pens by colour number (penForColor); false: by name (penForName).
  virtual bool isColorDependent() const = 0;
  // The pen of colour number 1 to 255; false when the table has none.
  virtual bool penForColor(OdUInt16 colorIndex, OdGiPlotStylePen& pen) const = 0;
  // The pen of a style name (any case); false when the table has none.
  virtual bool penForName(const OdString& name, OdGiPlotStylePen& pen) const = 0;

protected:
  OdGiPlotStyleTable() = default;
};
typedef OdSmartPtr<OdGiPlotStyleTable> OdGiPlotStyleTablePtr;

class OdStreamBuf;

// Turns a plot style table file into pens. The module that reads the files
// sits above this floor: its provider attaches a reader to the module's
// class as a protocol extension (addX), where a drawing context finds it
// after loading the module by name.
class OdGiPlotStyleTableReader : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdGiPlotStyleTableReader)

public:
  // The pens of the CTB or STB table in the stream, read with the loaded
  // module `pServices`; null when the stream holds no readable table.
  virtual OdGiPlotStyleTablePtr readPens(OdRxModule* pServices, OdStreamBuf* pStream) const = 0;

protected:
  OdGiPlotStyleTableReader() = default;
};
typedef OdSmartPtr<OdGiPlotStyleTableReader> OdGiPlotStyleTableReaderPtr;

// The name the plot style reading module is loaded by.
extern const wchar_t kOdGiPlotStyleServicesModule[];

// The pens of the plot style table in the stream, read by the module
// "PlotStyleServices". Throws OdError: eNullPtr for a null stream,
// eLoadFailed when the module cannot be loaded, eNotApplicable when no
// reader is attached to it, eInvalidInput when the stream holds no
// readable table (and whatever the reader throws for damaged data).
OdGiPlotStyleTablePtr odgiReadPlotStyleTable(OdStreamBuf* pStream);
