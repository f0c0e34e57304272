#include "model/DgnModelImport.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbEntity.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgRecordOnlyElements.h"
#include "groups/DgNamedGroup.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "levels/DgElementVisibility.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgnLevelMasks.h"
#include "linkages/DgDependencyKinds.h"
#include "models/DgDisplayArray.h"
#include "models/DgReferenceMerge.h"
#include "colors/DgnColorIndexMap.h"
#include "protocol/OdDgnImportPE.h"
#include "references/DgRasterComponentElements.h"
#include "support/DgnImportSupport.h"
#include "tables/DgTables.h"
#include "viewflags/OdDgnImportViewFlags.h"
#include "tags/DgnTagImport.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgnReferenceImport.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Strict on both sides: a value counts as zero when it is neither above
// 1e-10 nor below -1e-10.
bool nearZero(double v) { return !(v > 1e-10) && !(v < -1e-10); }

// The element type of named group headers.
constexpr int kNamedGroupType = 110;

// Dropped elements between two hand-backs of their memory. A trim walks
// every heap (about 12 ms on a drawing of 50 000 elements), so not after
// each one; but the drawing's entities grow this thread's heap while the
// dropped elements' memory stays in the workers' heaps until a trim, and
// with too few trims the import's end, not the read, becomes the run's
// peak (10 000 drops free about 17 MB there).
constexpr OdUInt32 kDropsBetweenTrims = 10000;


// The element's importer, as its class carries it; each element is
// opened, imported and released before the next one.
void importElement(const OdDgElementId& id, OdDbBlockTableRecord* block)
{
  OdDgElementPtr element = id.openObject();
  if (element.isNull())
    return;
  OdDgnImportPEPtr importer = OdDgnImportPE::cast(element.get());
  if (!importer.isNull())
    importer->runImport(element.get(), block);
}

// The element kinds that neither look up other elements when imported
// (dimensions, tags, groups, references do) nor are looked up by others:
// cells, lines, line strings, shapes, text nodes, curves, complex chains
// and shapes, ellipses, arcs, texts and point strings.
bool isSelfContainedKind(OdInt32 type)
{
  switch (type)
  {
  case 2: case 3: case 4: case 6: case 7: case 11: case 12: case 14: case 15: case 16: case 17: case 22:
    return true;
  default:
    return false;
  }
}

bool isSelfContained(const OdDgElementId& id)
{
  OdDgElementPtr element = id.openObject();
  if (element.isNull())
    return true;
  if (!isSelfContainedKind(element->getElementType()))
    return false;
  for (const OdDgElementId& child : element->childIds())
    if (!isSelfContained(child))
      return false;
  return true;
}

// Whether the walk of the model's graphic elements may let each one go
// once it is imported. Only a V7 design file the run read itself into a
// database of its own qualifies (the database goes at the end of the run,
// and none of its elements can be read again from the file), and only
// when nothing imported later asks for an element imported earlier: no
// reference or raster attachment, and every element, with its components,
// of a self-contained kind.
bool dropsImportedElements(OdDgModel* model, bool withAttachments)
{
  const DgnImporter* importer = currentImporter();
  OdDgDatabase* db = model->database();
  if (!importer || !db || withAttachments || isNestedDrawingImport() || importer->dgnDatabase() != db ||
      !importer->propertyRecord().dgnDatabase.isNull() || db->getFileVersion() != 7)
    return false;
  for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
    if (!isSelfContained(it->item()))
      return false;
  return true;
}

