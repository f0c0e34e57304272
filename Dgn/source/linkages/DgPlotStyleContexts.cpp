// The display-style, plot-style and export drawing contexts: a display
// style's overrides of every element drawn, the plot style table and the
// overrides an element's plot style pushes while a drawing is plotted, and
// the records the kit asks for pens and plot style ids.
#include "elements/DgGiContextForDgDatabase.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "displaystyles/DgDisplayStyleRecord.h"
#include "elements/DgCmColor.h"
#include "elements/DgElement.h"
#include "geometry/DgColorTableElement.h"
#include "linestyles/DgTableRecordClasses.h"
#include "registry/DgRegistryClasses.h"
#include "OdError.h"
#include "OdGiPlotStyle.h"
#include "OdRxDynamicLinker.h"

// Resolves the colour, line style and line weight that elements are drawn and plotted with,
// through three contexts that each extend the one before: display style, plot style, export.
// Display style overrides are asked before plot overrides, and what neither settles goes on to
// OdGiContextForDgDatabase. The plot style context also turns a pen number or a plot style id into
// a pen record. Those look-ups are const but remember their last results in m_namedStyle and
// m_penStyle, and each kind reads what the other left, so their order matters. Overrides set
// through the setters stay in force until replaced or cleared.
RX_CONS_DEFINE_MEMBERS(OdGiContextForDgDatabaseToDisplayStyleSupport, OdGiContextForDgDatabase,
                       OdGiContextForDgDatabaseToDisplayStyleSupport)
RX_CONS_DEFINE_MEMBERS(OdGiContextForDgDatabaseToPlotStyleSupport, OdGiContextForDgDatabaseToDisplayStyleSupport,
                       OdGiContextForDgDatabaseToPlotStyleSupport)
RX_CONS_DEFINE_MEMBERS(OdGiContextForDgDatabaseToExport, OdGiContextForDgDatabaseToPlotStyleSupport,
                       OdGiContextForDgDatabaseToExport)

const wchar_t kOdDgPlotStyleServicesModule[] = L"DgPlotStyleServices";

namespace
{
constexpr double kMmPerInch = 25.4;
constexpr OdUInt32 kLastStandardStyle = 7;

// A DGN colour value as drawn without level or view: extended colours
// through the colour table (an index it lacks draws its low byte).
void colorFromValue(const OdDgDatabase* database, OdUInt32 value, OdCmEntityColor& out)
{
  // Only values above 255 go through the colour table. A value such as 0x0105 that the table lacks
  // is drawn as index 5, its low byte.
  if (value > 255)
  {
    if (OdDgColorTable::isCorrectIndex(database, value))
      out = OdDgColorTable::lookupTrueColor(database, value);
    else
      odDgEntityColorFromIndex(out, static_cast<OdInt32>(value & 0xFF));
    return;
  }
  odDgEntityColorFromIndex(out, static_cast<OdInt32>(value));
}

// Unpacks a packed colour: 0x00112233 gives red 0x33, green 0x22 and blue 0x11. The top byte is
// ignored.
OdCmEntityColor rgbColor(OdUInt32 rgb)
{
  // Plot styles keep red in the low byte.
  return OdCmEntityColor(static_cast<OdUInt8>(rgb & 0xFF), static_cast<OdUInt8>((rgb >> 8) & 0xFF),
                         static_cast<OdUInt8>((rgb >> 16) & 0xFF));
}

// The parts of a record a look-up passes on to the next one.
void copyStyleParts(const OdPsPlotStyleData& from, OdPsPlotStyleData& to, bool withStyles)
{
  to.color = from.color;
  // The flags go along whole, so the grayscale and own-colour marks stay in step with the colour
  // they describe.
  to.flags = from.flags;
  to.lineWeight = from.lineWeight;
  to.screening = from.screening;
  // Without styles the target keeps the fill, end and join styles it had. Its lineType is left
  // alone in both cases.
  if (withStyles)
  {
    to.fillStyle = from.fillStyle;
    to.endStyle = from.endStyle;
    to.joinStyle = from.joinStyle;
  }
}

// Turns a table's screening into whole percent from 0 to 100. The fraction is cut off, not
// rounded: 49.9 gives 49, -3 gives 0 and 250 gives 100.
OdUInt16 screeningOf(double value)
{
  // A value that is no finite number means full ink. The tolerance keeps a value a hair below 100
  // from being cut down to 99 by the cast.
  if (!std::isfinite(value) || std::fabs(value - 100.0) <= 1e-10)
    return 100;
  const double clamped = value < 0.0 ? 0.0 : (value > 100.0 ? 100.0 : value);
  return static_cast<OdUInt16>(clamped);
}

// A plot style id as the DGN element id behind the kit's stub.
OdDgElementId idOfStub(OdDbStub* stub)
{
  // The stub is only reinterpreted, so the pointer handed in must really be an OdDgElementStub.
  return OdDgElementId(reinterpret_cast<OdDgElementStub*>(stub));
}
} // namespace

