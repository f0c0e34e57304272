#include "models/DgModelOperations.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "database/DgDatabase.h"
#include "models/DgModelRecord.h"
#include "elements/DgOwnRecordElements.h"
#include "variables/DgVariablesList.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "elements/DgElementCopy.h"
#include "references/DgRasterAttachmentLink.h"
#include "references/DgReferenceRecord.h"
#include "linestyles/DgTableRecordClasses.h"
#include "tables/DgTables.h"
#include "models/DgViewClasses.h"
#include "OdError.h"
#include "cells/DgCellKinds.h"
#include "detailing/DgDetailingSymbol.h"
#include "references/DgRasterComponentElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"
#include "remapping/DgCloneRemap.h"
#include "storage/DgDatabaseHeaderData.h"
#include "storage/DgIdMapping.h"

namespace
{
// The element behind an id, erased or not, when it is in memory; erased
// elements are not opened through their ids, yet un-erasing needs them.
OdDgElementPtr inMemory(const OdDgElementId& id)
{
  OdDgElementStub* stub = id.stub();
  if (!stub || stub->hasFlag(OdDgStubFlags::kRestorePending) || !stub->object.get())
    return OdDgElementPtr();
  return OdDgElement::cast(stub->object.get());
}

template <class T> OdSmartPtr<T> openAs(const OdDgElementId& id, bool erasedToo)
{
  if (id.isNull())
    return OdSmartPtr<T>();
  if (id.isErased())
    return erasedToo ? OdSmartPtr<T>(T::cast(inMemory(id).get())) : OdSmartPtr<T>();
  return OdSmartPtr<T>(T::cast(id.openObject().get()));
}

std::vector<OdDgElementId> viewGroupMembers(OdDgDatabase* db)
{
  if (!db)
    return {};
  OdDgViewGroupTablePtr table = db->getViewGroupTable();
  return table.isNull() ? std::vector<OdDgElementId>() : table->members();
}

std::vector<OdDgElementId> namedViewMembers(OdDgDatabase* db)
{
  if (!db)
    return {};
  OdDgNamedViewTablePtr table = db->getNamedViewTable();
  return table.isNull() ? std::vector<OdDgElementId>() : table->members();
}

bool showsModel(const OdDgView& view, const OdDgModel& model)
{
  return view.getModelIndex() == static_cast<OdInt32>(model.getEntryId());
}

// Whether every view of the group shows this model. A group's own model
// index speaks for it when its views are not several models' views.
bool groupShowsOnly(const OdDgViewGroup& group, const OdDgModel& model)
{
  return !group.hasViewsOfSeveralModels() && group.getModelIndex() == static_cast<OdInt32>(model.getEntryId());
}
} // namespace

namespace
{
// A frame and its raster attachment name each other. A frame that comes
// with an attachment naming another frame (a copied frame beside its
// original) gets an attachment of its own: a copy, added to the model.
void bindRasterFrame(OdDgModel& model, OdDgRasterFrame& frame)
{
  // With its handle the frame takes the colours it still waits for.
  frame.resolveColorDefaults();
  const OdDgElementId attachmentId = frame.getRasterReferenceId();
  if (attachmentId.isNull() || attachmentId.isErased() || frame.elementId().getHandle() == 0)
    return;
  OdDgElementPtr attachment = attachmentId.openObject();
  if (attachment.isNull() || !attachment->isKindOf(OdDgRasterAttachmentHeader::desc()))
    return;
  const OdDgElementId named = odDgRasterAttachmentFrameId(*attachment);
  if (named == frame.elementId())
    return;
  if (named.isNull())
  {
    odDgRasterAttachmentSetFrameId(*attachment, frame.elementId());
    return;
  }
  OdDgElementPtr copy = OdDgElement::cast(attachment->isA()->create().get());
  odDgCopyElement(*copy, attachment.get());
  const OdDgElementId copyId = odDgModelAddElementToLists(model, copy.get());
  odDgRasterAttachmentSetFrameId(*copy, frame.elementId());
  frame.setCachedRasterReferenceId(copyId);
}
} // namespace

