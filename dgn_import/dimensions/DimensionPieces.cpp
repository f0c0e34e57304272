// The pieces of a drawing dimension that come straight from its DGN
// dimension: the block with the DGN graphics, the text style, the view
// rotation, the associated points and a point on an angular arc.

#include "DgnDimensionImport.h"

#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdGiTextStyle.h"
#include "context/DgnImportContext.h"
#include "dimensions/DgnScratchBlock.h"
#include "dimstyles/OdDgnImportDimStyle.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimRotation.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionExportPE.h"
#include "explode/DgnPlaneExplode.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "linkages/DgDependencyKinds.h"
#include "text/DgTextTableClasses.h"
#include "textstyles/DgnTextStyles.h"

namespace TD_DGN_IMPORT
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
// Dependency linkages carry the associations of dimension points.
constexpr OdUInt16 kDependencyLinkageId = 0x56D0;

bool nearZero(double v)
{
  return std::fabs(v) <= 1e-10;
}

const OdDgDimensionExportPE* exportExtensionOf(const OdDgDimension* dimension)
{
  OdRxObject* x = dimension ? dimension->isA()->getX(OdDgDimensionExportPE::desc()).get() : nullptr;
  const OdDgDimensionExportPE* pe = dynamic_cast<const OdDgDimensionExportPE*>(x);
  if (!pe)
    throw OdError(eNotThatKindOfClass);
  return pe;
}
} // namespace

void setDimensionBlockFromElement(OdDgDimension* dgDimension, OdUInt32 explodeSelector, const OdGeVector3d& normal,
                                  OdDbDimension* dbDimension, OdDbDatabase* database)
{
  if (!dgDimension || !dbDimension || !database)
    return;
  if (DgnImporter* importer = currentImporter())
    if (importer->propertyRecord().recomputeDimensionsAfterImport)
      return;
  // The block goes again with what it holds on every way out but the one
  // that hands it to the dimension.
  DgnScratchBlock scratch(database);
  OdDbBlockTableRecord* block = scratch.block();
  if (!block)
    return;
  const double elevation = dbDimension->elevation();
  explodeElementInPlane(dgDimension, explodeSelector, normal, block, elevation);
  // The drawing keeps a dimension's block where the dimension is (its
  // entities in world coordinates), as outside readers draw it: the plane
  // coordinates of the explode go back into the world, which keeps only
  // the move out of the import's current transformation.
  OdGeVector3d n = normal;
  if (n.isZeroLength())
    n = OdGeVector3d::kZAxis;
  const OdGeMatrix3d toWorld =
      OdGeMatrix3d::planeToWorld(n) * OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, elevation));
  if (!toWorld.isEqualTo(OdGeMatrix3d::kIdentity))
    for (const OdDbObjectId& id : block->entityIds())
    {
      OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
      if (!entity.isNull())
        entity->transformBy(toWorld);
    }
  dbDimension->setDimBlockId(block->objectId(), true);
  scratch.keep();
}

OdDbObjectId getDimensionTextStyle(const OdDgDimension* dimension, OdDbDatabase* database)
{
  if (!dimension || !database)
    return OdDbObjectId();
  OdDgDatabase* dgn = dimension->database();
  OdGiTextStyle description;
  OdDgTextStyleTableRecordPtr style;
  if (dgn)
  {
    OdSmartPtr<OdDgTextStyleTable> styles = dgn->getTextStyleTable();
    const OdUInt32 entry = dimension->getTextStyleEntryId();
    if (!styles.isNull() && entry != 0)
    {
      const OdDgElementId id = styles->getAtEntryId(entry);
      if (!id.isNull())
        style = OdDgTextStyleTableRecord::cast(id.openObject().get());
    }
    if (style.isNull() && !styles.isNull())
      style = styles->getDefaultStyle();
  }
  if (!style.isNull())
    style->getGiTextStyle(description);
  OdDgDimTextAttributes attributes;
  dimension->getDimTextAttributes(attributes);
  const double height = attributes.getHeight(), width = attributes.getWidth();
  description.setTextSize(height);
  // A text of no height has no width factor to speak of: the style draws
  // its glyphs as wide as they are high.
  description.setXScale(nearZero(height) ? 1.0 : width / height);
  description.setUnderlined(dimension->getFlagBit18());
  const OdDgFontTableRecordPtr font =
      dgn ? OdDgFontTable::getFontOrDefault(dgn, attributes.getFontEntryId()) : OdDgFontTableRecordPtr();
  bool trueType = false;
  if (!font.isNull())
  {
    const OdString name = font->getName();
    trueType = font->getType() == 2;
    if (trueType)
      description.setFont(name, description.isBold(), description.isItalic());
    else
    {
      description.setFont(name, false, false);
      description.setFileName(name);
      if (DgnImporter* importer = currentImporter())
        importer->resolveShxFont(name);
    }
    loadDgnTextStyleFonts(description, dgn, font.get());
  }
  // A dimension whose text stands along its witness lines (text location
  // 1) draws it with a vertical style; TrueType typefaces have no vertical
  // form in the drawing.
  description.setVertical(!trueType && exportExtensionOf(dimension)->getTextLocation(dimension) == 1);
  return findOrCreateTextStyle(database, description, true, false);
}