// ---------------------------------------------------------------------------
// Display style data

bool OdDgDisplayStyleContextData::resolveColor(const OdDgDatabase* database, OdCmEntityColor& out) const
{
  // Without a colour override `out` is left untouched, so a caller can go on to its next source.
  if (!m_colorSet)
    return false;
  colorFromValue(database, static_cast<OdUInt32>(m_colorIndex), out);
  return true;
}

// Colour and material exclude each other: setting one drops the other, so the last one set wins.
// applyDisplayStyle relies on this and decides which of the two it sets.
void OdDgDisplayStyleContextData::setColor(OdInt32 colorIndex)
{
  m_colorIndex = colorIndex;
  m_colorSet = true;
  m_materialSet = false;
}

// Writes `style` only when an override is set and returns whether it did. The getters for weight,
// transparency and material below follow the same rule, so a caller's default survives a false
// answer.
bool OdDgDisplayStyleContextData::getLineStyle(OdUInt32& style) const
{
  if (m_lineStyleSet)
    style = m_lineStyle;
  return m_lineStyleSet;
}

void OdDgDisplayStyleContextData::setLineStyle(OdUInt32 style)
{
  m_lineStyle = style;
  m_lineStyleSet = true;
}

bool OdDgDisplayStyleContextData::getLineWeight(OdInt32& weight) const
{
  if (m_lineWeightSet)
    weight = m_lineWeight;
  return m_lineWeightSet;
}

void OdDgDisplayStyleContextData::setLineWeight(OdInt32 weight)
{
  m_lineWeight = weight;
  m_lineWeightSet = true;
}

bool OdDgDisplayStyleContextData::getTransparency(OdUInt32& transparency) const
{
  if (m_transparencySet)
    transparency = m_transparency;
  return m_transparencySet;
}

void OdDgDisplayStyleContextData::setTransparency(OdUInt32 transparency)
{
  m_transparency = transparency;
  m_transparencySet = true;
}

bool OdDgDisplayStyleContextData::getMaterial(OdDgElementId& material) const
{
  if (m_materialSet)
    material = m_material;
  return m_materialSet;
}

void OdDgDisplayStyleContextData::setMaterial(const OdDgElementId& material)
{
  m_material = material;
  m_materialSet = true;
  m_colorSet = false;
}

// Drops the set marks only. The old values stay in their fields but cannot be read through the
// getters, which look at the marks first.
void OdDgDisplayStyleContextData::clearAll()
{
  m_colorSet = m_lineStyleSet = m_lineWeightSet = m_transparencySet = m_materialSet = false;
}

// Turns a transparency from 0 (opaque) to 1 (clear) into an alpha in the low byte: 0.25 gives t =
// 0.75, 0.75 * 255 = 191.25, cut to 191, so the result is 0x020000BF. A negative transparency
// makes t larger than 1 and stays at alpha 255.
OdUInt32 OdDgDisplayStyleContextData::transparencyFromStyle(double transparency)
{
  const double t = 1.0 - transparency;
  OdUInt32 alpha = 255;
  if (!(t >= 0.0))
    // Also a value that is no number: drawn as clear as it gets.
    alpha = 0;
  else if (t <= 1.0)
    alpha = static_cast<OdUInt32>(t * 255.0) & 0xFF;
  return 0x02000000u | alpha;
}