OdDgElementId odDgModelAddElementToLists(OdDgModel& model, OdDgElement* element)
{
  if (!element)
    throw OdError(eAlreadyInDb);
  const OdDgElementId self = model.elementId();
  OdDgDatabase* db = model.database();
  // Every element of a model passes here: each kind is asked for once.
  const bool graphic = dynamic_cast<OdDgGraphicsElement*>(element) != nullptr;
  OdDgVariablesList* variables = dynamic_cast<OdDgVariablesList*>(element);
  // The model's variables belong to one list: a second one is not taken.
  if (variables)
    for (const OdDgElementId& id : model.controlElementIds())
      if (!openAs<OdDgVariablesList>(id, false).isNull())
        return OdDgElementId();
  // The unit factor the element had before it joins: a solid keeps its
  // size when the model's units differ.
  const double factorBefore = graphic ? odDgGetElementScaleFactor(element) : 1.0;
  if (OdDgDatabase* own = element->elementId().database())
  {
    if (own != db)
      throw OdError(eWrongDatabase);
    if (!element->storedOwnerId().isNull() && element->storedOwnerId() != self)
      throw OdError(eInvalidOwnerObject);
  }
  else if (db)
  {
    // An element made outside the database may only have been told it
    // belongs with this one; it joins all the same.
    if (element->database() && element->database() != db)
      throw OdError(eWrongDatabase);
    // The owner is given as the element joins, so that those who hear of
    // the new element already see where it lives.
    db->addElement(element, 0, self);
  }
  const OdDgElementId id = element->elementId();
  if (graphic)
    model.graphicElementIds().push_back(id);
  else
    model.controlElementIds().push_back(id);
  element->storeOwnerId(self);
  if (!self.isNull())
    element->setLevelFromModel(true, true, &self);
  if (!self.isNull() && graphic)
  {
    const double factorAfter = odDgGetElementScaleFactor(element);
    odDgSetModelIdAndBRepFactor(element, self, factorAfter != 0.0 ? factorBefore / factorAfter : 1.0);
  }
  if (variables)
  {
    variables->ownChildren();
    variables->setUnitsInfo(model.getMasterUnit());
  }
  // Detailing symbols and raster frames are graphics elements: the others
  // need not be asked.
  static_assert(std::is_base_of<OdDgGraphicsElement, OdDgDetailingSymbolCellHeader2d>::value &&
                    std::is_base_of<OdDgGraphicsElement, OdDgDetailingSymbolCellHeader3d>::value &&
                    std::is_base_of<OdDgGraphicsElement, OdDgRasterFrame>::value,
                "only graphics elements are looked at for these kinds");
  if (graphic)
  {
    // A detailing symbol that joins marked for update places its children
    // now that they can be reached.
    if (OdDgDetailingSymbolImpl* symbol = odDgDetailingSymbolOf(element))
      symbol->rebuild(false, false);
    if (OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(element))
      bindRasterFrame(model, *frame);
  }
  // An attachment that shows a model of its own file joins the database's
  // index of such attachments, which tells them when that model changes.
  if (db && element->isKindOf(OdDgReferenceAttachmentHeader::desc()))
    db->referenceLinks().addReferenceLink(odDgReferenceSelfReferencedModel(*element), id);
  model.setContentChanged(true);
  return id;
}

OdDgElementId OdDgModel::addElement(OdDgElement* element)
{
  assertWriteEnabled();
  if (isReadOnly())
    throw OdError(eNotApplicable);
  const OdDgElementId id = odDgModelAddElementToLists(*this, element);
  setDisplayArrayDirty();
  return id;
}

std::vector<OdDgElementId> odDgModelViewGroupIds(const OdDgModel& model)
{
  std::vector<OdDgElementId> out;
  for (const OdDgElementId& id : viewGroupMembers(model.database()))
  {
    OdDgViewGroupPtr group = openAs<OdDgViewGroup>(id, false);
    if (!group.isNull() && group->getModelIndex() == static_cast<OdInt32>(model.getEntryId()))
      out.push_back(id);
  }
  return out;
}

