/*
 * Converts the print settings to an XML item tree and back, and holds the rules by which setters
 * accept a value. Reading works by taking: a reader removes the items it knows from its list, and
 * what is left over is stored and appended again on writing. A setting in its "not set" state is
 * written as no item, so the defaults used by the readers and the conditions in the writers have
 * to agree. Setters raise the modified flag, readDocument lowers it, and the writers leave the
 * object unchanged.
 */
#include "printstyles/DgPrintStyleTableRecordImpl.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "printstyles/DgPrintStyleXml.h"
#include "OdGeTol.h"

namespace
{
typedef OdDgPrintStyleTableRecordImpl Impl;
typedef OdDgPrintStyleTableRecord R;

// An absolute tolerance for stored numbers: 5 and 5.00000000001 are 1e-11 apart and count as
// equal, while 5 and 5.000000001, 1e-9 apart, count as different.
constexpr double kEqual = 1e-10;
// The value an origin coordinate reads as when its item is absent.
constexpr double kNoOrigin = 1e50;

// A comparison with NaN is false, so NaN would pass as "no change". The setters that use this
// reject values that are not finite beforehand.
bool differs(double a, double b)
{
  return std::fabs(a - b) > kEqual;
}

bool isFinite(const OdGePoint2d& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

double distance(const OdGePoint2d& a, const OdGePoint2d& b)
{
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

OdString text(const wchar_t* t)
{
  return OdString(t);
}

// The 22 print switches in the order the Cad section writes them.
const struct
{
  const wchar_t* key;
  // A pointer to member lets readCadSection and writeCadSection walk the same table, so a switch
  // added here is both read and written.
  OdInt32 Impl::*field;
} kPrintSwitches[] = {
  {L"ApplyColorModeToRaster", &Impl::applyColorModeToRaster},
  {L"PrintBorder", &Impl::printBorder},
  {L"PrintBrokenAssociationSymbology", &Impl::printBrokenAssociationSymbology},
  {L"PrintClipFront", &Impl::printClipFront},
  {L"PrintClipBack", &Impl::printClipBack},
  {L"PrintClipVolume", &Impl::printClipVolume},
  {L"PrintConstructions", &Impl::printConstructions},
  {L"PrintCustomLineStyles", &Impl::printCustomLineStyles},
  {L"PrintDimensions", &Impl::printDimensions},
  {L"PrintEnterDataFields", &Impl::printEnterDataFields},
  {L"PrintFenceBoundary", &Impl::printFenceBoundary},
  {L"PrintFastCells", &Impl::printFastCells},
  {L"PrintFill", &Impl::printFill},
  {L"PrintLevelSymbology", &Impl::printLevelSymbology},
  {L"PrintLineWeights", &Impl::printLineWeights},
  {L"PrintPatterns", &Impl::printPatterns},
  {L"PrintPoints", &Impl::printPoints},
  {L"PrintTags", &Impl::printTags},
  {L"PrintText", &Impl::printText},
  {L"PrintTextNodes", &Impl::printTextNodes},
  {L"PrintTransparency", &Impl::printTransparency},
  {L"UseViewBackgroundColorForRender", &Impl::useViewBackgroundColorForRender},
};

void appendText(OdDgProcessedXmlItemList& list, const wchar_t* key, const OdString& value)
{
  list.appendComplexItem(text(key), value);
}

void appendTextUnlessEmpty(OdDgProcessedXmlItemList& list, const wchar_t* key, const OdString& value)
{
  if (!value.isEmpty())
    appendText(list, key, value);
}

// State 2 is expressed by leaving the item out; any other number is written with its text.
void appendTriState(OdDgProcessedXmlItemList& list, const wchar_t* key, OdInt32 value)
{
  if (value != 2)
    appendText(list, key, odDgPrintStyleTriStateText(value));
}

void appendNumber(OdDgProcessedXmlItemList& list, const wchar_t* key, double value)
{
  appendText(list, key, odDgPrintStyleNumberText(value));
}

void appendList(OdDgProcessedXmlItemList& list, const OdDgProcessedXmlItemList& child)
{
  list.insertAt(OdDgProcessedXmlItem::constructComplex(child), -1);
}

// An enumeration is written while it is set, with its text (empty for a
// number the enumeration does not define).
template <class Enum>
void appendEnum(OdDgProcessedXmlItemList& list, const wchar_t* key, Enum value, OdString (*toText)(Enum))
{
  if (value != 0)
    appendText(list, key, toText(value));
}

// The origin items: "AutoCenter" "1" gives mode 1; otherwise a coordinate
// below 1e50 gives mode 2 (the other one then 0); otherwise mode 0 and the
// point keeps its value.
void readOrigin(OdDgProcessedXmlItemList& list, R::OriginMode& mode, OdGePoint2d& origin)
{
  // All three items are taken before the mode is decided. An item passed over here would count as
  // unknown, be kept with the section and be written back beside the new origin.
  const bool autoCenter = odDgPrintStyleReadFlag(list, text(L"AutoCenter"));
  const double x = odDgPrintStyleReadNumber(list, text(L"OriginX"), text(L"1e50"));
  const double y = odDgPrintStyleReadNumber(list, text(L"OriginY"), text(L"1e50"));
  if (autoCenter)
    mode = R::kAutoCenter;
  else if (x < kNoOrigin || y < kNoOrigin)
  {
    mode = R::kOrigin;
    // A lone coordinate is enough: OriginX of 12.5 without OriginY gives the point (12.5, 0) in
    // mode kOrigin.
    origin.set(x < kNoOrigin ? x : 0.0, y < kNoOrigin ? y : 0.0);
  }
  else
    mode = R::kOriginNotSet;
}

// The mode decides what is written: with kAutoCenter the point is left out, and with kOrigin both
// coordinates are written, zeros included. Any other mode writes nothing.
void writeOrigin(OdDgProcessedXmlItemList& list, R::OriginMode mode, const OdGePoint2d& origin)
{
  if (mode == R::kAutoCenter)
    appendText(list, L"AutoCenter", text(L"1"));
  else if (mode == R::kOrigin)
  {
    appendNumber(list, L"OriginX", origin.x);
    appendNumber(list, L"OriginY", origin.y);
  }
}

// Both mirror items together: neither present is mode 0.
R::MirrorMode readMirror(OdDgProcessedXmlItemList& list)
{
  // Presence has to be tested before the flags are read, because reading takes the items out of
  // the list. This test is what separates "not set" from kNoMirror, where items are present but
  // neither flag is on.
  if (!list.hasItem(text(L"MirrorAboutX")) && !list.hasItem(text(L"MirrorAboutY")))
    return R::kMirrorNotSet;
  const bool x = odDgPrintStyleReadFlag(list, text(L"MirrorAboutX"));
  const bool y = odDgPrintStyleReadFlag(list, text(L"MirrorAboutY"));
  if (x && y)
    return R::kMirrorAboutBoth;
  return x ? R::kMirrorAboutX : y ? R::kMirrorAboutY : R::kNoMirror;
}

void writeMirror(OdDgProcessedXmlItemList& list, R::MirrorMode mode)
{
  // Drops kMirrorNotSet as well as numbers the enumeration does not define.
  if (mode < R::kNoMirror || mode > R::kMirrorAboutBoth)
    return;
  const bool x = mode == R::kMirrorAboutX || mode == R::kMirrorAboutBoth;
  const bool y = mode == R::kMirrorAboutY || mode == R::kMirrorAboutBoth;
  // Both items go out together, even when both are "0". kNoMirror becomes "0" and "0", which
  // readMirror can tell from no items at all; kMirrorAboutX becomes "1" and "0".
  appendText(list, L"MirrorAboutX", text(x ? L"1" : L"0"));
  appendText(list, L"MirrorAboutY", text(y ? L"1" : L"0"));
}

// A size number counts as given when it differs from the absent value.
bool isGiven(double value)
{
  // The default text that readers pass for a missing size item has to parse to this same constant,
  // or a missing item would count as given and select a mode.
  return differs(value, kDgPrintStyleNoValue);
}

// "%d" to a 32-bit integer: text that starts with no number gives 0, and a
// number past the range is held at its end.
OdInt32 readInteger(const OdString& value)
{
  if (value.isEmpty())
    return 0;
  // The wider type leaves room to see the overflow: "3000000000" is read whole and then held at
  // 2147483647. Text after the digits is ignored, so "12abc" gives 12.
  const long long n = std::wcstoll(value.c_str(), nullptr, 10);
  if (n > INT_MAX)
    return INT_MAX;
  if (n < INT_MIN)
    return INT_MIN;
  return static_cast<OdInt32>(n);
}

// The axis item is taken out of the point. A missing axis yields a default coordinate, and a
// missing unit inside a present axis is read from the text "0".
OdDgPrintStyleFenceCoordinate readCoordinate(OdDgProcessedXmlItemList& point, const wchar_t* key)
{
  OdDgPrintStyleFenceCoordinate c;
  OdDgProcessedXmlItem item;
  if (!point.setValueByName(text(key), item, true))
    return c;
  OdDgProcessedXmlItemList units = item.getChildren();
  c.masterUnits = odDgPrintStyleReadNumber(units, text(L"MU"), text(L"0"));
  c.subUnits = odDgPrintStyleReadNumber(units, text(L"SU"), text(L"0"));
  c.positionalUnits = odDgPrintStyleReadNumber(units, text(L"PU"), text(L"0"));
  return c;
}

// All three units are written, zeros included, as children of one item named after the axis.
void writeCoordinate(OdDgProcessedXmlItemList& point, const wchar_t* key, const OdDgPrintStyleFenceCoordinate& c)
{
  OdDgProcessedXmlItemList units = OdDgProcessedXmlItemList::constructNamed(text(key));
  appendNumber(units, L"MU", c.masterUnits);
  appendNumber(units, L"SU", c.subUnits);
  appendNumber(units, L"PU", c.positionalUnits);
  appendList(point, units);
}

// Readers and writers address these by index: 0 Global, 1 Cad, 2 Pdf, 3 Raster, so the order is
// fixed. The same text is the key of the kept items. readDocument compares against literals of its
// own, so a changed name has to be changed there too.
const wchar_t* const kSectionNames[] = {L"Global", L"Cad", L"Pdf", L"Raster"};
} // namespace

OdDgPrintStyleTableRecordImpl::OdDgPrintStyleTableRecordImpl() = default;

// ---- setter rules

void OdDgPrintStyleTableRecordImpl::setText(OdString& field, const OdString& value)
{
  // An equal text leaves the flag alone, so setting a style to what it already holds does not
  // cause the document to be built again.
  if (field == value)
    return;
  field = value;
  modified = true;
}

void OdDgPrintStyleTableRecordImpl::setDouble(double& field, double value)
{
  // NaN and infinities are ignored without an error; the field and the flag stay as they were.
  if (!std::isfinite(value))
    return;
  if (differs(field, value))
    modified = true;
  // Stored even when the difference is within the tolerance, so the getter returns exactly what
  // was set, although such a step does not raise the flag.
  field = value;
}

void OdDgPrintStyleTableRecordImpl::setViewNumber(OdInt32 number)
{
  // The unsigned cast checks both ends at once: 7 is kept, 8 becomes -1, and -3 turns into a huge
  // number and so becomes -1 too. writeCadSection writes no item for -1.
  setValue(viewNumber, static_cast<OdUInt32>(number) < 8u ? number : OdInt32(-1));
}

void OdDgPrintStyleTableRecordImpl::setCadSize(double& field, double value, R::SizeMode mode)
{
  if (!std::isfinite(value))
    return;
  // Within the same mode only a changed, positive value is taken; a change of mode takes any
  // finite value. With SizeX at 10 in mode kSizeX, setting 0 does nothing, while from kMaximize it
  // stores 0 and selects kSizeX. writeSizeItems then writes no SizeX, since it asks for a value
  // above 0.
  if ((differs(value, field) && value > 0.0) || cadSizeMode != mode)
  {
    field = value;
    cadSizeMode = mode;
    modified = true;
  }
}

void OdDgPrintStyleTableRecordImpl::setRescale(double first, double second)
{
  if (!std::isfinite(first) || !std::isfinite(second))
    return;
  // The pair counts as unchanged only while its mode is already in force. Setting the same two
  // numbers under kMaximize still has to switch the mode. The sign is not checked here;
  // writeSizeItems writes the pair only when both are above 0.
  if (!differs(first, rescaleFirst) && !differs(second, rescaleSecond) && cadSizeMode == R::kRescale)
    return;
  rescaleFirst = first;
  rescaleSecond = second;
  cadSizeMode = R::kRescale;
  modified = true;
}

template <class Mode>
void OdDgPrintStyleTableRecordImpl::setPointWithMode(OdGePoint2d& field, const OdGePoint2d& point, Mode& mode,
                                                     Mode selected)
{
  if (!isFinite(point))
    return;
  // Either reason is enough: the point moved by more than the tolerance, or another mode was in
  // force. Setting the current point again while the mode is kAutoCenter therefore switches the
  // mode and raises the flag.
  if (distance(field, point) > kEqual || mode != selected)
  {
    field = point;
    mode = selected;
    modified = true;
  }
}
// The template's body is in this source file while its callers are in DgPrintStyleTableRecord.cpp,
// so the two mode types in use are instantiated here. A further mode type needs a line of its own,
// or the program does not link.
template void OdDgPrintStyleTableRecordImpl::setPointWithMode<R::SizeMode>(OdGePoint2d&, const OdGePoint2d&,
                                                                            R::SizeMode&, R::SizeMode);
template void OdDgPrintStyleTableRecordImpl::setPointWithMode<R::OriginMode>(OdGePoint2d&, const OdGePoint2d&,
                                                                              R::OriginMode&, R::OriginMode);

void OdDgPrintStyleTableRecordImpl::setCadRotation(double angle)
{
  if (!std::isfinite(angle))
    return;
  if (differs(angle, cadRotation))
    modified = true;
  cadRotation = angle;
  // Setting an angle of 0 means "no rotation item": after 90, setting 0 raises the flag and the
  // next document has no Rotation. A read decides this by the presence of the item instead, so a
  // Rotation of 0 in a document is written again.
  cadRotationSet = std::fabs(angle) > kEqual;
}

void OdDgPrintStyleTableRecordImpl::setRasterSizeMode(R::SizeMode mode)
{
  // The raster section has no rescale items, so kRescale and kRescaleXY are ignored and the
  // current mode stays.
  if (mode > R::kScale)
    return;
  setValue(rasterSizeMode, mode);
}

void OdDgPrintStyleTableRecordImpl::setRasterOrigin(const OdGePoint2d& point)
{
  if (!isFinite(point))
    return;
  // The change is measured with the geometry library's global point tolerance, not with kEqual.
  // The point is stored in either case, and the origin mode is not touched; writeOrigin writes the
  // point only in mode kOrigin.
  if (distance(rasterOrigin, point) > OdGeGlobals::tolerance.equalPoint())
    modified = true;
  rasterOrigin = point;
}

void OdDgPrintStyleTableRecordImpl::setModelNames(const OdArray<OdString>& names)
{
  modelNames = names;
  // writeCadSection writes the names only in this mode; without the switch a list set under
  // another mode would not reach the document.
  printDefsCreationFromModelMode = R::kListedModels;
  modified = true;
}

void OdDgPrintStyleTableRecordImpl::setAreaSettings(const OdDgPrintAreaSettings& settings)
{
  // Area settings and both override lists are not compared with the stored ones, so each call of
  // these setters raises the flag, even with equal content.
  areaSettings = settings;
  modified = true;
}

void OdDgPrintStyleTableRecordImpl::setLevelOverrides(const OdArray<OdDgPrintStyleLevelOverride>& overrides)
{
  levelOverrides = overrides;
  modified = true;
}

void OdDgPrintStyleTableRecordImpl::setReferenceOverrides(const OdArray<OdDgPrintStyleReferenceOverride>& overrides)
{
  referenceOverrides = overrides;
  modified = true;
}

// ---- document

void OdDgPrintStyleTableRecordImpl::readDocument(const OdDgProcessedXmlItemList& document)
{
  // Kept items belong to the document they came from: a second read must
  // neither double them nor write back what the new one no longer holds.
  topLevelItems.clear();
  sectionItems.clear();
  // The readers below take items out of their list. The argument is const, so they work on this
  // one.
  OdDgProcessedXmlItemList root(document);
  name = odDgPrintStyleReadText(root, text(L"Name"));
  defaultStyle = odDgPrintStyleReadFlag(root, text(L"DefaultStyle"));
  OdDgProcessedXmlItem section;
  // Each section found is also taken out of the root, which is what ends the loop and what leaves
  // only other items for the pass after it.
  while (root.setValueByName(text(L"Section"), section, true))
  {
    OdDgProcessedXmlItemList children = section.getChildren();
    // The section's own Name is taken before its reader runs. Otherwise it would be among the
    // leftovers and be written a second time, since startSection adds it anew.
    const OdString sectionName = odDgPrintStyleReadText(children, text(L"Name"));
    if (sectionName == text(L"Global"))
      readGlobalSection(children);
    else if (sectionName == text(L"Cad"))
      readCadSection(children);
    else if (sectionName == text(L"Pdf"))
      readPdfSection(children);
    else if (sectionName == text(L"Raster"))
      readRasterSection(children);
    else
      topLevelItems.push_back(section);
  }
  // What remains now is neither a section nor one of the two items read above. It is stored behind
  // the unknown sections, and writeDocument appends both in this order.
  for (unsigned i = 0; i < root.size(); ++i)
    topLevelItems.push_back(root.at(i));
  // The settings now match the document, so nothing needs to be built before a save until a setter
  // changes something.
  modified = false;
}

OdDgProcessedXmlItemList OdDgPrintStyleTableRecordImpl::writeDocument() const
{
  OdDgProcessedXmlItemList root = OdDgProcessedXmlItemList::constructNamed(text(L"PrintStyle"));
  // Name and DefaultStyle are written even when the name is empty or the switch is off. They are
  // built as text items, unlike the settings in the sections, which appendText adds as complex
  // items.
  root.insertAt(OdDgProcessedXmlItem::constructText(text(L"Name"), name), -1);
  root.insertAt(OdDgProcessedXmlItem::constructText(text(L"DefaultStyle"), text(defaultStyle ? L"1" : L"0")), -1);
  const OdDgProcessedXmlItemList sections[] = {writeGlobalSection(), writeCadSection(), writePdfSection(),
                                               writeRasterSection()};
  // A section starts with its Name item, so a size of 1 means that no setting in it is set, and it
  // is left out. Kept items count as well: a section with only unknown content has a size above 1
  // and survives.
  for (const OdDgProcessedXmlItemList& s : sections)
    if (s.size() > 1)
      appendList(root, s);
  for (const OdDgProcessedXmlItem& item : topLevelItems)
    root.insertAt(item, -1);
  return root;
}

// Has to be the last step of a section reader, since whatever is still in the list counts as
// unknown. Called earlier, it would store known items too, and they would be written twice.
void OdDgPrintStyleTableRecordImpl::keepSectionItems(const OdString& section, const OdDgProcessedXmlItemList& left)
{
  if (left.size() == 0)
    return;
  std::vector<OdDgProcessedXmlItem> kept;
  for (unsigned i = 0; i < left.size(); ++i)
    kept.push_back(left.at(i));
  sectionItems[section] = kept;
}

OdDgProcessedXmlItemList OdDgPrintStyleTableRecordImpl::startSection(const wchar_t* sectionName)
{
  OdDgProcessedXmlItemList section = OdDgProcessedXmlItemList::constructNamed(text(L"Section"));
  section.insertAt(OdDgProcessedXmlItem::constructText(text(L"Name"), text(sectionName)), -1);
  return section;
}

// Appends the items kept from the last read behind the settings. The section is identified by its
// Name item, so the list has to come from startSection, and a writer calls this after its own
// items.
void OdDgPrintStyleTableRecordImpl::endSection(OdDgProcessedXmlItemList& section) const
{
  OdDgProcessedXmlItem nameItem;
  section.getItem(text(L"Name"), nameItem);
  const auto it = sectionItems.find(nameItem.getText());
  if (it == sectionItems.end())
    return;
  for (const OdDgProcessedXmlItem& item : it->second)
    section.insertAt(item, -1);
}

// ---- Global

void OdDgPrintStyleTableRecordImpl::readGlobalSection(OdDgProcessedXmlItemList& list)
{
  prncfgFilePath = odDgPrintStyleReadText(list, text(L"PrncfgFilePath"));
  printerName = odDgPrintStyleReadText(list, text(L"PrinterName"));
  keepSectionItems(text(kSectionNames[0]), list);
}

OdDgProcessedXmlItemList OdDgPrintStyleTableRecordImpl::writeGlobalSection() const
{
  OdDgProcessedXmlItemList s = startSection(kSectionNames[0]);
  appendTextUnlessEmpty(s, L"PrncfgFilePath", prncfgFilePath);
  appendTextUnlessEmpty(s, L"PrinterName", printerName);
  endSection(s);
  return s;
}

// ---- Pdf

void OdDgPrintStyleTableRecordImpl::readPdfSection(OdDgProcessedXmlItemList& list)
{
  // Both paper size items are taken whichever one decides, so neither stays behind as unknown.
  const bool autoPaperSize = odDgPrintStyleReadFlag(list, text(L"AutoPaperSize"));
  pdfPrinterForm = odDgPrintStyleReadText(list, text(L"PrinterForm"));
  pdfPaperSource = odDgPrintStyleReadText(list, text(L"PaperSource"));
  pdfFullSheet = odDgPrintStyleReadTriState(list, text(L"FullSheet"));
  reduceToPaperSize = odDgPrintStyleReadTriState(list, text(L"ReduceToPaperSize"));
  pdfAutoCenter = odDgPrintStyleReadTriState(list, text(L"AutoCenter"));
  printComments = odDgPrintStyleReadTriState(list, text(L"PrintComments"));
  // AutoPaperSize wins over a form name. A form "A3" without the switch gives kPrinterForm; with
  // the switch the mode is kAutoPaperSize and the name stays in its field.
  pdfPaperSizeMode = autoPaperSize             ? R::kAutoPaperSize
                     : !pdfPrinterForm.isEmpty() ? R::kPrinterForm
                                                 : R::kPaperSizeNotSet;
  keepSectionItems(text(kSectionNames[2]), list);
}

OdDgProcessedXmlItemList OdDgPrintStyleTableRecordImpl::writePdfSection() const
{
  OdDgProcessedXmlItemList s = startSection(kSectionNames[2]);
  // The item written follows the mode, not the fields: a form name held beside kAutoPaperSize is
  // not written.
  if (pdfPaperSizeMode == R::kAutoPaperSize)
    appendText(s, L"AutoPaperSize", text(L"1"));
  else if (pdfPaperSizeMode == R::kPrinterForm)
    appendTextUnlessEmpty(s, L"PrinterForm", pdfPrinterForm);
  appendTextUnlessEmpty(s, L"PaperSource", pdfPaperSource);
  appendTriState(s, L"FullSheet", pdfFullSheet);
  appendTriState(s, L"ReduceToPaperSize", reduceToPaperSize);
  appendTriState(s, L"AutoCenter", pdfAutoCenter);
  appendTriState(s, L"PrintComments", printComments);
  endSection(s);
  return s;
}

// ---- Raster

void OdDgPrintStyleTableRecordImpl::readRasterSection(OdDgProcessedXmlItemList& list)
{
  rasterPrinterForm = odDgPrintStyleReadText(list, text(L"PrinterForm"));
  rasterPaperSource = odDgPrintStyleReadText(list, text(L"PaperSource"));
  rasterOrientation = odDgPrintStyleTextToOrientation(odDgPrintStyleReadText(list, text(L"Orientation")));
  rasterFullSheet = odDgPrintStyleReadTriState(list, text(L"FullSheet"));
  rasterUnits = odDgPrintStyleTextToUnits(odDgPrintStyleReadText(list, text(L"Units")));
  // Every size item is taken; the first in priority decides, the values of
  // the other modes stay as they were.
  const bool maximize = odDgPrintStyleReadFlag(list, text(L"Maximize"));
  const double sizeX = odDgPrintStyleReadNumber(list, text(L"SizeX"), text(L"-3.35"));
  const double sizeY = odDgPrintStyleReadNumber(list, text(L"SizeY"), text(L"-3.35"));
  const double scale = odDgPrintStyleReadNumber(list, text(L"Scale"), text(L"-3.35"));
  // The order of the tests is the priority. With SizeX 10 and Scale 2 both present the mode is
  // kSizeX, rasterSizeX becomes 10 and rasterScale keeps its earlier value.
  if (maximize)
    rasterSizeMode = R::kMaximize;
  else if (isGiven(sizeX))
  {
    rasterSizeMode = R::kSizeX;
    rasterSizeX = sizeX;
  }
  else if (isGiven(sizeY))
  {
    rasterSizeMode = R::kSizeY;
    rasterSizeY = sizeY;
  }
  else if (isGiven(scale))
  {
    rasterSizeMode = R::kScale;
    rasterScale = scale;
  }
  else
    rasterSizeMode = R::kSizeNotSet;
  rasterRotation = odDgPrintStyleTextToRasterRotation(odDgPrintStyleReadText(list, text(L"Rotation")));
  readOrigin(list, rasterOriginMode, rasterOrigin);
  rasterMirrorMode = readMirror(list);
  invertBinary = odDgPrintStyleReadTriState(list, text(L"InvertBinary"));
  keepSectionItems(text(kSectionNames[3]), list);
}

OdDgProcessedXmlItemList OdDgPrintStyleTableRecordImpl::writeRasterSection() const
{
  OdDgProcessedXmlItemList s = startSection(kSectionNames[3]);
  appendTextUnlessEmpty(s, L"PrinterForm", rasterPrinterForm);
  appendTextUnlessEmpty(s, L"PaperSource", rasterPaperSource);
  appendEnum(s, L"Orientation", rasterOrientation, &odDgPrintStyleOrientationToText);
  appendTriState(s, L"FullSheet", rasterFullSheet);
  appendEnum(s, L"Units", rasterUnits, &odDgPrintStyleUnitsToText);
  // Only the value of the mode in force is written, and only when above 0. A mode without such a
  // value writes no item and so reads back as kSizeNotSet.
  if (rasterSizeMode == R::kMaximize)
    appendText(s, L"Maximize", text(L"1"));
  else if (rasterSizeMode == R::kSizeX && rasterSizeX > 0.0)
    appendNumber(s, L"SizeX", rasterSizeX);
  else if (rasterSizeMode == R::kSizeY && rasterSizeY > 0.0)
    appendNumber(s, L"SizeY", rasterSizeY);
  else if (rasterSizeMode == R::kScale && rasterScale > 0.0)
    appendNumber(s, L"Scale", rasterScale);
  writeOrigin(s, rasterOriginMode, rasterOrigin);
  writeMirror(s, rasterMirrorMode);
  appendEnum(s, L"Rotation", rasterRotation, &odDgPrintStyleRasterRotationToText);
  appendTriState(s, L"InvertBinary", invertBinary);
  endSection(s);
  return s;
}

// ---- Cad

void OdDgPrintStyleTableRecordImpl::readCadSection(OdDgProcessedXmlItemList& list)
{
  designAreaMode = odDgPrintStyleTextToDesignAreaMode(odDgPrintStyleReadText(list, text(L"DesignAreaMode")));
  modelName = odDgPrintStyleReadText(list, text(L"ModelName"));
  viewGroupName = odDgPrintStyleReadText(list, text(L"ViewGroupName"));
  viewName = odDgPrintStyleReadText(list, text(L"ViewName"));
  // A missing item is read as "-1", the "no view" number that writeCadSection leaves out. Text
  // that starts with no number gives 0, which is a view number.
  viewNumber = readInteger(odDgPrintStyleReadText(list, text(L"ViewNumber"), text(L"-1")));
  rasterized = odDgPrintStyleReadTriState(list, text(L"Rasterized"));
  printTo3D = odDgPrintStyleReadTriState(list, text(L"PrintTo3D"));
  cadFullSheet = odDgPrintStyleReadTriState(list, text(L"FullSheet"));
  cadPrinterForm = odDgPrintStyleReadText(list, text(L"PrinterForm"));
  cadPaperSource = odDgPrintStyleReadText(list, text(L"PaperSource"));
  cadOrientation = odDgPrintStyleTextToOrientation(odDgPrintStyleReadText(list, text(L"Orientation")));
  cadUnits = odDgPrintStyleTextToUnits(odDgPrintStyleReadText(list, text(L"Units")));
  // Asked before the number is read, since reading takes the item away. The flag records that the
  // item was there, which the angle alone cannot tell: a missing Rotation also reads as 0.
  cadRotationSet = list.hasItem(text(L"Rotation"));
  cadRotation = odDgPrintStyleReadNumber(list, text(L"Rotation"), text(L"0"));
  autoFenceAlignMode =
    odDgPrintStyleTextToAutoFenceAlignMode(odDgPrintStyleReadText(list, text(L"AutoFenceAlignMode")));

  // Every size item is taken; the first rule that holds decides the mode,
  // and the values of the other modes stay as they were.
  const bool maximize = odDgPrintStyleReadFlag(list, text(L"Maximize"));
  const double sizeX = odDgPrintStyleReadNumber(list, text(L"SizeX"), text(L"-3.35"));
  const double sizeY = odDgPrintStyleReadNumber(list, text(L"SizeY"), text(L"-3.35"));
  // The scale of this section is text such as "2.500000:1" and needs its own parser, while the
  // raster section holds a plain number. Its result is tested with isGiven like the two sizes.
  const double scale = odDgPrintStyleParseScale(odDgPrintStyleReadText(list, text(L"Scale")));
  // For this pair -1 marks "not given", and both numbers have to differ from it: "2.0,-1.0" does
  // not select kRescale, and the search goes on to RescaleX and RescaleY.
  double first = -1.0, second = -1.0;
  odDgPrintStyleParseRescale(odDgPrintStyleReadText(list, text(L"Rescale"), text(L"-1.0,-1.0")), first, second);
  const double rescaleX = odDgPrintStyleReadNumber(list, text(L"RescaleX"), text(L"-3.35"));
  const double rescaleY = odDgPrintStyleReadNumber(list, text(L"RescaleY"), text(L"-3.35"));
  // The order of the tests is the priority: Maximize, SizeX, SizeY, Scale, Rescale, then RescaleX
  // and RescaleY. A document holding several of these items keeps only the first in that order
  // once it is written again.
  if (maximize)
    cadSizeMode = R::kMaximize;
  else if (isGiven(sizeX))
  {
    cadSizeMode = R::kSizeX;
    cadSizeX = sizeX;
  }
  else if (isGiven(sizeY))
  {
    cadSizeMode = R::kSizeY;
    cadSizeY = sizeY;
  }
  else if (isGiven(scale))
  {
    cadSizeMode = R::kScale;
    cadScale = scale;
  }
  else if (differs(first, -1.0) && differs(second, -1.0))
  {
    cadSizeMode = R::kRescale;
    rescaleFirst = first;
    rescaleSecond = second;
  }
  else if (isGiven(rescaleX) || isGiven(rescaleY))
  {
    cadSizeMode = R::kRescaleXY;
    // Either factor alone selects the mode, and the missing one becomes 0: RescaleX of 1.5 without
    // RescaleY gives (1.5, 0).
    rescaleXY.set(isGiven(rescaleX) ? rescaleX : 0.0, isGiven(rescaleY) ? rescaleY : 0.0);
  }
  else
    cadSizeMode = R::kSizeNotSet;
  readOrigin(list, cadOriginMode, cadOrigin);
  cadMirrorMode = readMirror(list);

  penTable = odDgPrintStyleReadText(list, text(L"PenTable"));
  designScript = odDgPrintStyleReadText(list, text(L"DesignScript"));
  projectWorkspace = odDgPrintStyleReadText(list, text(L"ProjectWorkspace"));
  colorMode = odDgPrintStyleTextToColorMode(odDgPrintStyleReadText(list, text(L"ColorMode")));
  rasterQuality = odDgPrintStyleReadNumber(list, text(L"RasterQuality"), text(L"0"));
  // Brightness and contrast use -1 for "not set" because 0 is a value of theirs that gets written;
  // the quality above uses 0, which is not.
  rasterBrightness = odDgPrintStyleReadNumber(list, text(L"RasterBrightness"), text(L"-1"));
  rasterContrast = odDgPrintStyleReadNumber(list, text(L"RasterContrast"), text(L"-1"));
  printRaster = odDgPrintStyleReadTriState(list, text(L"PrintRaster"));
  printBinaryRasterAsIs = odDgPrintStyleReadTriState(list, text(L"PrintBinaryRasterAsIs"));
  printRasterAsGrayscale = odDgPrintStyleReadTriState(list, text(L"PrintRasterAsGrayscale"));
  propertyPubMethod = odDgPrintStyleTextToPropertyPubMethod(odDgPrintStyleReadText(list, text(L"PropertyPubMethod")));
  propertyFilterFile = odDgPrintStyleReadText(list, text(L"PropertyFilterFile"));
  updateName = odDgPrintStyleReadFlag(list, text(L"UpdateName"));
  updateFromSource = odDgPrintStyleReadFlag(list, text(L"UpdateFromSource"));
  printDefsCreationFromModelMode = odDgPrintStyleTextToPrintDefsCreationFromModelMode(
    odDgPrintStyleReadText(list, text(L"PrintDefsCreationFromModelMode")));
  // The names are read whatever the creation mode is, and the mode stays as its own item gave it;
  // only the setter forces kListedModels.
  modelNames = odDgPrintStyleReadModelNames(list);
  readAreaSettings(list);
  borderComment = odDgPrintStyleReadText(list, text(L"BorderComment"));
  for (const auto& s : kPrintSwitches)
    this->*s.field = odDgPrintStyleReadTriState(list, text(s.key));
  readLevelOverrides(list);
  readReferenceOverrides(list);
  // Comes after the area settings and both override lists, whose items are taken from this same
  // list.
  keepSectionItems(text(kSectionNames[1]), list);
}

// Writes the items of the mode in force and no others, so the reader finds one candidate and comes
// to the same mode. A value that is not above 0 is left out, and the pairs need both numbers above
// 0. kSizeNotSet falls to the default branch and writes nothing.
void OdDgPrintStyleTableRecordImpl::writeSizeItems(OdDgProcessedXmlItemList& s) const
{
  OdString value;
  switch (cadSizeMode)
  {
  case R::kMaximize:
    appendText(s, L"Maximize", text(L"1"));
    break;
  case R::kSizeX:
    if (cadSizeX > 0.0)
      appendNumber(s, L"SizeX", cadSizeX);
    break;
  case R::kSizeY:
    if (cadSizeY > 0.0)
      appendNumber(s, L"SizeY", cadSizeY);
    break;
  case R::kScale:
    // The form that the reader hands to odDgPrintStyleParseScale: a scale of 2.5 becomes
    // "2.500000:1".
    if (cadScale > 0.0)
      appendText(s, L"Scale", value.format(L"%f:1", cadScale));
    break;
  case R::kRescale:
    // The two numbers share one item: 1.5 and 2 become "1.500000,2.000000".
    if (rescaleFirst > 0.0 && rescaleSecond > 0.0)
      appendText(s, L"Rescale", value.format(L"%f,%f", rescaleFirst, rescaleSecond));
    break;
  case R::kRescaleXY:
    if (rescaleXY.x > 0.0 && rescaleXY.y > 0.0)
    {
      appendNumber(s, L"RescaleX", rescaleXY.x);
      appendNumber(s, L"RescaleY", rescaleXY.y);
    }
    break;
  default:
    break;
  }
}

OdDgProcessedXmlItemList OdDgPrintStyleTableRecordImpl::writeCadSection() const
{
  OdDgProcessedXmlItemList s = startSection(kSectionNames[1]);
  appendEnum(s, L"DesignAreaMode", designAreaMode, &odDgPrintStyleDesignAreaModeToText);
  appendTextUnlessEmpty(s, L"ModelName", modelName);
  appendTextUnlessEmpty(s, L"ViewGroupName", viewGroupName);
  appendTextUnlessEmpty(s, L"ViewName", viewName);
  if (viewNumber >= 0)
  {
    OdString number;
    appendText(s, L"ViewNumber", number.format(L"%d", viewNumber));
  }
  appendTriState(s, L"Rasterized", rasterized);
  appendTriState(s, L"PrintTo3D", printTo3D);
  appendTriState(s, L"FullSheet", cadFullSheet);
  appendTextUnlessEmpty(s, L"PrinterForm", cadPrinterForm);
  appendTextUnlessEmpty(s, L"PaperSource", cadPaperSource);
  appendEnum(s, L"Orientation", cadOrientation, &odDgPrintStyleOrientationToText);
  appendEnum(s, L"Units", cadUnits, &odDgPrintStyleUnitsToText);
  // The flag decides, not the angle, so a rotation of 0 that came from a document is written
  // again.
  if (cadRotationSet)
    appendNumber(s, L"Rotation", cadRotation);
  appendEnum(s, L"AutoFenceAlignMode", autoFenceAlignMode, &odDgPrintStyleAutoFenceAlignModeToText);
  writeSizeItems(s);
  writeOrigin(s, cadOriginMode, cadOrigin);
  writeMirror(s, cadMirrorMode);
  appendTextUnlessEmpty(s, L"PenTable", penTable);
  appendTextUnlessEmpty(s, L"DesignScript", designScript);
  appendTextUnlessEmpty(s, L"ProjectWorkspace", projectWorkspace);
  appendEnum(s, L"ColorMode", colorMode, &odDgPrintStyleColorModeToText);
  // These limits mirror the reader's defaults: a quality of 0 and a brightness or contrast of -1
  // stand for a missing item, while a brightness of 0 is written.
  if (rasterQuality > 0.0)
    appendNumber(s, L"RasterQuality", rasterQuality);
  if (rasterBrightness >= 0.0)
    appendNumber(s, L"RasterBrightness", rasterBrightness);
  if (rasterContrast >= 0.0)
    appendNumber(s, L"RasterContrast", rasterContrast);
  appendTriState(s, L"PrintRaster", printRaster);
  appendTriState(s, L"PrintBinaryRasterAsIs", printBinaryRasterAsIs);
  appendTriState(s, L"PrintRasterAsGrayscale", printRasterAsGrayscale);
  appendEnum(s, L"PropertyPubMethod", propertyPubMethod, &odDgPrintStylePropertyPubMethodToText);
  appendTextUnlessEmpty(s, L"PropertyFilterFile", propertyFilterFile);
  if (updateName)
    appendText(s, L"UpdateName", text(L"1"));
  if (updateFromSource)
    appendText(s, L"UpdateFromSource", text(L"1"));
  appendEnum(s, L"PrintDefsCreationFromModelMode", printDefsCreationFromModelMode,
             &odDgPrintStylePrintDefsCreationFromModelModeToText);
  // Under any other creation mode the names stay in memory but do not go into the document.
  if (printDefsCreationFromModelMode == R::kListedModels)
    odDgPrintStyleWriteStringList(s, text(L"ModelNames"), text(L"ModelName"), modelNames, false);
  const OdDgProcessedXmlItemList area = writeAreaSettings();
  // writeAreaSettings returns an empty list when there is no area to write, and then no item is
  // added.
  if (area.size() > 0)
    appendList(s, area);
  appendTextUnlessEmpty(s, L"BorderComment", borderComment);
  for (const auto& sw : kPrintSwitches)
    appendTriState(s, sw.key, this->*sw.field);
  // The container is written only when it has entries; readLevelOverrides takes a missing one as
  // an empty list. The entries keep their order, and the patterns are written even when empty.
  if (!levelOverrides.isEmpty())
  {
    OdDgProcessedXmlItemList all = OdDgProcessedXmlItemList::constructNamed(text(L"LevelOverrides"));
    for (unsigned i = 0; i < levelOverrides.size(); ++i)
    {
      OdDgProcessedXmlItemList one = OdDgProcessedXmlItemList::constructNamed(text(L"LevelOverride"));
      appendText(one, L"LevelNameRegex", levelOverrides[i].levelNameRegex);
      appendText(one, L"FileNameRegex", levelOverrides[i].fileNameRegex);
      appendText(one, L"IsOn", text(levelOverrides[i].isOn ? L"1" : L"0"));
      appendList(all, one);
    }
    appendList(s, all);
  }
  if (!referenceOverrides.isEmpty())
  {
    OdDgProcessedXmlItemList all = OdDgProcessedXmlItemList::constructNamed(text(L"ReferenceOverrides"));
    for (unsigned i = 0; i < referenceOverrides.size(); ++i)
    {
      OdDgProcessedXmlItemList one = OdDgProcessedXmlItemList::constructNamed(text(L"ReferenceOverride"));
      appendText(one, L"FileNameRegex", referenceOverrides[i].fileNameRegex);
      appendText(one, L"IsOn", text(referenceOverrides[i].isOn ? L"1" : L"0"));
      appendList(all, one);
    }
    appendList(s, all);
  }
  endSection(s);
  return s;
}

// ---- overrides

void OdDgPrintStyleTableRecordImpl::readLevelOverrides(OdDgProcessedXmlItemList& list)
{
  // Cleared before the search, so a Cad section without overrides removes those of an earlier
  // read.
  levelOverrides.clear();
  OdDgProcessedXmlItem all;
  if (!list.setValueByName(text(L"LevelOverrides"), all, true))
    return;
  OdDgProcessedXmlItemList entries = all.getChildren();
  OdDgProcessedXmlItem one;
  // Each entry is taken out as it is found, so the loop ends after the last one and the array
  // follows the order of the document.
  while (entries.setValueByName(text(L"LevelOverride"), one, true))
  {
    OdDgProcessedXmlItemList parts = one.getChildren();
    OdDgPrintStyleLevelOverride o;
    o.levelNameRegex = odDgPrintStyleReadText(parts, text(L"LevelNameRegex"));
    o.fileNameRegex = odDgPrintStyleReadText(parts, text(L"FileNameRegex"));
    // Only the exact text "1" switches the levels on; a missing item, "0" or "true" gives off.
    o.isOn = odDgPrintStyleReadText(parts, text(L"IsOn"), text(L"0")) == text(L"1");
    levelOverrides.push_back(o);
  }
}

void OdDgPrintStyleTableRecordImpl::readReferenceOverrides(OdDgProcessedXmlItemList& list)
{
  // As with the level overrides, a missing container has to leave an empty list and not the
  // entries of an earlier read.
  referenceOverrides.clear();
  OdDgProcessedXmlItem all;
  if (!list.setValueByName(text(L"ReferenceOverrides"), all, true))
    return;
  OdDgProcessedXmlItemList entries = all.getChildren();
  OdDgProcessedXmlItem one;
  while (entries.setValueByName(text(L"ReferenceOverride"), one, true))
  {
    OdDgProcessedXmlItemList parts = one.getChildren();
    OdDgPrintStyleReferenceOverride o;
    o.fileNameRegex = odDgPrintStyleReadText(parts, text(L"FileNameRegex"));
    o.isOn = odDgPrintStyleReadText(parts, text(L"IsOn"), text(L"0")) == text(L"1");
    referenceOverrides.push_back(o);
  }
}

// ---- print area

void OdDgPrintStyleTableRecordImpl::readAreaSettings(OdDgProcessedXmlItemList& list)
{
  // Both containers are taken before one is chosen. When both are present AutoArea wins, and the
  // fence is dropped; it must not stay in the list, where it would be kept as unknown and written
  // back beside the area.
  OdDgProcessedXmlItem autoArea, fence;
  const bool hasAutoArea = list.setValueByName(text(L"AutoArea"), autoArea, true);
  const bool hasFence = list.setValueByName(text(L"FencePoints"), fence, true);
  OdDgPrintAreaSettings& a = areaSettings;
  if (hasAutoArea)
  {
    OdDgProcessedXmlItemList children = autoArea.getChildren();
    const OdString modeText = odDgPrintStyleReadText(children, text(L"Mode"), text(L"None"));
    const bool master = odDgPrintStyleReadFlag(children, text(L"SearchMasterModel"));
    const bool references = odDgPrintStyleReadFlag(children, text(L"SearchReferences"));
    a.setReferences(odDgPrintStyleReadStringList(children, text(L"References"), text(L"Reference")));
    a.setLevels(odDgPrintStyleReadStringList(children, text(L"Levels"), text(L"Level")));
    a.setCellNames(odDgPrintStyleReadStringList(children, text(L"CellNames"), text(L"CellName")));
    a.setColors(odDgPrintStyleReadUInt32List(children, text(L"Colors"), text(L"Color")));
    a.setStyles(odDgPrintStyleReadUInt32List(children, text(L"Styles"), text(L"Style")));
    a.setWeights(odDgPrintStyleReadUInt32List(children, text(L"Weights"), text(L"Weight")));
    a.setTypes(odDgPrintStyleReadInt32List(children, text(L"Types"), text(L"Type")));
    // The switches go through their setters, so that a fit mode follows
    // them; a known "Mode" text then decides afresh ("Fit" by the types and
    // the switches just read). "None", the text of an absent "Mode", and
    // unknown texts leave the mode to the switches.
    a.setSearchMasterModel(master);
    a.setSearchReferences(references);
    if (modeText != text(L"None"))
      a.setModeFromText(modeText);
    // Reached even when the mode text was "None", so AutoArea settles the matter alone and the
    // fence branch below is not tried.
    return;
  }
  if (hasFence)
  {
    a.setMode(OdDgPrintAreaSettings::kFence);
    OdArray<OdDgPrintStyleFencePoint> points;
    OdDgProcessedXmlItemList children = fence.getChildren();
    OdDgProcessedXmlItem item;
    while (children.setValueByName(text(L"FencePoint"), item, true))
    {
      OdDgProcessedXmlItemList coordinates = item.getChildren();
      OdDgPrintStyleFencePoint p;
      p.x = readCoordinate(coordinates, L"X");
      p.y = readCoordinate(coordinates, L"Y");
      p.z = readCoordinate(coordinates, L"Z");
      points.push_back(p);
    }
    // Replaces the stored points as a whole; a container without a FencePoint entry gives an empty
    // fence.
    a.setFencePoints(points);
    return;
  }
  // Neither container present means no area. Only the mode is reset here; the lists and switches
  // of the settings keep their values.
  a.setMode(OdDgPrintAreaSettings::kNone);
}

// The name of the returned list tells the reader which kind of area it is: FencePoints or
// AutoArea. For mode kNone, and for a fence without points, the list is empty and the caller
// writes no item.
OdDgProcessedXmlItemList OdDgPrintStyleTableRecordImpl::writeAreaSettings() const
{
  const OdDgPrintAreaSettings& a = areaSettings;
  OdDgProcessedXmlItemList out;
  if (a.getMode() == OdDgPrintAreaSettings::kNone)
    return out;
  if (a.getMode() == OdDgPrintAreaSettings::kFence)
  {
    out.setName(text(L"FencePoints"));
    const OdArray<OdDgPrintStyleFencePoint> points = a.getFencePoints();
    for (unsigned i = 0; i < points.size(); ++i)
    {
      OdDgProcessedXmlItemList point = OdDgProcessedXmlItemList::constructNamed(text(L"FencePoint"));
      writeCoordinate(point, L"X", points[i].x);
      writeCoordinate(point, L"Y", points[i].y);
      writeCoordinate(point, L"Z", points[i].z);
      appendList(out, point);
    }
    return out;
  }
  out.setName(text(L"AutoArea"));
  const OdString modeText = a.modeText();
  // A mode without a text of its own is written as "Fit". The reader passes that on to
  // setModeFromText, whereas "None" would leave the mode to the switches.
  appendText(out, L"Mode", modeText.isEmpty() ? text(L"Fit") : modeText);
  if (a.getSearchMasterModel())
    appendText(out, L"SearchMasterModel", text(L"1"));
  if (a.getSearchReferences())
    appendText(out, L"SearchReferences", text(L"1"));
  // The settings object decides which lists belong to its current mode. Cell names and types have
  // conditions of their own inside this one, so they are written only when both hold.
  if (a.writesLists())
  {
    odDgPrintStyleWriteStringList(out, text(L"References"), text(L"Reference"), a.getReferences(), false);
    odDgPrintStyleWriteStringList(out, text(L"Levels"), text(L"Level"), a.getLevels(), false);
    if (a.writesCellNames())
      odDgPrintStyleWriteStringList(out, text(L"CellNames"), text(L"CellName"), a.getCellNames(), true);
    odDgPrintStyleWriteUInt32List(out, text(L"Colors"), text(L"Color"), a.getColors(), true);
    odDgPrintStyleWriteUInt32List(out, text(L"Styles"), text(L"Style"), a.getStyles(), true);
    odDgPrintStyleWriteUInt32List(out, text(L"Weights"), text(L"Weight"), a.getWeights(), true);
    if (a.writesTypes())
      odDgPrintStyleWriteInt32List(out, text(L"Types"), text(L"Type"), a.getTypes(), true);
  }
  return out;
}