// Replaces all overrides with those of the given style; nothing of the former style is kept. The
// clear comes first, so a null, erased or unopenable style leaves no overrides, and so does a
// record of another class, which throws.
void OdDgDisplayStyleContextData::applyDisplayStyle(const OdDgDatabase* database, const OdDgElementId& styleId)
{
  clearAll();
  if (styleId.isNull())
    return;
  OdDgElementPtr object = styleId.isErased() ? OdDgElementPtr() : styleId.openObject();
  if (object.isNull())
    return;
  const OdDgDisplayStyleTableRecord* style = dynamic_cast<const OdDgDisplayStyleTableRecord*>(object.get());
  if (!style)
    throw OdError(eNotThatKindOfClass);
  // The fill colour override is the colour every element draws with.
  if (style->isFillColorOverridden())
    setColor(style->getFillColor());
  if (style->isLineStyleOverridden())
    setLineStyle(static_cast<OdUInt32>(style->getLineStyle()));
  if (style->isLineWeightOverridden())
    setLineWeight(style->getLineWeight());
  if (style->isTransparencyOverridden())
    setTransparency(transparencyFromStyle(style->getTransparency()));
  // The material is taken only when the style has no fill colour override, because setMaterial
  // would drop the colour just set. It also needs a database to turn the stored number into an
  // element id.
  if (database && style->isMaterialOverridden() && !style->isFillColorOverridden())
    setMaterial(database->getElementId(style->getMaterial()));
}

// ---------------------------------------------------------------------------
// Display style context

bool OdGiContextForDgDatabaseToDisplayStyleSupport::resolveColor(OdUInt32 colorIndex, OdCmEntityColor& out,
                                                                 const OdDgElement* level,
                                                                 const OdGiAuxDataForDgDatabase* auxData,
                                                                 bool levelSymbology,
                                                                 const OdDgDatabase* database) const
{
  // The override's index is looked up in the context's own database; the `database` argument
  // serves only the base class resolution.
  if (m_displayStyle.resolveColor(getDatabase(), out))
    return true;
  return OdGiContextForDgDatabase::resolveColor(colorIndex, out, level, auxData, levelSymbology, database);
}

bool OdGiContextForDgDatabaseToDisplayStyleSupport::resolveLineStyle(OdInt32 style, OdInt32& entryId,
                                                                     const OdDgElement* level,
                                                                     const OdGiAuxDataForDgDatabase* auxData,
                                                                     bool levelSymbology) const
{
  // A display style's line style is drawn as it is, custom styles too.
  OdUInt32 fromStyle = 0;
  if (m_displayStyle.getLineStyle(fromStyle))
  {
    entryId = static_cast<OdInt32>(fromStyle);
    return true;
  }
  return OdGiContextForDgDatabase::resolveLineStyle(style, entryId, level, auxData, levelSymbology);
}

// A display style's weight is returned as stored, without the base class seeing the element's
// weight, its level or the weight display switch.
bool OdGiContextForDgDatabaseToDisplayStyleSupport::resolveLineWeight(OdInt32 weight, OdInt32& out,
                                                                      const OdDgElement* level,
                                                                      const OdGiAuxDataForDgDatabase* auxData,
                                                                      bool weightDisplay, bool levelSymbology) const
{
  // Also while the view hides weights.
  if (m_displayStyle.getLineWeight(out))
    return true;
  return OdGiContextForDgDatabase::resolveLineWeight(weight, out, level, auxData, weightDisplay, levelSymbology);
}

// Must be called before elements are drawn with a new style, since the resolve methods read the
// overrides gathered here and never open the style themselves.
void OdGiContextForDgDatabaseToDisplayStyleSupport::applyDisplayStyle(const OdDgElementId& styleId)
{
  m_displayStyle.applyDisplayStyle(getDatabase(), styleId);
}

bool OdGiContextForDgDatabaseToDisplayStyleSupport::getDisplayStyleTransparency(OdUInt32& transparency) const
{
  return m_displayStyle.getTransparency(transparency);
}

bool OdGiContextForDgDatabaseToDisplayStyleSupport::getDisplayStyleMaterial(OdDgElementId& material) const
{
  return m_displayStyle.getMaterial(material);
}

// ---------------------------------------------------------------------------
// Plot style context

OdGiContextForDgDatabaseToPlotStyleSupport::OdGiContextForDgDatabaseToPlotStyleSupport()
{
  // Both records need defaults from the start: a pen look-up copies m_namedStyle and a null plot
  // style id reads m_penStyle, even when no earlier look-up has filled them.
  m_namedStyle = OdPsPlotStyleData::kDefault();
  m_penStyle = OdPsPlotStyleData::kDefault();
}