std::vector<OdDgElementId> odDgModelNamedViewIds(const OdDgModel& model)
{
  std::vector<OdDgElementId> out;
  for (const OdDgElementId& id : namedViewMembers(model.database()))
  {
    OdDgViewPtr view = openAs<OdDgView>(id, false);
    if (!view.isNull() && showsModel(*view, model))
      out.push_back(id);
  }
  return out;
}

void odDgModelOnErase(OdDgModel& model)
{
  OdDgDatabase* db = model.database();
  if (!db)
    return;
  const OdDgElementId defaultModel = db->getDefaultModelId();
  OdDgModelPtr fallback = openAs<OdDgModel>(defaultModel, false);
  for (const OdDgElementId& id : viewGroupMembers(db))
  {
    OdDgViewGroupPtr group = openAs<OdDgViewGroup>(id, false);
    if (group.isNull())
      continue;
    if (groupShowsOnly(*group, model))
    {
      group->erase(true);
      continue;
    }
    if (!group->hasViewsOfSeveralModels())
      continue;
    for (const OdDgElementId& viewId : group->getViewIds())
    {
      OdDgViewPtr view = openAs<OdDgView>(viewId, false);
      if (!view.isNull() && showsModel(*view, model) && !fallback.isNull())
        view->setModelIndex(static_cast<OdInt32>(fallback->getEntryId()));
    }
  }
}

void odDgModelOnUnerase(OdDgModel& model)
{
  for (const OdDgElementId& id : viewGroupMembers(model.database()))
  {
    OdDgViewGroupPtr group = openAs<OdDgViewGroup>(id, true);
    if (group.isNull())
      continue;
    if (groupShowsOnly(*group, model))
    {
      if (id.isErased())
        group->erase(false);
      continue;
    }
    if (!group->hasViewsOfSeveralModels())
      continue;
    for (const OdDgElementId& viewId : group->getViewIds())
    {
      OdDgViewPtr view = openAs<OdDgView>(viewId, true);
      if (!view.isNull() && viewId.isErased() && showsModel(*view, model))
        view->erase(false);
    }
  }
}

OdResult OdDgModel::kindErase(bool erasing)
{
  OdDgDatabase* db = database();
  if (erasing && db)
  {
    const OdDgElementId defaultModel = db->getDefaultModelId();
    if (elementId() == defaultModel)
      return eCannotBeErasedByCaller;
    // By number: the database finds only loaded models by id.
    if (db->getActiveModelEntryId() == getEntryId() && !defaultModel.isNull())
      db->setActiveModelId(defaultModel);
    odDgModelOnErase(*this);
  }
  else if (!erasing)
    odDgModelOnUnerase(*this);
  return OdDgElement::subErase(erasing);
}

std::vector<OdDgElementId> odDgModelCollectReferences(const OdDgModel& model)
{
  std::vector<OdDgElementId> out;
  auto take = [&out](const OdDgElementId& id) {
    if (!id.isNull())
      out.push_back(id);
  };
  OdDgDatabase* db = model.database();
  const OdUInt32 style = model.getDefaultLineStyle();
  if (db && style > 7 && style < 0x7FFFFFFEu)
  {
    OdSmartPtr<OdDgLineStyleTable> styles = db->getLineStyleTable();
    if (!styles.isNull())
      take(styles->getAt(style));
  }
  take(model.getAcsElementId());
  for (const OdDgElementId& id : model.graphicElementIds())
    take(id);
  for (const OdDgElementId& id : model.controlElementIds())
    take(id);
  for (const OdDgElementId& id : odDgModelViewGroupIds(model))
    take(id);
  for (const OdDgElementId& id : odDgModelNamedViewIds(model))
    take(id);
  return out;
}