OdDgViewPtr viewOfGroup(const OdDgElementId& groupId, OdUInt32 viewIndex, const OdDgElementId& modelId)
{
  OdDgElementPtr element = groupId.openObject();
  if (element.isNull())
    return OdDgViewPtr();
  OdDgViewGroupPtr group = OdDgViewGroup::cast(element.get());
  if (group.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDgElementPtr viewElement = group->getViewAt(OdUInt16(viewIndex)).openObject();
  OdDgViewPtr view = OdDgView::cast(viewElement.get());
  if (!view.isNull() && view->getModelId() == modelId)
    return view;
  return OdDgViewPtr();
}

// Switches the view and its level mask back off however the import ends.
class ModelImportState
{
public:
  ~ModelImportState()
  {
    if (m_viewPushed)
    {
      setCurrentView(nullptr);
      OdDgnImportViewFlags::popCurrent();
    }
    if (m_levelsPushed)
      popLevelMask();
    if (m_scalePushed)
      popLineStyleScale();
  }
  bool m_viewPushed = false;
  bool m_levelsPushed = false;
  bool m_scalePushed = false;
};

void moveAppendedEntities(OdDbBlockTableRecord* block, const std::vector<OdDbObjectId>& before,
                          const OdGeVector3d& offset)
{
  const OdGeMatrix3d move = OdGeMatrix3d::translation(offset);
  std::vector<OdDbObjectId> appended;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    if (!std::binary_search(before.begin(), before.end(), it->objectId()))
      appended.push_back(it->objectId());
  for (const OdDbObjectId& id : appended)
  {
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
    if (entity.isNull())
      continue;
    // A dimension takes its own picture block along. An entity that cannot
    // be shifted would stay off the rest of the drawing by the whole
    // origin: the run says so rather than keeping it quiet.
    if (entity->transformBy(move) != eOk)
      if (DgnImporter* importer = currentImporter())
        importer->countElementError(entity->isA()->name(),
                                    L"it cannot be moved by the model's global origin and stays off the drawing");
  }
}

// The members of a named group that lie in the model itself, in member
// order: one handle each, looked up in the model's database. Longer paths
// lead into references or cells, which the group cannot import from here.
// Reference attachments are members like any element: the import mode
// decides about them, not the collection.
std::vector<OdDgElementId> namedGroupMembers(const OdDgNamedGroupHeader& group, OdDgDatabase* db)
{
  std::vector<OdDgElementId> members;
  if (!db)
    return members;
  const OdUInt32 count = group.getMemberCount();
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdDgNamedGroupItem member = group.getMember(i);
    if (member.getPathLength() == 1)
      members.push_back(db->getElementId(member.path()[0]));
  }
  return members;
}

std::vector<OdDbObjectId> blockEntities(OdDbBlockTableRecord* block)
{
  std::vector<OdDbObjectId> ids;
  for (OdDbObjectIteratorPtr it = block->newIterator(true, false); !it->done(); it->step(false, false))
    ids.push_back(it->objectId());
  std::sort(ids.begin(), ids.end());
  return ids;
}
} // namespace

OdUInt32 currentXRefImportMode()
{
  const DgnImporter* importer = currentImporter();
  return importer ? importer->propertyRecord().xrefImportMode : 2;
}

double modelLineStyleScale(const OdDgModel* model)
{
  double s = model->getLineStyleScale();
  if (model->getFlagBit13())
  {
    if (nearZero(s))
      s = 1.0;
    double t = model->getAnnotationScale();
    if (nearZero(t))
      t = 1.0;
    s = t * s;
  }
  else if (model->getFlagBit5())
    s = model->getAnnotationScale();
  if (nearZero(s))
  {
    const OdDgDatabase* db = model->database();
    s = db ? db->getLineStyleScale() : 0.0;
    if (nearZero(s))
      s = 1.0;
  }
  return s;
}

void orderReferences(const std::vector<OdUInt64>& order, std::vector<OdDgElementId> collected,
                     std::vector<OdDgElementId>& before, std::vector<OdDgElementId>& after)
{
  bool inFront = true;
  for (OdUInt64 handle : order)
  {
    if (handle == 0)
    {
      inFront = false;
      continue;
    }
    auto found = std::find_if(collected.begin(), collected.end(),
                              [handle](const OdDgElementId& id) { return id.getHandle() == handle; });
    if (found == collected.end())
      continue;
    (inFront ? before : after).push_back(*found);
    collected.erase(found);
  }
  after.insert(after.end(), collected.begin(), collected.end());
}