OdGiContextForDgDatabaseToPlotStyleSupport::~OdGiContextForDgDatabaseToPlotStyleSupport()
{
  m_table = nullptr;
  m_lineStyleNames.clear();
}

// Gives null when the traits' context is not one that supports plot styles, so the result must be
// tested before use.
OdGiContextForDgDatabaseToPlotStyleSupport*
OdGiContextForDgDatabaseToPlotStyleSupport::fromDrawContext(const OdGiSubEntityTraits* traits)
{
  return dynamic_cast<OdGiContextForDgDatabaseToPlotStyleSupport*>(OdGiContextForDgDatabase::fromDrawContext(traits));
}

OdGiContextForDgDatabaseToExport* OdGiContextForDgDatabaseToExport::fromDrawContext(const OdGiSubEntityTraits* traits)
{
  return dynamic_cast<OdGiContextForDgDatabaseToExport*>(OdGiContextForDgDatabase::fromDrawContext(traits));
}

// Answers 0 when no table is loaded or the drawing is not being plotted, 3 for a table with pen
// entries and 2 for one without. plotStylePen chooses between the look-up by colour index and the
// one by plot style id from this number.
int OdGiContextForDgDatabaseToPlotStyleSupport::plotStyleType() const
{
  if (m_table.isNull() || !isPlotGeneration())
    return 0;
  return m_table->hasPenEntries() ? 3 : 2;
}

// Lays the table entry of a pen over the last plot style looked up by id. What the entry leaves
// open, such as fill, end and join styles, therefore comes from m_namedStyle, and the outcome is
// noted in m_penStyle for a later null id.
void OdGiContextForDgDatabaseToPlotStyleSupport::plotStyle(int penNumber, OdPsPlotStyleData& data) const
{
  copyStyleParts(m_namedStyle, data, true);
  // A plot style that prints grey wins over the pen table: the entry is not read, and m_penStyle
  // keeps what the previous pen left there.
  if (m_table.isNull() || data.hasFlag(OdPsPlotStyleData::kGrayscale))
    return;
  OdDgPsTableEntry entry;
  // A pen the table lacks, a disabled one and a pass-through one are treated alike.
  if (!m_table->penEntry(penNumber, entry) || !entry.enabled || entry.passThrough)
  {
    // The pen prints the object as it is.
    data.color = OdCmEntityColor(OdUInt8(255), OdUInt8(255), OdUInt8(255));
    data.setFlag(OdPsPlotStyleData::kOwnColor, false);
    // m_penStyle is reset in full so that a later null id does not inherit the previous pen's
    // colour, weight or screening. `data` itself keeps the weight and screening of the named
    // style.
    m_penStyle.color = data.color;
    m_penStyle.setFlag(OdPsPlotStyleData::kGrayscale, false);
    m_penStyle.setFlag(OdPsPlotStyleData::kOwnColor, false);
    m_penStyle.lineWeight = OdPsPlotStyleData::kObjectLineWeight;
    m_penStyle.screening = 100;
    return;
  }
  if (entry.hasColor)
  {
    OdUInt32 rgb = entry.rgb & 0x00FFFFFFu;
    // Pure white would read as "the object's own colour".
    if (rgb == 0x00FFFFFFu)
      rgb = 0x00FEFEFEu;
    data.color = rgbColor(rgb);
    data.updateOwnColorFlag();
  }
  else
  {
    data.color = OdCmEntityColor(OdUInt8(255), OdUInt8(255), OdUInt8(255));
    data.setFlag(OdPsPlotStyleData::kOwnColor, false);
  }
  // The colour stays in `data`, but with the own-colour mark off plotStylePen does not hand it on
  // and asks for grey instead.
  if (entry.keep)
  {
    data.setFlag(OdPsPlotStyleData::kGrayscale, true);
    data.setFlag(OdPsPlotStyleData::kOwnColor, false);
  }
  data.screening = screeningOf(entry.screening);
  // A weight of zero or no finite number leaves the one copied from the named style. Unit 1 is
  // inches, so 0.02 becomes 0.02 * 25.4 = 0.508 mm; another unit is taken as millimetres already.
  if (entry.lineWeight != 0.0 && std::isfinite(entry.lineWeight))
    data.lineWeight = entry.lineWeightUnit == 1 ? entry.lineWeight * kMmPerInch : entry.lineWeight;
  // The fill, end and join styles are left out because they came from the named style, not from
  // the pen.
  copyStyleParts(data, m_penStyle, false);
}