bool odDgModelTranslateReferences(OdDgModel& model, OdDgIdMapping& mapping)
{
  bool changed = false;
  const OdUInt32 style = model.getDefaultLineStyle();
  const OdUInt32 newStyle =
      static_cast<OdUInt32>(odDgRemapLineStyleEntryId(mapping, static_cast<OdInt32>(style)));
  if (newStyle != style)
  {
    model.setDefaultLineStyle(newStyle);
    changed = true;
  }
  // The handle is the source's: it names the ACS element's clone when that
  // came along, else it stays (the same element within one database).
  const OdUInt64 acs = model.fields().getInfo().acsElementHandle;
  OdDgDatabase* here = model.database();
  // A deep clone within one database may leave the origin unset.
  OdDgDatabase* origin = mapping.originDatabase() ? mapping.originDatabase() : here;
  if (acs != 0 && origin && here)
  {
    const OdUInt64 mapped = origin->remapElementHandle(acs, &mapping, false);
    const OdDgElementId clone = mapped != acs ? here->getElementId(mapped) : OdDgElementId();
    if (!clone.isNull())
    {
      model.setAcsElementId(clone);
      changed = true;
    }
  }
  const OdUInt32 color = model.getDefaultColor();
  const OdUInt32 newColor = odDgRemapColorIndex(mapping, color);
  if (newColor != color)
  {
    model.setDefaultColor(newColor);
    changed = true;
  }
  return changed;
}

namespace
{
// Every model of the database with whether it is erased: the model table's
// members, then loaded models the table does not list.
std::vector<std::pair<OdDgModelPtr, bool>> allModels(const OdDgDatabase* db)
{
  std::vector<std::pair<OdDgModelPtr, bool>> out;
  std::vector<OdDgElementId> seen;
  if (OdDgModelTablePtr table = const_cast<OdDgDatabase*>(db)->getModelTable())
    for (const OdDgElementId& id : table->members())
    {
      OdDgModelPtr m = openAs<OdDgModel>(id, true);
      if (!m.isNull())
      {
        out.emplace_back(m, id.isErased());
        seen.push_back(id);
      }
    }
  for (const OdDgModelPtr& m : db->models())
    if (!m.isNull() && (m->elementId().isNull() || std::find(seen.begin(), seen.end(), m->elementId()) == seen.end()))
      out.emplace_back(m, m->isErased());
  return out;
}
} // namespace

OdUInt32 odDgModelTableMaxEntryId(const OdDgDatabase* db)
{
  OdUInt32 largest = 0;
  if (!db)
    return 0;
  for (const auto& m : allModels(db))
    if (m.first->getEntryId() > largest)
      largest = m.first->getEntryId();
  return largest;
}

OdUInt32 odDgModelTableNextEntryId(OdDgDatabase* db)
{
  if (!db)
    throw OdError(eNotInDatabase);
  const OdInt32 stored = db->getLastModelId();
  OdUInt32 last = stored < 0 ? 0u : static_cast<OdUInt32>(stored);
  bool taken = false;
  for (const auto& m : allModels(db))
    if (!m.second && m.first->getEntryId() == last)
    {
      taken = true;
      break;
    }
  // A header that has numbered no model yet (-1 after a reset) gives the
  // default model's number, 0, while no live model has it.
  if (stored < 0 && !taken)
  {
    db->setLastModelId(0);
    return 0;
  }
  if (taken)
    last = odDgModelTableMaxEntryId(db);
  // The number after the largest one cannot wrap to 0, the default
  // model's number.
  if (last >= 0x7FFFFFFFu)
    throw OdError(eInvalidIndex);
  const OdUInt32 next = last + 1;
  db->setLastModelId(static_cast<OdInt32>(next));
  return next;
}

// ---------------------------------------------------------------------------
// Sheet values

SheetDefinition OdDgSheetModelValues::get() const
{
  return m_model.fields().sheetDefinition();
}

template <class F> void OdDgSheetModelValues::change(F f)
{
  m_model.assertWriteEnabled();
  CDGModel record = m_model.fields();
  f(record.sheetDefinition());
  OdDgModelBytes after = record.toStreamAsIs();
  if (after != m_model.headerData())
    m_model.setHeaderData(after);
}

