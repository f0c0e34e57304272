// Plot styles: the styles that replace colour, screening, pens, linetype,
// lineweight and fill, end and join styles while a view is drawn, the tables
// that hold them (colour-dependent CTB or named STB), and the module that
// makes, reads and writes tables ("PlotStyleServices").
//
// A colour-dependent table (aciTableAvailable) addresses its styles by colour
// number: colour n uses plotStyle(n - 1). A named table is asked by name
// through lookupPlotStyle. A settings lineweight w >= 1 draws with
// customLineweight(w - 1).
#pragma once

#include <map>

#include "OdArray.h"
#include "OdCmEntityColor.h"
#include "OdPlatformTypes.h"
#include "OdRxModule.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdStreamBuf;

// The settings of one style, copied in and out whole.
struct OdPsPlotStyleSettings
{
  OdCmEntityColor color = OdCmEntityColor(255, 255, 255);
  // Bits the reader interprets: 2 and 4 (see readPlotStyleTable); others
  // are carried unchanged.
  OdInt16 colorPolicy = 0;
  bool adaptiveLinetype = false;
  OdInt16 screen = 100;
  OdInt16 physicalPenNumber = -1;
  OdInt16 virtualPenNumber = -1;
  OdInt16 linetype = 31;
  OdInt16 fillStyle = 73;
  OdInt16 endStyle = 4;
  OdInt16 joinStyle = 5;
  double linePatternSize = 0.0;
  // 1-based position in the table's custom lineweights; below 1: none.
  double lineweight = -1.0;
};

class OdPsPlotStyle : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdPsPlotStyle)

public:
  virtual OdString name() const = 0;
  virtual OdString description() const = 0;
  virtual void settings(OdPsPlotStyleSettings& settings) const = 0;
  virtual OdString localizedName() const = 0;
  virtual void setSettings(const OdPsPlotStyleSettings& settings) = 0;
  virtual void setDescription(const OdString& description) = 0;
  virtual void setName(const OdString& name) = 0;
  virtual void setLocalizedName(const OdString& localizedName) = 0;
};
typedef OdSmartPtr<OdPsPlotStyle> OdPsPlotStylePtr;
typedef OdArray<OdPsPlotStylePtr> OdPsPlotStyleArray;
typedef OdArray<double, OdArrayBytewiseAllocator<double>> OdPsLineweightArray;
typedef OdArray<OdString> OdPsNameArray;

// Style names compare without regard to case: "Normal" and "NORMAL" are one.
struct OdPsNameLess
{
  bool operator()(const OdString& a, const OdString& b) const { return a.iCompare(b) < 0; }
};
typedef std::map<OdString, OdPsPlotStylePtr, OdPsNameLess> OdPsPlotStyleNameIndex;

class OdPsPlotStyleTable : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdPsPlotStyleTable)

public:
  virtual bool applyFactor() const = 0;
  virtual OdString description() const = 0;
  virtual double scaleFactor() const = 0;
  virtual bool customLineweightDisplayUnits() const = 0;
  // OdError_InvalidIndex for a position at or past customLineweightCount.
  virtual double customLineweight(unsigned int position) const = 0;
  // The style indexed under that name (any case), or null.
  virtual OdPsPlotStylePtr lookupPlotStyle(const OdString& name) const = 0;
  // OdError_InvalidIndex for a position at or past plotStyleCount.
  virtual OdPsPlotStylePtr plotStyle(unsigned int position) const = 0;
  virtual unsigned int plotStyleCount() const = 0;
  virtual unsigned int customLineweightCount() const = 0;
  virtual bool aciTableAvailable() const = 0;
  // A new default style named `name` ("Style <count>" for an empty name),
  // added to the table.
  virtual OdPsPlotStylePtr createPlotStyle(const OdString& name) = 0;
  // Removes the style indexed under style's localized name (style then
  // points at it) and answers the style now before its place, or null.
  // OdError(eInvalidInput) when no style is indexed under that name.
  virtual OdPsPlotStylePtr removePlotStyle(OdPsPlotStylePtr& style) = 0;
  virtual void setDescription(const OdString& description) = 0;
  virtual void setScaleFactor(double scaleFactor) = 0;
  virtual void setApplyFactor(bool on) = 0;
  virtual void setCustomLineweightDisplayUnits(bool on) = 0;
  // Replaces one value; the count never changes. OdError_InvalidIndex for a
  // position at or past customLineweightCount.
  virtual void setCustomLineweight(unsigned int position, double value) = 0;
  virtual void setCustomLineweights(const OdPsLineweightArray& lineweights) = 0;
  virtual void setAciTableAvailable(bool on) = 0;
  virtual void setPlotStyles(const OdPsPlotStyleArray& styles) = 0;
  virtual void setNameIndex(const OdPsPlotStyleNameIndex& index) = 0;
  // Indexes the style under its localized name unless that name is taken,
  // and appends it to the presented list and the addition order.
  // OdError(eInvalidInput) for a null style.
  virtual void addPlotStyle(OdPsPlotStyle* pStyle) = 0;
  // Presents the styles in the order of `names`; when a name has no style
  // (or the list is empty) the order of addition is presented instead.
  virtual void orderPlotStyles(const OdPsNameArray& names) = 0;
  virtual OdPsPlotStyleNameIndex nameIndex() const = 0;
  virtual OdPsPlotStyleArray plotStyles() const = 0;

  // A new table with the same settings, lineweights, name index and
  // presented styles (shared); its addition order starts empty.
  virtual OdSmartPtr<OdPsPlotStyleTable> clone() const = 0;
};
typedef OdSmartPtr<OdPsPlotStyleTable> OdPsPlotStyleTablePtr;

class OdPsPlotStyleServices : public OdRxModule
{
  RX_DECLARE_BUILTIN_MEMBERS(OdPsPlotStyleServices)

public:
  // An empty table: no styles, the 27 standard custom lineweights, scale
  // factor 0, every switch off.
  virtual OdPsPlotStyleTablePtr newPlotStyleTable() = 0;
  // A table read from a CTB or STB stream, or null when the stream holds no
  // readable table.
  virtual OdPsPlotStyleTablePtr readPlotStyleTable(OdStreamBuf* pStream) = 0;
  // Writes the table as a CTB file (aciTableAvailable) or an STB file. The
  // stream must be writable, seekable and at its start; it ends at offset
  // 60, after the header numbers.
  virtual void writePlotStyleTable(OdStreamBuf* pStream, const OdPsPlotStyleTable* pTable) = 0;
};
typedef OdSmartPtr<OdPsPlotStyleServices> OdPsPlotStyleServicesPtr;

// The creator of the plot style services module, for the program's static
// module table under "PlotStyleServices".
OdRxModule* odPsCreatePlotStyleServicesModule(const OdString& moduleName);

// The started plot style services module of the process, or null.
OdPsPlotStyleServices* odPsCurrentPlotStyleServices();