// Builds the kit's pen from the look-up that fits the table. `pen` is written only when the answer
// is true; on false the caller's value is untouched.
bool OdGiContextForDgDatabaseToPlotStyleSupport::plotStylePen(const OdGiSubEntityTraitsData& traits,
                                                              OdGiPlotStylePen& pen) const
{
  const int type = plotStyleType();
  if (type == 0)
    return false;
  OdPsPlotStyleData data;
  if (type == 3)
  {
    // Pens are numbered by colour index, so an element with a true colour has no pen and gets no
    // answer from a pen table.
    const OdCmEntityColor& color = traits.trueColor;
    if (!color.isByDgnIndex() && !color.isByACI())
      return false;
    plotStyle(int(color.colorIndex()), data);
  }
  else
    plotStyle(traits.plotStyleName, data);
  pen = OdGiPlotStylePen();
  if (data.hasFlag(OdPsPlotStyleData::kOwnColor))
  {
    pen.useObjectColor = false;
    pen.color = data.color;
  }
  pen.grayscale = data.hasFlag(OdPsPlotStyleData::kGrayscale);
  pen.screening = data.screening;
  // A negative weight, or one that is no finite number, is not a width in millimetres; the pen
  // then keeps the weight a fresh OdGiPlotStylePen has.
  if (data.lineWeight >= 0.0 && std::isfinite(data.lineWeight))
    pen.lineWeightMm = data.lineWeight;
  pen.lineType = data.lineType;
  pen.fillStyle = data.fillStyle;
  pen.endStyle = data.endStyle;
  pen.joinStyle = data.joinStyle;
  return true;
}

void OdGiContextForDgDatabaseToPlotStyleSupport::plotStyle(OdDbStub* plotStyleId, OdPsPlotStyleData& data) const
{
  plotStyleById(idOfStub(plotStyleId), data);
}

// Fills `data` from a plot style element and records the result in m_namedStyle, the base of the
// next pen look-up. So for an element that has both, the id has to be looked up before the pen.
void OdGiContextForDgDatabaseToPlotStyleSupport::plotStyleById(const OdDgElementId& plotStyleId,
                                                              OdPsPlotStyleData& data) const
{
  // A null id means no style of its own: defaults, with the colour, weight and screening of the
  // last pen looked up.
  if (plotStyleId.isNull())
  {
    data = OdPsPlotStyleData::kDefault();
    data.color = m_penStyle.color;
    data.lineWeight = m_penStyle.lineWeight;
    data.screening = m_penStyle.screening;
    data.updateOwnColorFlag();
  }
  else
  {
    // An erased style, or one that does not open, is no error and ends in the plain defaults
    // below. Only an object of another class throws.
    OdDgElementPtr object = plotStyleId.isErased() ? OdDgElementPtr() : plotStyleId.openObject();
    const OdDgInternalPlotStyle* style = dynamic_cast<const OdDgInternalPlotStyle*>(object.get());
    if (!object.isNull() && !style)
      throw OdError(eNotThatKindOfClass);
    if (style)
    {
      const OdDgPlotStyleData& ps = style->getPlotStyleData();
      // A colour override that is neither an index nor an RGB value is taken as the wish to print
      // in grey.
      const bool gray = ps.hasColorOverride() && ps.getColor().kind == OdDgPlotStyleData::kColorOther;
      data.setFlag(OdPsPlotStyleData::kGrayscale, gray);
      data.updateOwnColorFlag();
      // A printed width wins over the weight; then a weight given as a
      // width: kind 2 inches, kind 1 millimetres; a weight number leaves
      // the record's weight.
      if (style->getUseLineWidth())
      {
        const OdDgPsWeightWidth w = style->getLineWidth();
        data.lineWeight = w.unit == 1 ? w.width * kMmPerInch : w.width;
      }
      else if (ps.hasOverride8())
      {
        const OdDgPlotStyleWeight& w = ps.getOverride8Value();
        if (w.kind == 2)
          data.lineWeight = w.width * kMmPerInch;
        else if (w.kind == 1)
          data.lineWeight = w.width;
      }
      else
        data.lineWeight = OdPsPlotStyleData::kObjectLineWeight;
      // Parts the style does not override get the same values as the branch without a style: 100,
      // 73, 4 and 5. A change to one of the two lists has to be made in the other.
      data.screening = ps.hasScreeningOverride() ? ps.getScreening() : 100;
      data.fillStyle = static_cast<OdUInt16>(ps.hasFillStyleOverride() ? ps.getFillStyle() : 73);
      data.endStyle = static_cast<OdUInt16>(ps.hasEndStyleOverride() ? ps.getEndStyle() : 4);
      data.joinStyle = static_cast<OdUInt16>(ps.hasJoinStyleOverride() ? ps.getJoinStyle() : 5);
    }
    else
    {
      data.setFlag(OdPsPlotStyleData::kGrayscale, false);
      data.updateOwnColorFlag();
      data.lineWeight = OdPsPlotStyleData::kObjectLineWeight;
      data.screening = 100;
      data.fillStyle = 73;
      data.endStyle = 4;
      data.joinStyle = 5;
    }
  }
  copyStyleParts(data, m_namedStyle, true);
}