void OdDgSheetModelValues::setShowSheetBoundary(bool on)
{
  change([&](SheetDefinition& s) { s.setShowSheetBoundary(on); });
}

void OdDgSheetModelValues::setShowPrintArea(bool on)
{
  change([&](SheetDefinition& s) { s.setShowPrintArea(on); });
}

void OdDgSheetModelValues::setExtensionValue(OdInt32 v)
{
  change([&](SheetDefinition& s) { s.setExtensionValue(v); });
}

void OdDgSheetModelValues::setSheetWidth(double w)
{
  change([&](SheetDefinition& s) { s.setWidth(w); });
}

void OdDgSheetModelValues::setSheetHeight(double h)
{
  change([&](SheetDefinition& s) { s.setHeight(h); });
}

OdGePoint2d OdDgSheetModelValues::getSheetOrigin() const
{
  const SheetDefinition s = get();
  return OdGePoint2d(s.getOriginX(), s.getOriginY());
}

void OdDgSheetModelValues::setSheetOrigin(const OdGePoint2d& origin)
{
  change([&](SheetDefinition& s) { s.setOrigin(origin.x, origin.y); });
}

void OdDgSheetModelValues::setSheetRotation(double r)
{
  change([&](SheetDefinition& s) { s.setRotation(r); });
}

void OdDgSheetModelValues::setLeftMargin(double m)
{
  change([&](SheetDefinition& s) { s.setLeftMargin(m); });
}

void OdDgSheetModelValues::setRightMargin(double m)
{
  change([&](SheetDefinition& s) { s.setRightMargin(m); });
}

void OdDgSheetModelValues::setTopMargin(double m)
{
  change([&](SheetDefinition& s) { s.setTopMargin(m); });
}

void OdDgSheetModelValues::setBottomMargin(double m)
{
  change([&](SheetDefinition& s) { s.setBottomMargin(m); });
}

void OdDgSheetModelValues::setSheetSizeName(const OdString& name)
{
  change([&](SheetDefinition& s) { s.setSizeName(name); });
}

void OdDgSheetModelValues::setStandardSheetSize(int index)
{
  change([&](SheetDefinition& s) { s.setStandardSheetSize(index); });
}

void OdDgSheetModelValues::setSheetUnit(const UnitDefinition& def)
{
  change([&](SheetDefinition& s) { s.setSheetUnit(def); });
}

// The sheet model's own operations: the sheet values of its header.
namespace
{
OdDgSheetModelValues sheetOf(const OdDgSheetModel& model)
{
  return OdDgSheetModelValues(const_cast<OdDgSheetModel&>(model));
}
} // namespace

