/*
 * Fills the pen width table from the converter's sheet type, then goes by the drawing's layer
 * names to find the sheet border. For a sheet with reference layers, it measures each border size
 * inside the block "Default", moves the boxes to where the block's single reference places them,
 * and picks the size whose box holds the middle of the sheet's content. The outcome is left in the
 * on/off state of the layers and in the converter's width and height. The pen table is complete
 * before border work starts, so it holds even when that work returns an error code.
 */
#include "DgnBorders.h"

#include <cmath>
#include <iostream>
#include <string>

#include "CommonRoutines.h"
#include "DbEntityFacts.h"
#include "DrawingConverter.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"

// All zero until the first call of the function below; each call overwrites all 32 entries, and
// the values then stay until the next call.
double penWidthTable[32] = {};

namespace
{
// The plotter pens of the two Pendrake sheet families: black-and-white and
// colour sheets (types 1 and 2), field and unstamped sheets (types 3 and 4).
const double kPenRows[2][32] = {
    {0.025, 0.075, 0.125, 0.175, 0.225, 0.275, 0.325, 0.375, 0.425, 0.475, 0.525, 0.575, 0.625, 0.675, 0.725, 0.775,
     2.25, 2.375, 2.5, 2.625, 2.75, 2.875, 3.0, 3.125, 3.25, 3.375, 3.5, 3.625, 3.75, 3.875, 4.0, 4.125},
    {0.2, 0.3, 0.4, 0.6, 0.7, 0.8, 1.0, 1.1, 1.2, 1.4, 1.5, 1.6, 2.0, 2.1, 2.2, 2.3,
     2.4, 2.5, 2.5, 2.625, 2.75, 2.875, 3.0, 3.125, 3.25, 3.375, 3.5, 3.625, 3.75, 3.875, 4.0, 4.125},
};

// The border layers as the DGN import names them, in the order they are
// switched on; with the two reference layers they are the ten border names.
const wchar_t* const kBorderLayers[8] = {L"oldref|A size Border", L"oldref|Plot shape A", L"oldref|B size Border",
                                         L"oldref|Plot shape B", L"oldref|C size Border", L"oldref|Plot shape C",
                                         L"oldref|D size Border", L"oldref|Plot shape"};
const wchar_t* const kReferenceLayers[2] = {L"oldref|0", L"oldre_0"};

// The output size of one border. The width can depend on whether other borders are present: size A
// is 650 wide when alone and 649 when chosen among several, while B is 1295 in both cases.
struct BorderSize
{
  const wchar_t* sizeLayer;   // the "size Border" layer
  const char* message;        // logged when the size is chosen among several
  const char* singleMessage;  // logged when it is the only border
  long width, height;         // single border
  long widthAmongSeveral;
};
// The index is the size number that sizeOfLayer returns and that detectBorder uses for its boxes,
// so the rows have to stay in the order A to D.
const BorderSize kSizes[4] = {
    {L"oldref|A size Border", "oldref|A Size Border", "A Size Border", 650, 865, 649},
    {L"oldref|B size Border", "B Size Border", "B Size Border", 1295, 865, 1295},
    {L"oldref|C size Border", "C Size Border", "C Size Border", 1728, 1295, 1728},
    {L"oldref|D size Border", "D Size Border", "D Size Border", 2592, 1728, 2592},
};

// Null when the table has no such layer, so the callers have to test the result; the record stays
// open in the given mode while the pointer lives.
OdDbLayerTableRecordPtr layerNamed(OdDbLayerTable* pTable, const OdString& name, OdDb::OpenMode mode)
{
  if (!pTable->has(name))
    return OdDbLayerTableRecordPtr();
  return OdDbLayerTableRecord::cast(pTable->getAt(name, mode).get());
}

// A layer the drawing lacks is passed over, which lets callers run through whole name lists.
void switchLayer(OdDbLayerTable* pTable, const OdString& name, bool on)
{
  OdDbLayerTableRecordPtr layer = layerNamed(pTable, name, OdDb::kForWrite);
  if (!layer.isNull())
    layer->setIsOff(!on);
}

bool layerVisible(OdDbLayerTable* pTable, const OdString& name)
{
  OdDbLayerTableRecordPtr layer = layerNamed(pTable, name, OdDb::kForRead);
  return !layer.isNull() && !layer->isOff() && !layer->isFrozen();
}

// Which border size (0 to 3) a layer name stands for, -1 for none: only the
// text after the first '|' counts (from index 1 on), compared ignoring case.
int sizeOfLayer(const OdString& layerName)
{
  OdString name = layerName;
  // For "oldref|A size Border" the bar is at 6 and "A size Border" is left, giving 0. A name with
  // a second bar keeps it and matches nothing. Whole names are compared, so "Plot shape A" is not
  // taken for the shorter "Plot shape" of size 3.
  const int bar = name.find(L'|');
  if (bar >= 1)
    name = name.mid(bar + 1);
  const struct
  {
    const wchar_t* name;
    int size;
  } kNames[] = {{L"A size Border", 0}, {L"Plot shape A", 0}, {L"B size Border", 1}, {L"Plot shape B", 1},
                {L"C size Border", 2}, {L"Plot shape C", 2}, {L"D size Border", 3}, {L"Plot shape", 3}};
  for (const auto& n : kNames)
    if (name.iCompare(OdString(n.name)) == 0)
      return n.size;
  return -1;
}

// Compares the full name with its prefix, unlike sizeOfLayer: "A size Border" alone is not a
// border name here.
bool isBorderName(const OdString& layerName)
{
  for (const wchar_t* n : kBorderLayers)
    if (layerName.iCompare(OdString(n)) == 0)
      return true;
  for (const wchar_t* n : kReferenceLayers)
    if (layerName.iCompare(OdString(n)) == 0)
      return true;
  return false;
}

void setOutputSize(CDrawingConverter& converter, long width, long height)
{
  converter.SetWidth(width);
  converter.SetHeight(height);
}

void printBox(const char* label, const OdGeExtents3d& box)
{
  std::cout << label << box.minPoint().x << "/" << box.minPoint().y << "   " << box.maxPoint().x << "/"
            << box.maxPoint().y << std::endl;
}

// Expects the layer table to stay open in the caller for the whole call. The layers switched on at
// the start are not switched back when a later step returns an error code.
int detectBorder(CDrawingConverter& converter, OdDbDatabase* pDb, OdDbLayerTable* pLayers)
{
  OdDbBlockTablePtr blocks = OdDbBlockTable::cast(pDb->getBlockTableId().openObject().get());
  // A missing block gives a null id, which opens as a null pointer, so one test below covers a
  // missing table, a missing block and a wrong kind of record.
  const OdDbObjectId defaultId = blocks.isNull() ? OdDbObjectId() : blocks->getAt(OdString(L"Default"));
  OdDbBlockTableRecordPtr border = OdDbBlockTableRecord::cast(defaultId.openObject().get());
  if (border.isNull())
  {
    logMessage("Unable to Find Block: 'Default'");
    return kDgnBorderNoDefaultBlock;
  }
  // Switched on whatever their stored state, because the single-border case below picks its size
  // by layer visibility. A frozen layer remains invisible.
  for (const wchar_t* name : kBorderLayers)
    switchLayer(pLayers, OdString(name), true);

  traceMessage("Calculate Border Extents");
  // A new box is empty and invalid; the first addExt gives it its real corners, and later ones
  // only widen it.
  OdGeExtents3d boxes[4];
  bool found[4] = {false, false, false, false};
  for (OdDbObjectIteratorPtr it = border->newIterator(); !it->done(); it->step())
  {
    OdDbEntityPtr entity = it->entity();
    if (entity.isNull())
      continue;
    const int size = sizeOfLayer(entity->layer());
    OdGeExtents3d extents;
    // The size test comes first because -1 must not reach the arrays as an index.
    if (size < 0 || entity->getGeomExtents(extents) != eOk || !extents.isValidExtents())
      continue;
    boxes[size].addExt(extents);
    found[size] = true;
  }
  const int borderLayers = int(found[0]) + int(found[1]) + int(found[2]) + int(found[3]);
  traceInt("Number of Border Layers", borderLayers);

  OdDbObjectIdArray references;
  // The flag limits the list to direct references. Exactly one is required, since its scale and
  // position decide where the boxes lie on the sheet.
  border->getBlockReferenceIds(references, true);
  if (references.length() != 1)
  {
    logMessage("Improper Border Reference");
    return kDgnBorderReferences;
  }
  OdDbEntityPtr reference = OdDbEntity::cast(references[0].openObject().get());
  // The exact class is required, which also makes the static_cast below valid.
  if (reference.isNull() || reference->isA() != OdDbBlockReference::desc())
  {
    logMessage("Improper Border Reference");
    return kDgnBorderReferenceKind;
  }
  // Scaled about the origin and moved to the insertion point; the sheet's
  // border is never turned, so the rotation is left out.
  const OdDbBlockReference* placed = static_cast<const OdDbBlockReference*>(reference.get());
  const OdGeScale3d scale = placed->scaleFactors();
  const OdGePoint3d at = placed->position();
  for (int i = 0; i < 4; ++i)
    if (found[i])
    {
      // With scale 2 and position (10, 5) the corner (1, 1) goes to (12, 7). A negative scale
      // swaps the corners: x from 0 to 10 with scale -1 at 100 gives 100 and 90, and adding both
      // as points yields a proper box from 90 to 100.
      const OdGePoint3d a = boxes[i].minPoint(), b = boxes[i].maxPoint();
      const OdGePoint3d p(a.x * scale.sx + at.x, a.y * scale.sy + at.y, a.z * scale.sz + at.z);
      const OdGePoint3d q(b.x * scale.sx + at.x, b.y * scale.sy + at.y, b.z * scale.sz + at.z);
      // Emptied first; otherwise the box would still include its old place in the block.
      boxes[i] = OdGeExtents3d();
      boxes[i].addPoint(p);
      boxes[i].addPoint(q);
    }

  if (borderLayers <= 1)
  {
    // Here the layers decide, not the boxes: the first size layer, from A to D, that exists and is
    // not frozen sets the output size. When there is none, the converter's size stays as it was.
    for (const BorderSize& s : kSizes)
      if (layerVisible(pLayers, OdString(s.sizeLayer)))
      {
        logMessage(s.singleMessage);
        setOutputSize(converter, s.width, s.height);
        break;
      }
    return kDgnBorderOk;
  }

  // Several borders: the one around the middle of the sheet's content.
  // Only what is shown counts, measured as the view measures it; the border
  // references themselves are left out.
  const OdGeExtents3d content = modelSpaceExtents(
      pDb, true,
      [](const OdDbEntity& entity) {
        OdGeExtents3d extents;
        return !isBorderName(entity.layer()) && entity.isA() != OdDbBlockReference::desc() &&
               entity.getGeomExtents(extents) == eOk && extents.isValidExtents();
      },
      // A box without width and height places nothing, as in the view.
      [](const OdGeExtents3d& visible) {
        // One differing axis is enough: a horizontal line counts although its height is zero, a
        // single point does not.
        return visible.minPoint().x != visible.maxPoint().x || visible.minPoint().y != visible.maxPoint().y;
      });
  // Done after the content is measured, so the measurement saw this layer in its earlier state.
  switchLayer(pLayers, OdString(L"0"), true);
  const OdGePoint3d centre = content.isValidExtents()
                                 ? content.minPoint() + (content.maxPoint() - content.minPoint()) * 0.5
                                 : OdGePoint3d(NAN, NAN, NAN);
  // Goes from A to D and takes the first box that contains the centre, so where boxes overlap the
  // earlier letter wins.
  for (int i = 0; i < 4; ++i)
  {
    if (!found[i] || !content.isValidExtents() || !boxes[i].contains(centre))
      continue;
    const BorderSize& s = kSizes[i];
    logMessage(s.message);
    // Of the eight border layers only the chosen "size Border" layer stays on; its "Plot shape"
    // partner goes off with the rest. For size B that leaves "oldref|B size Border".
    for (const wchar_t* name : kBorderLayers)
      switchLayer(pLayers, OdString(name), OdString(name).iCompare(OdString(s.sizeLayer)) == 0);
    for (const wchar_t* name : kReferenceLayers)
      switchLayer(pLayers, OdString(name), false);
    setOutputSize(converter, s.widthAmongSeveral, s.height);
    return kDgnBorderOk;
  }
  logMessage("Unknown Border Size");
  // No box fits: the boxes are printed for diagnosis, the border layers stay on, and the output
  // size is left alone.
  const char* labels[4] = {"Border A - ", "Border B - ", "Border C - ", "Border D - "};
  for (int i = 0; i < 4; ++i)
    printBox(labels[i], boxes[i]);
  printBox("NonBorder - ", content);
  return kDgnBorderOk;
}
} // namespace