// Loads a plot style table through the services module and makes it the current one. A missing
// module or an empty name returns false and keeps the table already held, whereas a load that
// yields null replaces it, so plotting goes on without a table.
bool OdGiContextForDgDatabaseToPlotStyleSupport::loadPlotStyleTable(const OdString& fileName)
{
  OdRxModulePtr module = odrxDynamicLinker()->loadModule(OdString(kOdDgPlotStyleServicesModule), true);
  if (module.isNull())
    return false;
  OdDgPsPlotStyleTableLoader* services = dynamic_cast<OdDgPsPlotStyleTableLoader*>(module.get());
  if (!module->isKindOf(OdDgPsPlotStyleServices::desc()) || !services)
    throw OdError(eNotThatKindOfClass);
  if (fileName.isEmpty())
    return false;
  OdDgPsPlotStyleTablePtr table = services->loadPlotStyleTable(fileName);
  if (table.get() != m_table.get())
    m_table = table;
  return !m_table.isNull();
}

// The display style is asked first, then the plot style's colour override, then the base class. An
// RGB override is final, while an index override still passes through the base resolution as if
// the element carried it.
bool OdGiContextForDgDatabaseToPlotStyleSupport::resolveColor(OdUInt32 colorIndex, OdCmEntityColor& out,
                                                              const OdDgElement* level,
                                                              const OdGiAuxDataForDgDatabase* auxData,
                                                              bool levelSymbology,
                                                              const OdDgDatabase* database) const
{
  if (displayStyleData().resolveColor(getDatabase(), out))
    return true;
  if (m_colorOverrideSet)
  {
    // Turned off for every kind of override, so that the base class does not put the level's
    // colour in place of it. With a kind other than 0 or 1 the element's own index goes on.
    levelSymbology = false;
    if (m_colorOverride.kind == 0)
      colorIndex = static_cast<OdUInt32>(m_colorOverride.index);
    else if (m_colorOverride.kind == 1)
    {
      out = rgbColor(m_colorOverride.rgb);
      return true;
    }
  }
  return OdGiContextForDgDatabase::resolveColor(colorIndex, out, level, auxData, levelSymbology, database);
}

bool OdGiContextForDgDatabaseToPlotStyleSupport::resolveLineWeightForPlot(
    OdInt32 weight, OdInt32& out, const OdDgElement* level, const OdGiAuxDataForDgDatabase* auxData,
    bool weightDisplay, bool levelSymbology, bool withDisplayStyle) const
{
  // Only a weight of kind 0 carries a weight number. For a width the element's own weight goes on,
  // with level symbology off.
  if (m_lineWeightOverrideSet)
  {
    levelSymbology = false;
    if (m_lineWeightOverride.kind == 0)
      weight = m_lineWeightOverride.index;
  }
  OdInt32 fromStyle = 0;
  // Coming after the plot override, the display style's weight replaces it. The export context
  // passes false here and so never draws with a display style's weight.
  if (withDisplayStyle && displayStyleData().getLineWeight(fromStyle))
  {
    weight = odDgLineWeightFromWeight(fromStyle);
    levelSymbology = false;
  }
  OdInt32 resolved = 0;
  // When the base class gives no weight, `out` is not written, as `resolved` is a local.
  if (!OdGiContextForDgDatabase::resolveLineWeight(weight, resolved, level, auxData, weightDisplay, levelSymbology))
    return false;
  // This context answers drawing line weights.
  out = odDgLineWeightFromWeight(resolved);
  return true;
}