bool OdDgSheetModel::getShowSheetBoundary() const { return sheetOf(*this).getShowSheetBoundary(); }
void OdDgSheetModel::setShowSheetBoundary(bool on) { sheetOf(*this).setShowSheetBoundary(on); }
bool OdDgSheetModel::getShowPrintArea() const { return sheetOf(*this).getShowPrintArea(); }
void OdDgSheetModel::setShowPrintArea(bool on) { sheetOf(*this).setShowPrintArea(on); }
OdInt32 OdDgSheetModel::getExtensionValue() const { return sheetOf(*this).getExtensionValue(); }
void OdDgSheetModel::setExtensionValue(OdInt32 value) { sheetOf(*this).setExtensionValue(value); }
double OdDgSheetModel::getSheetWidth() const { return sheetOf(*this).getSheetWidth(); }
void OdDgSheetModel::setSheetWidth(double width) { sheetOf(*this).setSheetWidth(width); }
double OdDgSheetModel::getSheetHeight() const { return sheetOf(*this).getSheetHeight(); }
void OdDgSheetModel::setSheetHeight(double height) { sheetOf(*this).setSheetHeight(height); }
OdGePoint2d OdDgSheetModel::getSheetOrigin() const { return sheetOf(*this).getSheetOrigin(); }
void OdDgSheetModel::setSheetOrigin(const OdGePoint2d& origin) { sheetOf(*this).setSheetOrigin(origin); }
double OdDgSheetModel::getSheetRotation() const { return sheetOf(*this).getSheetRotation(); }
void OdDgSheetModel::setSheetRotation(double rotation) { sheetOf(*this).setSheetRotation(rotation); }
double OdDgSheetModel::getLeftMargin() const { return sheetOf(*this).getLeftMargin(); }
void OdDgSheetModel::setLeftMargin(double margin) { sheetOf(*this).setLeftMargin(margin); }
double OdDgSheetModel::getRightMargin() const { return sheetOf(*this).getRightMargin(); }
void OdDgSheetModel::setRightMargin(double margin) { sheetOf(*this).setRightMargin(margin); }
double OdDgSheetModel::getTopMargin() const { return sheetOf(*this).getTopMargin(); }
void OdDgSheetModel::setTopMargin(double margin) { sheetOf(*this).setTopMargin(margin); }
double OdDgSheetModel::getBottomMargin() const { return sheetOf(*this).getBottomMargin(); }
void OdDgSheetModel::setBottomMargin(double margin) { sheetOf(*this).setBottomMargin(margin); }
OdString OdDgSheetModel::getSheetSizeName() const { return sheetOf(*this).getSheetSizeName(); }
void OdDgSheetModel::setSheetSizeName(const OdString& name) { sheetOf(*this).setSheetSizeName(name); }
void OdDgSheetModel::setStandardSheetSize(int index) { sheetOf(*this).setStandardSheetSize(index); }
UnitDefinition OdDgSheetModel::getSheetUnit() const { return sheetOf(*this).getSheetUnit(); }
void OdDgSheetModel::setSheetUnit(const UnitDefinition& unit) { sheetOf(*this).setSheetUnit(unit); }

OdResult odDgModelGetSheetBoundaryExtents(const OdDgModel& model, OdGeExtents3d& extents)
{
  std::vector<OdGePoint3d> corners;
  model.fields().computeSheetBoundary(corners);
  for (const OdGePoint3d& p : corners)
  {
    if (extents.isValidExtents())
      extents.addPoint(p);
    else
      extents.set(p, p);
  }
  return extents.isValidExtents() ? eOk : eInvalidExtents;
}

OdResult OdDgModel::getSheetBoundaryExtents(OdGeExtents3d& extents) const
{
  return odDgModelGetSheetBoundaryExtents(*this, extents);
}

// ---------------------------------------------------------------------------
// Display order

bool odDgModelBringToFront(OdDgModel& model, const std::vector<OdDgElementId>& ids)
{
  return model.changeDisplayOrder(ids, {}, 3);
}

bool odDgModelSendToBack(OdDgModel& model, const std::vector<OdDgElementId>& ids)
{
  return model.changeDisplayOrder(ids, {}, 0);
}

bool odDgModelBringInFrontOf(OdDgModel& model, const std::vector<OdDgElementId>& ids,
                             const std::vector<OdDgElementId>& referenceIds)
{
  return model.changeDisplayOrder(ids, referenceIds, 1);
}

bool odDgModelSendBehind(OdDgModel& model, const std::vector<OdDgElementId>& ids,
                         const std::vector<OdDgElementId>& referenceIds)
{
  return model.changeDisplayOrder(ids, referenceIds, 2);
}

void odDgModelInvalidateSymbologyCaches(const OdDgModel& model)
{
  auto drop = [](const OdDgElementId& id) {
    OdDgElementPtr e = inMemory(id);
    if (e.isNull() || id.isErased())
      return;
    e->popSymbologyCache();
    // Text nodes keep the symbology of their texts apart.
    if (OdDgTextNode2d::cast(e.get()).get() || OdDgTextNode3d::cast(e.get()).get())
      for (const OdDgElementId& child : e->childIds())
        if (OdDgElementPtr c = inMemory(child))
          c->popSymbologyCache();
  };
  for (const OdDgElementId& id : model.graphicElementIds())
    drop(id);
  for (const OdDgElementId& id : model.controlElementIds())
    drop(id);
}

