// Attachments whose file is no DGN file the library can load: DWG and DXF
// drawings become external references of the drawing (the whole drawing,
// or the layout the attachment names, its viewports shown as clipped
// external references). Files that are not found are reported to the run.
#include <algorithm>
#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "importer/DgnImporter.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgnClipLoops.h"
#include "references/DgnReferenceImport.h"
#include "support/DgnImportSupport.h"
#include "tables/DgnTableImport.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Metres per drawing insertion unit, by the unit's number (1 to 24).
constexpr double kInsertionUnitMetres[25] = {
    1.0,           0.0254,      0.3048,        1609.344,       0.001,          0.01,       1.0,
    1000.0,        2.54e-8,     2.54e-5,       0.9144,         1e-10,          1e-9,       1e-6,
    0.1,           10.0,        100.0,         1e9,            1.495978707e11, 9.4607304725808e15,
    3.0856775814913673e16,     1200.0 / 3937.0, 100.0 / 3937.0, 3600.0 / 3937.0, 6336000.0 / 3937.0};

// Near-zero viewport heights are taken as 1 so that a degenerate viewport
// still gives finite corners.
double safeDivisor(double h)
{
  return std::fabs(h) <= 1e-10 ? 1.0 : h;
}

OdString upper(OdString s)
{
  s.makeUpper();
  return s;
}

OdString repairedOrSame(const OdString& name, OdDbDatabase* db)
{
  const OdString repaired = repairedSymbolName(name, db);
  return repaired.isEmpty() ? name : repaired;
}

// The first of `base`, `base_1`, `base_2`, ... the block table lacks.
OdString freeName(const OdDbSymbolTable* blocks, const OdString& base)
{
  OdString name = base;
  for (OdUInt32 k = 1; blocks->has(name); ++k)
    name.format(L"%ls_%u", base.c_str(), k);
  return name;
}

OdString afterLastSeparator(const OdString& path)
{
  int cut = path.reverseFind(L'\\');
  if (cut < 0)
    cut = path.reverseFind(L'/');
  return cut >= 0 ? path.mid(cut + 1) : path;
}

OdDbObjectId addXrefBlock(OdDbDatabase* db, const OdString& path, const OdString& name)
{
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
  if (blocks.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(name);
  block->setPathName(path);
  return blocks->add(block.get());
}

OdDbObjectId findXrefBlock(OdDbDatabase* db, const OdString& path)
{
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject().get());
  if (blocks.isNull())
    return OdDbObjectId();
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step())
  {
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord().get());
    if (!block.isNull() && block->isFromExternalReference() && block->pathName() == path)
      return block->objectId();
  }
  return OdDbObjectId();
}

OdDbHostAppServices* drawingServices()
{
  DgnImporter* importer = currentImporter();
  OdDbHostAppServicesObject* services = importer ? importer->hostServices() : nullptr;
  return services ? services->services() : nullptr;
}

OdDbDatabasePtr readDrawing(const OdString& path, bool partial)
{
  OdDbHostAppServices* services = drawingServices();
  if (!services)
    return OdDbDatabasePtr();
  try
  {
    return services->readFile(path, false, partial);
  }
  catch (const OdError&)
  {
    return OdDbDatabasePtr();
  }
}

// A search may answer another file than the one named (a name tried with
// an extension added, a bare name found in another folder under another
// spelling of its type): a drawing is attached only when the file found
// carries the very file name asked for, whatever its folder and the case
// of its letters.
OdString namedDrawing(const OdString& found, const OdString& asked)
{
  if (found.isEmpty())
    return found;
  const OdString ext = found.getLength() > 4 ? upper(found.right(4)) : OdString();
  if (ext != L".DWG" && ext != L".DXF")
    return found;
  auto leaf = [](const OdString& path) {
    const int cut = std::max(path.reverseFind(L'\\'), path.reverseFind(L'/'));
    return upper(cut >= 0 ? path.mid(cut + 1) : path);
  };
  return leaf(found) == leaf(asked) ? found : OdString();
}

// The view's own coordinates (target at the origin, view direction out of
// the screen, turned by the twist) to paper space: the view height fills
// the viewport, the view centre on the viewport's centre.
OdGeMatrix3d viewportViewToPaper(const OdDbViewport* viewport)
{
  const double s = viewport->height() / safeDivisor(viewport->viewHeight());
  const OdGePoint2d c = viewport->viewCenter();
  return OdGeMatrix3d::translation(viewport->centerPoint().asVector()) * OdGeMatrix3d::scaling(s) *
         OdGeMatrix3d::translation(OdGeVector3d(-c.x, -c.y, 0.0));
}

// Model space to paper space of a viewport: into the view's coordinates,
// then onto the sheet.
OdGeMatrix3d viewportModelToPaper(const OdDbViewport* viewport)
{
  OdGeVector3d direction = viewport->viewDirection();
  if (direction.isZeroLength())
    direction = OdGeVector3d::kZAxis;
  const OdGeMatrix3d eye = OdGeMatrix3d::rotation(-viewport->twistAngle(), OdGeVector3d::kZAxis) *
                           OdGeMatrix3d::worldToPlane(direction.normal()) *
                           OdGeMatrix3d::translation(-viewport->viewTarget().asVector());
  return viewportViewToPaper(viewport) * eye;
}
} // namespace