int ProcessDgnPenTableAndBorders(CDrawingConverter& converter, OdDbDatabase* pDb)
{
  const int type = converter.GetPdkMode();
  traceInt("PdkType", type);
  if (type < 1 || type > 4)
  {
    logMessage("No Pen Table Defined, defaulting to 0.1 increment for all lines");
    // Weight 0 gets width 0, weight 5 gets 0.5 and weight 31 about 3.1. This path returns without
    // looking for borders.
    for (int i = 0; i < 32; ++i)
      penWidthTable[i] = i * 0.1;
    return kDgnBorderOk;
  }
  traceMessage("Set Pen Table");
  // Types 1 and 2 share the first row, 3 and 4 the second: weight 6 is 0.325 wide in one and 1.0
  // in the other.
  const double* row = kPenRows[type <= 2 ? 0 : 1];
  for (int i = 0; i < 32; ++i)
    penWidthTable[i] = row[i];
  // The other types leave the converter's monochrome setting as it is; they do not clear it.
  if (type == 1)
    converter.SetMonochrome(true);
  // Without a database the pen table and the monochrome setting are still in place, and only the
  // border step is left out.
  if (pDb == nullptr)
    return kDgnBorderOk;
  try
  {
    // This pointer keeps the table open while detectBorder works with the bare pointer taken from
    // it.
    OdDbLayerTablePtr layers = OdDbLayerTable::cast(pDb->getLayerTableId().openObject(OdDb::kForWrite).get());
    if (layers.isNull())
      return kDgnBorderOk;
    traceMessage("Figure Border Layers");
    if (layers->has(OdString(L"oldref|0")) || layers->has(OdString(L"oldref_0")) || layers->has(OdString(L"oldre_0")))
      return detectBorder(converter, pDb, layers.get());
    // The order of the tests matters: reference layers win over these names, and a sheet with one
    // of these returns before the fixed size below can be set.
    if (layers->has(OdString(L"tdbdiag|0")) || layers->has(OdString(L"tdbdiag")))
      return kDgnBorderOk;
    if (layers->has(OdString(L"border2|0")) || layers->has(OdString(L"border_0")))
      setOutputSize(converter, 2592, 1728);
    else
      logMessage("No Border Layer Found");
  }
  catch (const OdError& e)
  {
    // An error in the middle of detection is logged and the result is still kDgnBorderOk. Layers
    // switched before the error stay as they are.
    logMessageOdString("Border detection failed", e.description());
  }
  return kDgnBorderOk;
}