OdDgViewPtr findModelView(OdDgModel* model, OdUInt32 viewIndex)
{
  if (!model || viewIndex > 7)
    return OdDgViewPtr();
  OdDgDatabase* db = model->database();
  if (!db)
    return OdDgViewPtr();
  const OdDgElementId modelId = model->elementId();
  OdDgViewPtr view;
  // The design file header names one view group, the active one: it is
  // asked once whether the active model or any other, since its views
  // may show other models too.
  const OdDgElementId headerGroup = db->getActiveViewGroupId();
  if (!headerGroup.isNull())
    view = viewOfGroup(headerGroup, viewIndex, modelId);
  if (!view.isNull())
    return view;
  OdDgViewGroupTablePtr groups = db->getViewGroupTable();
  if (groups.isNull())
    return view;
  for (OdDgElementIteratorPtr it = groups->createIterator(); !it->done(); it->step())
  {
    OdDgElementPtr element = it->item().openObject();
    OdDgViewGroupPtr group = OdDgViewGroup::cast(element.get());
    if (group.isNull())
      throw OdError(eNotThatKindOfClass);
    if (group->getModelId() != modelId)
      continue;
    // Only the first group of the model is searched.
    for (OdDgElementIteratorPtr views = group->createIterator(); !views->done(); views->step())
    {
      const OdDgElementId viewId = views->item();
      OdDgViewPtr candidate = OdDgView::cast(viewId.isNull() ? nullptr : viewId.openObject().get());
      if (!candidate.isNull() && candidate->getIndex() == viewIndex)
        return candidate;
    }
    break;
  }
  return view;
}

bool pushModelViewFlags(OdDgModel* model, OdUInt32 viewIndex)
{
  if (!currentImportContext() || !getCurrentView().isNull() || viewIndex > 7)
    return false;
  OdDgViewPtr view = findModelView(model, viewIndex);
  if (view.isNull())
    return false;
  setCurrentView(view.get());
  OdDgnImportViewFlags flags;
  flags.setFromView(view.get());
  OdDgnImportViewFlags::clearStack();
  flags.pushCurrent();
  return true;
}

void pushModelLevelVisibility(OdDgModel* model, OdUInt32 viewIndex)
{
  if (!model || viewIndex > 7)
    return;
  OdDgDatabase* db = model->database();
  OdSmartPtr<OdDgLevelTable> levels = db ? db->getLevelTable() : OdSmartPtr<OdDgLevelTable>();
  const OdDgElementId attachmentId = getCurrentXRefAttachment();
  if (!attachmentId.isNull())
  {
    OdDgElementPtr attachment = attachmentId.openObject();
    if (!attachment.isNull() && !attachment->isKindOf(OdDgReferenceAttachmentHeader::desc()))
      throw OdError(eNotThatKindOfClass);
    OdSmartPtr<OdDgLevelMask> levelMask;
    if (!attachment.isNull() &&
        getCurrentReferenceLevelMask(static_cast<const OdDgReferenceAttachmentHeader*>(attachment.get()),
                                     static_cast<OdInt8>(viewIndex), levelMask))
    {
      pushLevelMask(levelMask.get(), levels.get(), true);
      return;
    }
  }
  OdDgViewPtr view = findModelView(model, viewIndex);
  if (!view.isNull())
  {
    OdDgElementPtr first;
    for (const OdDgElementId& child : view->childIds())
      if (!child.isNull() && !child.isErased())
      {
        first = child.openObject();
        break;
      }
    if (OdDgLevelMask* levelMask = OdDgLevelMask::cast(first.get()).get())
    {
      pushLevelMask(levelMask, levels.get(), true);
      return;
    }
  }
  pushLevelMask(nullptr, levels.get(), true);
}