void convertDimAccuracy(OdUInt32 accuracy, OdUInt32& unitFormat, OdUInt32& precision)
{
  int unit = 2, decimals = 0;
  getDimUnitsAndPrecision(accuracy, unit, decimals);
  unitFormat = OdUInt32(unit);
  precision = OdUInt32(decimals);
}

void getDimensionViewRotation(const OdDgDimension* dimension, OdDgDimRotation& rotation)
{
  if (!dimension)
    return;
  const OdSmartPtr<OdDgDimOption> option = dimension->getOption(OdDgDimOption::kView);
  if (option.isNull())
    return;
  if (!dynamic_cast<const OdDgDimOptionView*>(option.get()))
    throw OdError(eNotThatKindOfClass);
  // A 3D dimension keeps the view's quaternion with its scalar negated; a
  // 2D one its 2 x 2 matrix, column by column.
  rotation.setFromViewOption(dimension->get3dFlag(), option.get());
}

bool collectAssocPointRoots(const OdDgElement* element, std::map<OdUInt32, OdDgAssocPointRootPtr>& roots)
{
  if (!element)
    return false;
  bool any = false;
  for (const OdDgLinkageBytes* raw : element->linkages().linkages(kDependencyLinkageId))
  {
    if (!raw)
      continue;
    const OdDgAttributeLinkagePtr linkage = OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size());
    const OdSmartPtr<OdDgDepLinkageAssocPointIImpl> points = OdDgDepLinkageAssocPointIImpl::cast(linkage.get());
    if (points.isNull())
      continue;
    for (OdUInt32 i = 0; i < points->getCount(); ++i)
    {
      const OdDgDepAssocPointI item = points->getItemAt(i);
      roots[item.pointIndex] = item.association;
      any = true;
    }
  }
  return any;
}

OdGePoint3d getAngularArcPoint(const OdGePoint3d& start, const OdGePoint3d& end, const OdGePoint3d& center,
                               const OdGeVector3d& normal, OdUInt32 textIndex, const OdDgDimension* dimension,
                               OdGeVector3d& middleDirection)
{
  OdGeVector3d a = start - center, b = end - center;
  if (nearZero(a.length()))
    return end;
  a.normalize();
  if (!nearZero(b.length()))
    b.normalize();
  OdGeVector3d axis = normal;
  if (axis.isZeroLength())
    axis = OdGeVector3d::kZAxis;
  double sweep = a.angleTo(b, axis);
  if (nearZero(sweep))
    sweep = 2.0 * kPi;
  OdGePoint3d p1 = start, p2 = end, middle = start;
  p1.rotateBy(sweep / 3.0, axis, center);
  p2.rotateBy(-sweep / 3.0, axis, center);
  middle.rotateBy(sweep / 2.0, axis, center);
  middleDirection = middle - center;
  if (nearZero(middleDirection.length()))
    middleDirection = OdGeVector3d::kXAxis;
  else
    middleDirection.normalize();
  if (!dimension)
    return p1;
  exportExtensionOf(dimension);
  // The arc point goes to the third away from the text's far corner, so
  // that it does not fall under the text.
  const OdGePoint3d origin = getDimTextOrigin(dimension, textIndex);
  const OdGeVector3d direction = getDimTextDirection(dimension, textIndex);
  OdGeVector3d across = direction;
  across.rotateBy(kPi / 2.0, axis);
  const double width = getDimTextLength(dimension, textIndex, 0), height = getDimTextHeight(dimension, textIndex, 0);
  const OdGePoint3d q = origin + direction * width + across * height;
  const double d1 = (q - p1).length(), d2 = (q - p2).length();
  if (std::fabs(d1 - d2) <= 1e-10)
    return p1;
  return d1 > d2 ? p1 : p2;
}
} // namespace TD_DGN_IMPORT