double referenceUnitToMeters(int unitCode)
{
  switch (unitCode)
  {
#define DG_REFERENCE_UNITS(value, code, metres)                                                      \
  case value:                                                                                        \
    return metres;
#include "references/DgReferenceUnits.def"
#undef DG_REFERENCE_UNITS
  default:
    return 1.0;
  }
}

void importMissingReference(OdDbBlockTableRecord* owner, OdDgReferenceAttachmentHeader* attachment,
                            OdGeMatrix3d& transform, OdDbBlockReferencePtr& reference)
{
  if (!owner || !attachment || !owner->database())
    return;
  OdDbDatabase* db = owner->database();
  OdDgDatabase* dgn = attachment->database();
  OdDgHostAppServices* services = dgn ? dgn->appServices() : nullptr;
  const OdString fileName = attachment->getFileName();
  const OdString fullName = attachment->getFullFileName();
  OdString path;
  if (services && !fullName.isEmpty())
    path = namedDrawing(services->findFile(fullName, dgn, OdDgHostAppServices::kReferenceFile), fullName);
  if (services && path.isEmpty() && !fileName.isEmpty())
    path = namedDrawing(services->findFile(fileName, dgn, OdDgHostAppServices::kReferenceFile), fileName);
  if (path.isEmpty())
  {
    // The drawing lacks what the attachment shows: the run says so, once
    // per attachment, instead of leaving a silent gap.
    const OdString named = fileName.isEmpty() ? fullName : fileName;
    if (!named.isEmpty())
      warnReference(OdString(L"Reference file not found: ") + named);
    return;
  }
  const OdString ext = path.getLength() > 4 ? upper(path.right(4)) : OdString();
  if (ext != L".DWG" && ext != L".DXF")
    return;

  OdDbDatabasePtr drawing;
  OdDbObjectId blockId;
  const OdString layoutName = attachment->getModelName();
  if (!layoutName.isEmpty())
  {
    drawing = readDrawing(path, false);
    if (!drawing.isNull())
      importDwgLayoutReference(owner, attachment, drawing.get(), path, layoutName, transform, blockId);
  }
  if (blockId.isNull())
    blockId = findXrefBlock(db, path);
  if (blockId.isNull())
  {
    OdString name = afterLastSeparator(path);
    if (name.getLength() > 4 && name.c_str()[name.getLength() - 4] == L'.')
      name = name.left(name.getLength() - 4);
    OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject().get());
    if (blocks.isNull())
      throw OdError(eNotThatKindOfClass);
    blockId = addXrefBlock(db, path, repairedOrSame(freeName(blocks.get(), name), db));
  }

  OdDbBlockReferencePtr placed = OdDbBlockReference::createObject();
  placed->setDatabaseDefaults(db);
  owner->appendOdDbEntity(placed.get());
  placed->setBlockTableRecord(blockId);
  reference = placed;

  const int unitCode = attachment->getReferenceUnits();
  double f = referenceUnitToMeters(unitCode);
  if (unitCode == 3)
  {
    if (drawing.isNull())
      drawing = readDrawing(path, true);
    const int units = drawing.isNull() ? 0 : drawing->getINSUNITS();
    if (units >= 1 && units <= 24)
      f = kInsertionUnitMetres[units];
  }
  OdGeVector3d t = -attachment->getReferenceOrigin().asVector();
  const OdDgElementId hostId = findOwningModel(attachment);
  OdDgElementPtr ownerObject = hostId.isNull() ? OdDgElementPtr() : hostId.openObject();
  if (const OdDgModel* host = dynamic_cast<const OdDgModel*>(ownerObject.get()))
  {
    // Metres into the host's working units (unit kind 2 is the metre).
    f *= host->getUnitConversionFactor(2, host->getWorkingUnitKind()) * attachment->getScale();
    t -= host->getSecondPoint().asVector();
  }
  transform = OdGeMatrix3d::translation(attachment->getMasterOrigin().asVector()) * attachment->getTransformation() *
              OdGeMatrix3d::scaling(f) * OdGeMatrix3d::translation(t);
}