bool OdGiContextForDgDatabaseToPlotStyleSupport::resolveLineWeight(OdInt32 weight, OdInt32& out,
                                                                   const OdDgElement* level,
                                                                   const OdGiAuxDataForDgDatabase* auxData,
                                                                   bool weightDisplay, bool levelSymbology) const
{
  return resolveLineWeightForPlot(weight, out, level, auxData, weightDisplay, levelSymbology, true);
}

bool OdGiContextForDgDatabaseToExport::resolveLineWeight(OdInt32 weight, OdInt32& out, const OdDgElement* level,
                                                         const OdGiAuxDataForDgDatabase* auxData,
                                                         bool weightDisplay, bool levelSymbology) const
{
  return resolveLineWeightForPlot(weight, out, level, auxData, weightDisplay, levelSymbology, false);
}

bool OdGiContextForDgDatabaseToPlotStyleSupport::resolveLineStyle(OdInt32 style, OdInt32& entryId,
                                                                  const OdDgElement* level,
                                                                  const OdGiAuxDataForDgDatabase* auxData,
                                                                  bool levelSymbology) const
{
  // The display style is applied second and so wins over the plot override. Either one switches
  // level symbology off, since the level must not replace a style chosen here.
  if (m_lineStyleOverrideSet)
  {
    style = m_lineStyleOverrideIndex;
    levelSymbology = false;
  }
  OdUInt32 fromStyle = 0;
  if (displayStyleData().getLineStyle(fromStyle))
  {
    style = static_cast<OdInt32>(fromStyle);
    levelSymbology = false;
  }
  // The view's suppression of custom styles still applies.
  return OdGiContextForDgDatabase::resolveLineStyle(style, entryId, level, auxData, levelSymbology);
}

void OdGiContextForDgDatabaseToPlotStyleSupport::setColorOverride(const OdDgPsColorOverride& color)
{
  m_colorOverride = color;
  m_colorOverrideSet = true;
}

void OdGiContextForDgDatabaseToPlotStyleSupport::setLineWeightOverride(const OdDgPsLineWeightOverride& weight)
{
  m_lineWeightOverrideSet = true;
  m_lineWeightOverride = weight;
}

// Turns the name of a line style into its entry number, by cache, then as a digit from 0 to 7,
// then by table record, then by resource style. When the name cannot be resolved the method
// returns early and an override set before stays in force.
void OdGiContextForDgDatabaseToPlotStyleSupport::setLineStyleOverride(const OdDgPsLineStyleOverride& style)
{
  OdDgDatabase* db = getDatabase();
  if (!db || style.name.isEmpty())
    return;
  const auto take = [&](OdInt32 number, double scale) {
    m_lineStyleOverrideIndex = number;
    m_lineStyleOverrideSet = true;
    m_lineStyleOverride = style;
    // Standard styles 0 to 7 are never scaled. A negative number becomes a large unsigned one in
    // this comparison and so keeps its scale.
    m_lineStyleOverride.scale = static_cast<OdUInt32>(number) <= kLastStandardStyle ? 1.0 : scale;
  };
  // Names are cached because this can run for every element drawn. Names that were not found are
  // not stored and are looked up again each time.
  const auto cached = m_lineStyleNames.find(style.name);
  if (cached != m_lineStyleNames.end())
  {
    take(cached->second, style.scale);
    return;
  }
  OdSmartPtr<OdDgLineStyleTable> table = db->getLineStyleTable(kDgOpenForRead);
  if (table.isNull())
    return;
  OdInt32 number = 0;
  if (OdDgPlotStyleLineStyle::parseLineStyleNumber(style.name, number))
  {
    m_lineStyleNames[style.name] = number;
    take(number, 1.0);
    return;
  }
  OdDgLineStyleTableRecordPtr record;
  const OdDgElementId id = table->getAt(style.name);
  if (!id.isNull() && !id.isErased())
  {
    OdDgElementPtr object = id.openObject();
    record = OdDgLineStyleTableRecord::cast(object.get());
    if (record.isNull() && !object.isNull())
      throw OdError(eNotThatKindOfClass);
  }
  if (record.isNull())
    // The name as the table knows its resource styles.
    record = table->getRscLineStyle(style.name);
  if (record.isNull())
    return;
  number = static_cast<OdInt32>(record->getEntryId());
  m_lineStyleNames[style.name] = number;
  take(number, style.scale);
}