void importModel(OdDgModel* model, OdDbBlockTableRecord* block, bool keepGlobalOrigin, OdUInt32 viewIndex,
                 bool setLineWeightDisplay)
{
  if (!model || !block)
    throw OdError(eNullObjectPointer);
  const std::vector<OdDbObjectId> before = blockEntities(block);
  ModelImportState state;
  double scale = 1.0;
  if (!getLineStyleScale(scale) && currentImportContext())
  {
    pushLineStyleScale(modelLineStyleScale(model));
    state.m_scalePushed = true;
  }
  state.m_viewPushed = pushModelViewFlags(model, viewIndex);
  if (state.m_viewPushed && setLineWeightDisplay && block->database())
    block->database()->setLWDISPLAY(getCurrentView()->getViewFlag3());
  if (viewIndex <= 7 && currentImportContext())
  {
    pushModelLevelVisibility(model, viewIndex);
    state.m_levelsPushed = true;
  }
  applyLevelVisibility(model->database());
  const bool withReferences = currentXRefImportMode() != 0;
  setBackgroundColor(model->getBackgroundColor());

  std::vector<OdDgElementId> backRasters, otherRasters, references, referencesBefore, referencesAfter;
  std::vector<OdUInt64> order;
  bool ordered = false;
  for (OdDgElementIteratorPtr it = model->createControlElementsIterator(); !it->done(); it->step())
  {
    OdDgElementPtr element = it->item().openObject();
    if (element.isNull())
      continue;
    if (OdDgRasterAttachmentHeader* raster = OdDgRasterAttachmentHeader::cast(element.get()).get())
      (raster->getDisplayPlane() == 1 ? backRasters : otherRasters).push_back(element->elementId());
    else if (!withReferences)
      continue;
    else if (element->isKindOf(OdDgReferenceAttachmentHeader::desc()))
      references.push_back(element->elementId());
    else if (element->isKindOf(OdDgReferenceOrder::desc()))
    {
      // A later order replaces an earlier one; an unreadable one counts
      // as none.
      std::vector<OdUInt64> handles;
      if (odDgReadReferenceOrder(*element, handles))
      {
        order = handles;
        ordered = true;
      }
    }
  }
  if (ordered)
    orderReferences(order, references, referencesBefore, referencesAfter);
  else
    referencesAfter = references;

  // Tags met before the cell they belong to wait for the whole walk.
  WaitingTagsScope waitingTags;
  for (const OdDgElementId& id : backRasters)
    importElement(id, block);
  for (const OdDgElementId& id : referencesBefore)
    importElement(id, block);
  // A large drawing's elements and the entities made of them need not
  // all be in memory at once.
  OdUInt32 dropped = 0;
  // About one entity an element: the drawing makes room for them at once.
  if (OdDbDatabase* database = block->database())
    database->reserveObjects(model->getGraphicElementCount());
  const bool drop = dropsImportedElements(model, !references.empty() || !backRasters.empty() || !otherRasters.empty());
  for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
  {
    importElement(it->item(), block);
    if (drop)
    {
      odDgDropResidentElement(it->item());
      // The elements were made on the read's worker threads, in heaps this
      // thread's entities do not take memory from: now and then what the
      // dropped ones held goes back to the system.
      if (++dropped % kDropsBetweenTrims == 0)
        malloc_trim(0);
    }
  }
  for (const OdDgElementId& id : referencesAfter)
    importElement(id, block);
  for (const OdDgElementId& id : otherRasters)
    importElement(id, block);
  waitingTags.importWaitingTags();

  if (!keepGlobalOrigin)
  {
    const OdGePoint3d origin = model->getGlobalOrigin();
    if (origin != OdGePoint3d::kOrigin)
      moveAppendedEntities(block, before, OdGePoint3d::kOrigin - origin);
  }
}

void importModelNamedGroup(OdDgModel* model, const OdString& groupName, OdDbBlockTableRecord* block,
                           OdUInt32 viewIndex)
{
  if (!model || !block)
    return;
  ModelImportState state;
  if (viewIndex <= 7 && currentImportContext())
  {
    pushModelLevelVisibility(model, viewIndex);
    state.m_levelsPushed = true;
  }
  const bool withReferences = currentXRefImportMode() != 0;
  // The first named group of that name decides, even without members.
  OdDgNamedGroupHeaderPtr group;
  for (OdDgElementIteratorPtr it = model->createControlElementsIterator(); !it->done() && group.isNull(); it->step())
  {
    OdDgElementPtr element = it->item().openObject();
    if (element.isNull() || element->getElementType() != kNamedGroupType)
      continue;
    // A named group record that is no named group cannot say its members.
    OdDgNamedGroupHeaderPtr candidate = OdDgNamedGroupHeader::cast(element.get());
    if (candidate.isNull())
      throw OdError(eNotThatKindOfClass);
    if (candidate->getName() == groupName)
      group = candidate;
  }
  if (group.isNull())
  {
    importModel(model, block, false, viewIndex, false);
    return;
  }
  WaitingTagsScope waitingTags;
  for (const OdDgElementId& id : namedGroupMembers(*group, model->database()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr element = id.openObject();
    if (element.isNull() || (!withReferences && element->isKindOf(OdDgReferenceAttachmentHeader::desc())))
      continue;
    OdDgnImportPEPtr importer = OdDgnImportPE::cast(element.get());
    if (!importer.isNull())
      importer->runImport(element.get(), block);
  }
  waitingTags.importWaitingTags();
}
} // namespace TD_DGN_IMPORT