OdUInt32 odDgModelTableAdd(OdDgDatabase* db, OdDgModel* model, bool createViewGroup)
{
  if (!db)
    throw OdError(eNotInDatabase);
  if (!model)
    throw OdError(eNotThatKindOfClass);
  OdDgModelTablePtr table = db->getModelTable(kDgOpenForWrite);
  if (table.isNull())
    throw OdError(eNotInDatabase);
  table->assertWriteEnabled();
  if (OdDgDatabase* own = model->database())
  {
    if (own != db)
      throw OdError(eWrongDatabase);
  }
  else
    db->addElement(model, 0, table->elementId());
  // The number first: a table that cannot give one keeps nothing.
  const OdUInt32 entryId = odDgModelTableNextEntryId(db);
  table->add(model->elementId());
  model->setEntryId(entryId);
  model->storeOwnerId(table->elementId());
  if (OdDgElementStub* stub = model->elementId().stub())
    stub->owner = table->elementId().stub();
  // The header names the model's element by handle.
  CDGModel record = model->fields();
  record.setOwnHandle(model->elementId().getHandle());
  // A new model starts its settings from the two values the database's
  // header data keeps for new models (a database that holds no header
  // data yet writes the defaults when it saves).
  CDGDatabaseHeaderData header;
  if (db->headerData().size() >= kDgHeaderFixedSize)
    header.readFromBytes(db->headerData().data(), db->headerData().size());
  record.setSettingsValues(header.getNewModelWord1(), header.getNewModelWord2());
  // A sheet model says so in its header, which is what the model index
  // of a save (and so the next read) takes its kind from.
  if (model->isKindOf(OdDgSheetModel::desc()) && record.getType() != 1)
    record.setType(1);
  model->setHeaderData(record.toStreamAsIs());
  // In its database the model binds its elements and lists the view groups
  // and named views that show it.
  model->setLevelFromModel(true);
  // The views of a new model's first group show what it holds.
  if (createViewGroup)
    if (OdDgViewGroupTablePtr groups = db->getViewGroupTable(kDgOpenForWrite))
    {
      groups->createModelViewGroup(model);
      model->applyFirstViewGroupSetting();
    }
  return entryId;
}

OdDgModelPtr odDgCreateDefaultModel(OdDgDatabase* db, bool is3d)
{
  if (!OdDgModel::desc())
    throw OdError(eNotInitializedYet);
  OdDgModelPtr model = OdDgModel::cast(OdDgModel::desc()->create().get());
  if (model.isNull())
    throw OdError(eNotInitializedYet);
  CDGModel record;
  record.setName(OdString("Model"));
  record.setDescription(OdString("Default Model"));
  record.set3d(is3d);
  model->setHeaderData(record.toStreamAsIs());
  odDgModelTableAdd(db, model.get(), true);
  return model;
}

OdResult odDgSheetModelGetGeomExtents(const OdDgModel& model, OdGeExtents3d& extents)
{
  const OdResult r = model.getGeomExtents(extents);
  if (r != eOk)
    return r;
  return extents.isValidExtents() ? eOk : eInvalidExtents;
}

OdDgElementId odDgModelTableGetAt(OdDgDatabase* db, const OdString& name)
{
  if (!db || name.isEmpty())
    return OdDgElementId();
  for (const auto& m : allModels(db))
    if (!m.second && m.first->getName().iCompare(name) == 0)
      return m.first->elementId();
  return OdDgElementId();
}

OdDgElementId odDgModelTableGetAtEntryId(OdDgDatabase* db, OdUInt32 entryId)
{
  if (!db)
    return OdDgElementId();
  for (const auto& m : allModels(db))
    if (!m.second && m.first->getEntryId() == entryId)
      return m.first->elementId();
  return OdDgElementId();
}