// Puts back an override whose number is already known, without a look-up. The override counts as
// set afterwards whatever was passed, so it is only for a state in which one was set.
void OdGiContextForDgDatabaseToPlotStyleSupport::restoreLineStyleOverride(const OdDgPsLineStyleOverride& style,
                                                                          OdInt32 entryId)
{
  m_lineStyleOverride = style;
  m_lineStyleOverrideIndex = entryId;
  m_lineStyleOverrideSet = true;
}

void OdGiContextForDgDatabaseToPlotStyleSupport::setLineStyleOverrideById(OdInt32 entryId)
{
  OdDgDatabase* db = getDatabase();
  if (!db || entryId < 0)
    return;
  OdSmartPtr<OdDgLineStyleTable> table = db->getLineStyleTable(kDgOpenForRead);
  if (table.isNull())
    return;
  // The record's number is compared below before anything is stored; a negative, unknown or erased
  // entry leaves the present override as it was.
  const OdDgElementId id = table->getAt(static_cast<OdUInt32>(entryId));
  if (id.isNull())
    return;
  OdDgElementPtr object = id.isErased() ? OdDgElementPtr() : id.openObject();
  const OdDgLineStyleTableRecord* record = dynamic_cast<const OdDgLineStyleTableRecord*>(object.get());
  // Unknown numbers come back as the solid style.
  if (!record || static_cast<OdInt32>(record->getEntryId()) != entryId)
    return;
  m_lineStyleOverrideSet = true;
  m_lineStyleOverrideIndex = entryId;
  // The empty name marks an override given by number; activePlotStyleData tests it to choose
  // between number and name.
  m_lineStyleOverride.name = OdString();
}

void OdGiContextForDgDatabaseToPlotStyleSupport::setFillStyleOverride(OdInt32 fillStyle)
{
  m_fillStyleOverride = fillStyle;
  m_fillStyleOverrideSet = true;
}

void OdGiContextForDgDatabaseToPlotStyleSupport::setScreeningOverride(OdUInt8 screening)
{
  m_screeningOverride = screening;
  m_screeningOverrideSet = true;
}

// Gathers the overrides in force into one record, or gives null when there are none. The pointer
// leads to m_active, which each call resets and refills, so a caller that needs the values longer
// must copy them.
const OdDgPlotStyleData* OdGiContextForDgDatabaseToPlotStyleSupport::activePlotStyleData() const
{
  m_active.reset();
  if (m_colorOverrideSet)
  {
    OdDgPlotStyleColor c;
    c.kind = m_colorOverride.kind;
    c.index = m_colorOverride.index;
    c.rgb = m_colorOverride.rgb;
    m_active.setColor(c);
  }
  if (m_lineWeightOverrideSet)
  {
    OdDgPlotStyleWeight w;
    w.kind = m_lineWeightOverride.kind;
    w.weight = m_lineWeightOverride.index;
    w.width = m_lineWeightOverride.value;
    m_active.setOverride8Value(w);
  }
  if (m_lineStyleOverrideSet)
  {
    if (m_lineStyleOverride.name.isEmpty())
      m_active.setOverride9(m_lineStyleOverrideIndex);
    else
    {
      OdDgPlotStyleLineStyle s;
      s.name = m_lineStyleOverride.name;
      s.scale = m_lineStyleOverride.scale;
      s.flag = m_lineStyleOverride.value != 0;
      m_active.setOverride9Value(s);
    }
  }
  if (m_fillStyleOverrideSet)
    m_active.setFillStyle(m_fillStyleOverride);
  if (m_screeningOverrideSet)
    m_active.setScreening(m_screeningOverride);
  return m_active.isEmpty() ? nullptr : &m_active;
}