bool importDwgLayoutReference(OdDbBlockTableRecord* owner, OdDgReferenceAttachmentHeader* attachment,
                              OdDbDatabase* drawing, const OdString& path, const OdString& layoutName,
                              OdGeMatrix3d& /*transform*/, OdDbObjectId& block)
{
  OdDbDatabase* db = owner ? owner->database() : nullptr;
  if (!db || !drawing || !attachment)
    return false;
  drawing->setCurrentLayout(layoutName);
  if (drawing->getTILEMODE())
    return false;
  OdDbLayoutPtr layout = OdDbLayout::cast(drawing->currentLayoutId().openObject().get());
  if (layout.isNull())
    return false;
  OdDbBlockTableRecordPtr paper = OdDbBlockTableRecord::cast(layout->getBlockTableRecordId().openObject().get());
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
  if (paper.isNull() || blocks.isNull())
    return false;

  OdString base = path;
  base.replace(L'\\', L'/');
  base = afterLastSeparator(base);
  base.trimLeft();
  base.trimRight();
  if (base.getLength() > 4 && base.c_str()[base.getLength() - 4] == L'.')
    base = base.left(base.getLength() - 4);
  OdUInt32 k = 1;
  getNameCounter(base, k);
  OdString name = base;
  while (name.isEmpty() || blocks->has(name))
  {
    if (base.isEmpty())
      name.format(L"AnonymusLayout%u", k);
    else
      name.format(L"%ls_%u", base.c_str(), k);
    ++k;
  }
  setNameCounter(base, k + 1);
  name = repairedOrSame(name, db);

  OdDbBlockTableRecordPtr layoutBlock = OdDbBlockTableRecord::createObject();
  layoutBlock->setName(name);
  block = blocks->add(layoutBlock.get());

  OdDbObjectIdArray viewports, copies;
  for (OdDbObjectIteratorPtr it = paper->newIterator(); !it->done(); it->step())
  {
    OdDbEntityPtr entity = it->entity();
    if (entity.isNull())
      continue;
    (entity->isKindOf(OdDbViewport::desc()) ? viewports : copies).append(it->objectId());
  }
  if (!copies.isEmpty())
  {
    OdDbIdMapping mapping;
    mapping.setDestDb(db);
    drawing->wblockCloneObjects(copies, block, mapping, OdDb::DuplicateRecordCloning(1), false);
  }
  // The first viewport of a layout is the sheet's own: it shows no model.
  for (unsigned i = 1; i < viewports.size(); ++i)
  {
    OdDbViewportPtr viewport = OdDbViewport::cast(viewports[i].openObject().get());
    if (viewport.isNull())
      continue;
    const OdGeMatrix3d m = viewportModelToPaper(viewport.get());
    OdString viewName;
    viewName.format(L"%ls_viewport_%u", name.c_str(), i);
    const OdDbObjectId xref = addXrefBlock(db, path, repairedOrSame(viewName, db));
    OdDbBlockReferencePtr placed = OdDbBlockReference::createObject();
    placed->setDatabaseDefaults(db);
    layoutBlock->appendOdDbEntity(placed.get());
    placed->setBlockTableRecord(xref);
    placed->setBlockTransform(m);
    placed->setVisibility(viewport->isOn() ? OdDb::kVisible : OdDb::kInvisible);
    setViewportClipFilter(viewport.get(), placed.get(), m);
  }
  return true;
}

void setViewportClipFilter(const OdDbViewport* viewport, OdDbBlockReference* reference,
                           const OdGeMatrix3d& viewportTransform)
{
  if (!viewport || !reference)
    return;
  OdGiClipBoundary clip;
  clip.m_vNormal = OdGeVector3d::kZAxis;
  clip.m_ptPoint = viewport->centerPoint();
  clip.m_xToClipSpace = viewportTransform;
  clip.m_xInverseBlockRefXForm = OdGeMatrix3d::kIdentity;
  clip.m_bDrawBoundary = true;
  if (viewport->isNonRectClipOn())
  {
    OdDbEntityPtr entity = OdDbEntity::cast(viewport->nonRectClipEntityId().openObject().get());
    if (!entity.isNull())
    {
      OdGeExtents3d extents;
      const bool sized = entity->getGeomExtents(extents) == eOk && extents.isValidExtents();
      const double diagonal = sized ? extents.maxPoint().distanceTo(extents.minPoint()) : 0.0;
      OdClippingBoundaryCreate outline(diagonal > 0.0 ? diagonal / 1000.0 : 1e-6);
      outline.draw(entity.get());
      if (outline.loops().loopCount() > 0)
      {
        for (const OdGePoint3d& p : outline.loops().points())
          clip.m_Points.append(OdGePoint2d(p.x, p.y));
        setSpatialFilter(reference, clip, false);
        return;
      }
    }
  }
  // The corners are in the view's coordinates, whose origin is the view
  // target: they reach the sheet without the model's move to the target.
  const OdGeMatrix3d toPaper = viewportViewToPaper(viewport);
  const double h = viewport->viewHeight() / 2.0;
  const double w = viewport->width() * h / safeDivisor(viewport->height());
  const OdGePoint2d c = viewport->viewCenter();
  const OdGePoint3d corners[4] = {OdGePoint3d(c.x - w, c.y - h, 0.0), OdGePoint3d(c.x - w, c.y + h, 0.0),
                                  OdGePoint3d(c.x + w, c.y + h, 0.0), OdGePoint3d(c.x + w, c.y - h, 0.0)};
  for (OdGePoint3d p : corners)
  {
    p.transformBy(toPaper);
    clip.m_Points.append(OdGePoint2d(p.x, p.y));
  }
  setSpatialFilter(reference, clip, false);
}
} // namespace TD_DGN_IMPORT
