// Copies of elements inside one database and into another.
#include <algorithm>
#include <cstdio>
#include <set>

#include "cloning/DgCloningServices.h"
#include "cloning/DgCloneFilers.h"
#include "elements/DgComplexTree.h"
#include "texttables/DgTablePrototype.h"
#include "registry/DgRegistryClasses.h"
#include "remapping/DgCloneRemap.h"
#include "storage/DgReportingFiler.h"
#include "elements/DgHatchPatterns.h"
#include "linkages/DgHatchPatternKinds.h"
#include "dimensions/DgDimStyleRecord.h"
#include "database/DgDatabase.h"
#include "record/DgRecordView.h"
#include "extensions/DgNamedControls.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "database/DgRxEvent.h"
#include "cells/DgSharedCellCloning.h"
#include "cells/DgSharedCellElements.h"
#include "models/DgModelOperations.h"
#include "models/DgViewClasses.h"
#include "record/DgXAttributes.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "detailing/DgDetailingSymbol.h"
#include "geometry/DgMeshElements.h"
#include "geometry/DgMultilineElements.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLinkSetElement.h"
#include "lights/DgLightElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "references/DgRasterComponentElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "ecschemas/DgECSchemaElement.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "environment/DgEnvironmentMapTable.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"
#include "references/DgReferenceAttachment.h"
#include "tags/DgTagElements.h"
#include "terrain/DgTerrainElements.h"
#include "texttables/DgTableElement.h"
#include "variables/DgParameterStorage.h"

namespace
{
void addToModel(OdDgModel& model, OdDgElement* clone, bool control);
}

OdDgElementId OdDgDatabase::cloneElement(OdDgElement* source, const OdDgElementId& ownerId, OdDgIdMapping* mapping,
                                         bool ownerTranslated, OdDgFiler* written)
{
  // Components are cloned depth first with a stack of our own: a file can
  // nest complex elements deeper than the call stack would allow.
  struct Job
  {
    OdDgElementPtr source;
    OdDgElementId owner;
    OdDgElementPtr parentClone;     // takes the clone as its component; null for the first
    bool ownerTranslated;
    bool control;                   // of a model's control list
  };
  // Clone context 6 asks for no copy: the element answers itself.
  if (mapping->cloneContext() == 6)
    return source->elementId();
  std::vector<Job> jobs;
  jobs.push_back({OdDgElementPtr(source), ownerId, OdDgElementPtr(), ownerTranslated, false});
  OdDgElementId first;
  while (!jobs.empty())
  {
    Job job = std::move(jobs.back());
    jobs.pop_back();
    OdDgIdPair known(job.source->elementId());
    OdDgModel* parentModel = dynamic_cast<OdDgModel*>(job.parentClone.get());
    // A clone an aborted transaction took back is made again.
    if (mapping->lookup(known) && known.cloned && !known.value.isNull() && !known.value.isErased())
    {
      // An element of a model that was cloned before stays where it went.
      if (parentModel)
        continue;
      if (job.parentClone.get())
        job.parentClone->appendChildId(known.value);
      else
        first = known.value;
      continue;
    }
    if (dynamic_cast<OdDgNonDBROCollection*>(job.source.get()))
      throw OdError(eNotApplicable, OdString("Collections are not cloned as elements"));
    const OdDgModel* sourceModel = dynamic_cast<const OdDgModel*>(job.source.get());
    OdRxObjectPtr obj = job.source->isA()->create();
    OdDgElementPtr clone = OdDgElement::cast(obj.get());
    if (clone.isNull())
      throw OdError(eNotThatKindOfClass);
    // A model has no element record: its header and unit state make it.
    if (sourceModel)
    {
      OdDgModel* model = static_cast<OdDgModel*>(clone.get());
      model->copyModelFieldsFrom(*sourceModel);
      model->setEntryId(sourceModel->getEntryId());
    }
    // The record as the element holds it now (linkages and fields changed
    // since it was read included), and its X-attributes; the components
    // are cloned after it.
    // Elements that keep live data beside their stored X-attributes (a
    // link set's tree) write it back first, or the clone would carry what
    // was last read.
    if (auto* prep = dynamic_cast<OdDgSavePreparation*>(job.source.get()))
      if (prep->prepareCopySource())
        prep->prepareForSave();
    // Item-type instances edited since the last write live only in the
    // element's cache: stored first, or the clone would lose them.
    job.source->saveItemTypeInstances();
    OdDgByteArray record;
    job.source->writeRecord(record);
    // The element the caller wrote into a filer is copied by reading it
    // back from there; its components go record to record.
    if (written && job.source.get() == source && record.size() >= OdDgRecord::kHeaderSize)
    {
      written->seek(0, 0);
      const OdResult read = clone->readElement(written);
      if (read != eOk)
        throw OdError(read);
    }
    else if (record.size() >= OdDgRecord::kHeaderSize)
    {
      OdDgRecordKey key;
      key.read(record.data(), record.size(), job.source->recordSubType());
      clone->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
      clone->keepRangeStateOf(*job.source);
    }
    // A text table holds its data in memory, not in its record: the copy
    // takes it whole (edits not yet stored included), or it would stand
    // empty and its next save would store no cells.
    if (dynamic_cast<OdDgTableElement*>(job.source.get()))
      clone->copyRecordFrom(*job.source);
    const OdDgElementId id = addElementAsElement(clone.get(), 0, job.owner);
    // The X-attribute set names its owner by handle: the clone's, or the
    // set would be filed under the source's handle, a stranger here.
    OdDgByteArray xattr = job.source->xAttributeSet();
    if (!xattr.empty())
    {
      OdDgRawXAttributeSet set;
      if (set.parse(xattr.data(), xattr.size()))
      {
        set.setOwnerHandle(id.getHandle());
        const OdDgXAttributeBytes bytes = set.toBytes();
        xattr.assign(bytes.begin(), bytes.end());
      }
    }
    clone->setXAttributeSet(xattr);
    mapping->assign(OdDgIdPair(job.source->elementId(), id, true, job.ownerTranslated, true));
    if (parentModel)
      addToModel(*parentModel, clone.get(), job.control);
    else if (job.parentClone.get())
      job.parentClone->appendChildId(id);
    else
      first = id;
    // A model's elements come along with it, each into the list it was in.
    std::vector<OdDgElementId> children = job.source->childIds();
    std::size_t graphicCount = children.size();
    if (sourceModel)
    {
      children = sourceModel->graphicElementIds();
      graphicCount = children.size();
      children.insert(children.end(), sourceModel->controlElementIds().begin(), sourceModel->controlElementIds().end());
    }
    for (std::size_t i = children.size(); i-- > 0;)
    {
      if (children[i].isNull() || children[i].isErased())
        continue;
      OdDgElementPtr child = children[i].openObject();
      if (child.get())
        jobs.push_back({child, id, clone, true, i >= graphicCount});
    }
  }
  return first;
}

namespace
{
// A clone joins its owner: the element and its stub name it.
void linkOwner(OdDgElement* clone, const OdDgElementId& ownerId)
{
  clone->storeOwnerId(ownerId);
  if (OdDgElementStub* stub = clone->elementId().stub())
    stub->owner = ownerId.stub();
}

// A clone joins a model's graphic or control list: the list its source
// was in. Files keep elements of every class in either list.
void addToModel(OdDgModel& model, OdDgElement* clone, bool control)
{
  linkOwner(clone, model.elementId());
  (control ? model.controlElementIds() : model.graphicElementIds()).push_back(clone->elementId());
  model.setContentChanged(true);
}

// Whether the element is in its model's control list.
bool isModelControlElement(const OdDgElementId& id)
{
  OdDgElementPtr e = id.openObject();
  OdDgElementPtr owner = e.isNull() ? OdDgElementPtr() : e->storedOwnerId().openObject();
  const OdDgModel* model = dynamic_cast<const OdDgModel*>(owner.get());
  if (!model)
    return false;
  const std::vector<OdDgElementId>& control = model->controlElementIds();
  return std::find(control.begin(), control.end(), id) != control.end();
}

bool isTableRecordUnderTable(const OdDgElement* clone, const OdDgElement* owner)
{
  return owner && clone && owner->recordType() == 96 && clone->recordType() == 95;
}

constexpr OdUInt32 kDisplayStyleDocumentHandler = 0x58660000;

bool isTagSetTableEntry(const OdDgElement* e)
{
  return e->isKindOf(OdDgTagDefinitionSet::desc()) || e->isKindOf(OdDgItemTypeLibrary::desc()) ||
         e->isKindOf(OdDgXMLCustomSchemaContainer::desc()) || e->isKindOf(OdDgECSchema::desc());
}

// The name of a named non-model element, and a new one for it.
OdString controlName(const OdDgElement* e)
{
  if (const OdDgSharedCellDefinition* d = dynamic_cast<const OdDgSharedCellDefinition*>(e))
    return d->getName();
  if (const OdDgColorBook* b = dynamic_cast<const OdDgColorBook*>(e))
    return b->getName();
  if (const OdDgView* v = dynamic_cast<const OdDgView*>(e))
    return v->getName();
  if (const OdDgModel* m = dynamic_cast<const OdDgModel*>(e))
    return m->getName();
  if (const OdDgLinkSet* l = dynamic_cast<const OdDgLinkSet*>(e))
    return l->getName();
  if (isTagSetTableEntry(e))
    return odDgTagSetTableEntryName(*e);
  if (e->isKindOf(OdDgElementTemplate::desc()))
    return odDgElementTemplateName(*e);
  if (e->isKindOf(OdDgDisplayStyleTableRecord::desc()))
    return odDgDisplayStyleName(*e);
  if (e->isKindOf(OdDgPrototypeElement::desc()))
    return odDgPrototypeName(*e);
  return OdString();
}

void setControlName(OdDgElement* e, const OdString& name)
{
  if (OdDgSharedCellDefinition* d = dynamic_cast<OdDgSharedCellDefinition*>(e))
    d->setName(name);
  else if (OdDgColorBook* b = dynamic_cast<OdDgColorBook*>(e))
    b->setName(name);
  else if (OdDgView* v = dynamic_cast<OdDgView*>(e))
    v->setName(name);
  else if (OdDgModel* m = dynamic_cast<OdDgModel*>(e))
    m->setName(name);
  else if (e->isKindOf(OdDgTagDefinitionSet::desc()))
    odDgSetTagDefinitionSetName(*e, name);
  else if (e->isKindOf(OdDgElementTemplate::desc()))
  {
    OdDgTemplateHeader header;
    odDgReadTemplateHeader(*e, header);
    header.name = name;
    odDgWriteTemplateHeader(*e, header);
  }
  else if (e->isKindOf(OdDgDisplayStyleTableRecord::desc()))
    odDgSetDisplayStyleName(*e, name);
}

// A table record's name: line styles keep theirs in their fixed fields,
// the other records in their name string linkage.
OdString recordName(const OdDgElement* record)
{
  if (const OdDgTableRecord* r = dynamic_cast<const OdDgTableRecord*>(record))
    return r->getName();
  return odDgTableRecordName(record);
}

OdDgElementId recordNamed(const OdDgElement* table, const OdString& name, const OdDgElement* except)
{
  if (name.isEmpty())
    return OdDgElementId();
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isErased() || (except && id == except->elementId()))
      continue;
    OdDgElementPtr r = id.openObject();
    if (r.get() && recordName(r.get()) == name)
      return id;
  }
  return OdDgElementId();
}

bool isReferenceLevelTable(OdDgDatabase* database, const OdDgElementId& table)
{
  return database && !database->attachmentOfLevelTable(table).isNull();
}

// Font records keep the name their number goes with.
// So do line styles without flag bit 0.
bool tableAllowsRename(const OdDgElement* table, const OdDgElement* record)
{
  if (table->isKindOf(OdDgFontTable::desc()))
    return false;
  if (const OdDgLineStyleTableRecord* style = dynamic_cast<const OdDgLineStyleTableRecord*>(record))
    return style->getFlagBit0();
  return true;
}
// A clone whose name the destination holds (`existing`), settled by the
// mapping's name-conflict mode: 2 replaces the holder; where renaming is
// allowed, 3 and 4 add the clone under the first free mangled name
// (counting from 0) and 5 strips the name, replacing the holder of the
// stripped name or adding the clone under it. Every other case is the
// caller's `otherwise`. `holder` answers the id holding a name, or null.
template <class Holder, class Add, class Replace, class Otherwise>
bool settleNameConflict(const OdString& name, const OdDgElementId& existing, OdDgIdMapping* mapping,
                        bool allowRename, Holder holder, Add add, Replace replace, Otherwise otherwise)
{
  const int mode = mapping->nameConflictMode();
  if (mode == 2)
    return replace(existing);
  if (allowRename && (mode == 3 || mode == 4))
  {
    const OdString prefix = OdDgDatabase::cloneNamePrefix(mapping);
    OdString candidate;
    for (int n = 0;; ++n)
    {
      candidate = OdDgDatabase::makeCloneName(name, mode, n, prefix);
      if (holder(candidate).isNull())
        break;
    }
    return add(&candidate);
  }
  if (allowRename && mode == 5)
  {
    const OdString base = OdDgDatabase::makeCloneName(name, 5, 0, OdString());
    const OdDgElementId baseHolder = holder(base);
    return baseHolder.isNull() ? add(&base) : replace(baseHolder);
  }
  return otherwise();
}
} // namespace

void OdDgDatabase::replaceByClone(const OdDgElementId& keep, OdDgElement* clone)
{
  // The existing record takes the clone's contents under its own identity:
  // handle, place in the table and owner stay.
  OdDgElementPtr target = openForWrite(keep);
  if (target.isNull())
    return;
  const OdString keptName = recordName(target.get());
  const OdString keptControlName = controlName(target.get());
  // A display style is named by views through the id of its style
  // document: the kept style keeps that id.
  const std::vector<OdDgXAttributeEntry> keptStyle = target->getXAttributes(kDisplayStyleDocumentHandler);
  OdDgByteArray r = clone->recordBytes();
  if (r.size() >= OdDgRecord::kHeaderSize)
  {
    OdDgRecordEditor(r).setElementId(keep.getHandle());
    OdDgRecordKey key;
    key.read(r.data(), r.size(), target->recordSubType());
    target->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
    target->keepRangeStateOf(*clone);
  }
  target->setXAttributeSet(clone->xAttributeSet());
  // A stripped name replaces the record of the stripped name: that name stays.
  if (!keptName.isEmpty() && recordName(target.get()) != keptName)
  {
    if (OdDgLineStyleTableRecord* style = dynamic_cast<OdDgLineStyleTableRecord*>(target.get()))
      style->setName(keptName);
    else
      odDgSetTableRecordName(target.get(), keptName);
  }
  if (!keptStyle.empty())
  {
    const std::vector<OdDgXAttributeEntry> style = target->getXAttributes(kDisplayStyleDocumentHandler);
    if (!style.empty() && style.front().xAttributeId != keptStyle.front().xAttributeId)
    {
      target->removeXAttributes(kDisplayStyleDocumentHandler);
      target->addXAttribute(kDisplayStyleDocumentHandler, keptStyle.front().xAttributeId,
                            OdDgByteArray(style.front().data.begin(), style.front().data.end()));
    }
  }
  if (!keptControlName.isEmpty() && controlName(target.get()) != keptControlName)
    setControlName(target.get(), keptControlName);
  OdDgModel* keptModel = dynamic_cast<OdDgModel*>(target.get());
  OdDgModel* cloneModel = dynamic_cast<OdDgModel*>(clone);
  if (keptModel && cloneModel)
    replaceModelContent(*keptModel, *cloneModel);
  // Components go with the contents: the clone's take the old ones' place.
  if (!clone->childIds().empty() || !target->childIds().empty())
  {
    const std::vector<OdDgElementId> old = target->childIds();
    for (const OdDgElementId& child : old)
    {
      target->removeChildId(child);
      if (!child.isErased())
        eraseElement(child, true);
    }
    const std::vector<OdDgElementId> taken = clone->childIds();
    for (const OdDgElementId& child : taken)
    {
      clone->removeChildId(child);
      target->appendChildId(child);
      if (OdDgElementPtr c = child.openObject())
        linkOwner(c.get(), keep);
    }
  }
  if (!clone->isErased())
    eraseElement(clone->elementId(), true);
}

void OdDgDatabase::replaceModelContent(OdDgModel& kept, OdDgModel& clone)
{
  // The kept model's name and entry id stay: views and references name it
  // by them. Its elements give way to the clone's.
  const OdString name = kept.getName();
  kept.copyModelFieldsFrom(clone);
  kept.setName(name);
  for (std::vector<OdDgElementId>* list : {&kept.graphicElementIds(), &kept.controlElementIds()})
  {
    const std::vector<OdDgElementId> old = *list;
    list->clear();
    for (const OdDgElementId& id : old)
      if (!id.isNull() && !id.isErased())
        eraseElement(id, true);
  }
  const std::vector<OdDgElementId> graphic = std::move(clone.graphicElementIds());
  const std::vector<OdDgElementId> control = std::move(clone.controlElementIds());
  clone.graphicElementIds().clear();
  clone.controlElementIds().clear();
  for (const auto* list : {&graphic, &control})
    for (const OdDgElementId& id : *list)
      if (OdDgElementPtr e = id.openObject())
        addToModel(kept, e.get(), list == &control);
  kept.setDisplayArrayDirty();
}

bool OdDgDatabase::replaceForPair(const OdDgElementId& keep, OdDgElement* clone, OdDgIdPair& pair)
{
  replaceByClone(keep, clone);
  pair.value = keep;
  pair.cloned = true;      // the kept record holds the clone's references now
  return true;
}

bool OdDgDatabase::placeNamedControlElement(OdDgElement* clone, const OdDgNonDBROCollection* collection,
                                            OdDgIdMapping* mapping, OdDgIdPair& pair, bool allowRename)
{
  if (!clone || !collection)
    return false;
  const OdString name = controlName(clone);
  auto holder = [&](const OdString& n) {
    if (n.isEmpty())
      return OdDgElementId();
    for (const OdDgElementId& id : collection->members())
      if (!id.isErased() && id != clone->elementId())
        if (OdDgElementPtr e = id.openObject())
          if (controlName(e.get()) == n)
            return id;
    return OdDgElementId();
  };
  auto add = [&](const OdString* newName) {
    if (newName)
      setControlName(clone, *newName);
    placeInNonModelCollection(clone);
    pair.value = clone->elementId();
    return true;
  };
  auto replace = [&](const OdDgElementId& keep) {
    pair.primary = false;
    return replaceForPair(keep, clone, pair);
  };
  const OdDgElementId existing = holder(name);
  if (existing.isNull())
    return add(nullptr);
  // Both stay otherwise: the collection then holds two of that name.
  return settleNameConflict(name, existing, mapping, allowRename, holder, add, replace, [&] { return add(nullptr); });
}

bool OdDgDatabase::placeNamedTableRecord(OdDgElement* clone, OdDgElement* table, OdDgIdMapping* mapping,
                                         OdDgIdPair& pair, bool allowRename)
{
  if (!table || !clone)
    return false;
  recordChange(table->elementId());
  const OdString name = recordName(clone);
  const OdDgElementId existing = recordNamed(table, name, clone);
  auto add = [&](const OdString* newName) {
    OdDgLineStyleTable* styles = dynamic_cast<OdDgLineStyleTable*>(table);
    OdDgLineStyleTableRecord* style = dynamic_cast<OdDgLineStyleTableRecord*>(clone);
    if (newName)
    {
      if (style)
        OdDgLineStyleTableRecord::cast(openForWrite(clone->elementId()).get())->setName(*newName);
      else
        odDgSetTableRecordName(clone, *newName);
    }
    // The line style table keeps its entry ids unique as it adds.
    if (styles && style)
    {
      if (styles->add(style) != eOk)
        return false;
    }
    else
      odDgAppendTableRecord(table, clone);
    linkOwner(clone, table->elementId());
    pair.value = clone->elementId();
    return true;
  };
  auto replace = [&](const OdDgElementId& keep) { return replaceForPair(keep, clone, pair); };
  if (existing.isNull())
    return add(nullptr);
  const auto holder = [&](const OdString& n) { return recordNamed(table, n, clone); };
  return settleNameConflict(name, existing, mapping, allowRename, holder, add, replace, [&] {
    // The clone gives way to the record of that name.
    eraseElement(clone->elementId(), true);
    pair.value = existing;
    pair.cloned = false;
    return true;
  });
}

bool OdDgDatabase::placeInNonModelCollection(OdDgElement* clone)
{
  if (!clone || clone->elementId().isNull() || clone->elementId().database() != this)
    return false;
  // Filed at once: the next clone of the same operation must see the name
  // this one took.
  addNonModelElement(clone->elementId());
  return true;
}

bool OdDgDatabase::placeEnvironmentMapTable(OdDgElement* clone)
{
  if (m_environmentMapTableId.isNull() || m_environmentMapTableId.isErased())
  {
    m_environmentMapTableId = clone->elementId();
    return true;
  }
  return placeInNonModelCollection(clone);
}

bool OdDgDatabase::placeDisplayStyleTable(OdDgElement* clone)
{
  if (m_displayStyleTableId.isNull() || m_displayStyleTableId.isErased())
  {
    m_displayStyleTableId = clone->elementId();
    return true;
  }
  return placeInNonModelCollection(clone);
}

bool OdDgDatabase::placeViewInViewGroup(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair)
{
  OdDgView* view = dynamic_cast<OdDgView*>(clone);
  const OdDgElementId activeId = getActiveModelId();
  OdDgElementPtr active = activeId.openObject();
  OdDgModel* model = dynamic_cast<OdDgModel*>(active.get());
  OdDgViewGroupTablePtr groups = getViewGroupTable(kDgOpenForWrite);
  if (!view || !model || groups.isNull())
    return false;
  for (const OdDgElementId& id : groups->members())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr element = openForWrite(id);
    OdDgViewGroup* group = dynamic_cast<OdDgViewGroup*>(element.get());
    if (!group || group->getModelIndex() != static_cast<OdInt32>(model->getEntryId()))
      continue;
    const OdDgElementId existing = group->getViewAt(view->getIndex());
    if (!existing.isNull())
    {
      if (mapping->nameConflictMode() != 2)
        return false;
      return replaceForPair(existing, clone, pair);
    }
    group->add(view);
    linkOwner(clone, id);
    pair.value = clone->elementId();
    return true;
  }
  return false;
}

bool OdDgDatabase::placeNamedView(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair)
{
  OdDgView* view = dynamic_cast<OdDgView*>(clone);
  OdDgNamedViewTablePtr views = getNamedViewTable(kDgOpenForWrite);
  if (!view || views.isNull())
    return false;
  if (!view->isNamedView())
  {
    // A view of a view group has no place of its own here: the pair names
    // the named view of its name, if any.
    pair.value = OdDgElementId();
    const OdString name = view->getName();
    for (const OdDgElementId& id : views->members())
      if (!id.isErased() && !name.isEmpty())
        if (OdDgElementPtr e = id.openObject())
          if (controlName(e.get()) == name)
          {
            pair.value = id;
            break;
          }
    pair.cloned = false;
    return false;
  }
  return placeNamedControlElement(clone, views.get(), mapping, pair, true);
}

bool OdDgDatabase::placeLineStyleComponentCell(OdDgElement* clone)
{
  OdSmartPtr<OdDgLineStyleDefTable> table = getLineStyleDefTable(kDgOpenForWrite);
  if (table.isNull() || !clone || table->elementId().isNull())
    return false;
  // The table files two- and three-dimensional symbol cells alike but
  // checks each for its own kind.
  if (OdDgCellHeader2d* flat = dynamic_cast<OdDgCellHeader2d*>(clone))
    table->addSymbolCell(flat);
  else if (OdDgCellHeader3d* solid = dynamic_cast<OdDgCellHeader3d*>(clone))
    table->addSymbolCell(solid);
  else
    throw OdError_NotThatKindOfClass(clone->isA(), OdDgCellHeader3d::desc());
  linkOwner(clone, table->elementId());
  return true;
}

OdDgElementId OdDgDatabase::attachmentOfLevelTable(const OdDgElementId& table) const
{
  for (const auto& entry : m_referenceLevelTables)
    if (entry.second.get() && entry.second->elementId() == table)
      return entry.first;
  return OdDgElementId();
}

bool OdDgDatabase::placeReferenceLevelTable(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair)
{
  OdDgDatabase* source = mapping->originDatabase();
  if (!source || !clone || pair.value != clone->elementId())
    return false;
  const OdDgElementId attachment = source->attachmentOfLevelTable(pair.key);
  if (attachment.isNull())
    return false;
  const OdDgElementId here = getElementId(source->remapElementHandle(attachment.getHandle(), mapping, false));
  OdDgElementPtr header = here.openObject();
  if (header.isNull() || here.database() != this ||
      !(header->isKindOf(OdDgReferenceAttachmentHeader::desc()) || header->isKindOf(OdDgReferenceOverride::desc())))
    return false;
  m_referenceLevelTables[here] = OdDgElementPtr(clone);
  return true;
}

bool OdDgDatabase::placeColorBook(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair)
{
  // Colour books may always be renamed; in modes 0 and 1 both stay.
  OdDgColorBookTablePtr books = getColorBookTable(kDgOpenForWrite);
  return placeNamedControlElement(clone, books.get(), mapping, pair, true);
}

bool OdDgDatabase::placeCloneInActiveModel(OdDgElement* clone)
{
  const OdDgElementId modelId = getActiveModelId();
  if (modelId.isNull())
    return false;
  OdDgElementPtr owner = openForWrite(modelId);
  if (owner.isNull())
    return false;
  OdDgModel* model = dynamic_cast<OdDgModel*>(owner.get());
  if (!model)
    throw OdError_NotThatKindOfClass(owner->isA(), OdDgModel::desc());
  // The model's own way in: the clone takes the list of its kind, the
  // model's level and units, and attachments join the reference index.
  // A model that refuses it (read-only, a second variables list) leaves
  // the clone unplaced.
  if (model->addElement(clone).isNull())
    return false;
  linkOwner(clone, modelId);
  return true;
}

void OdDgDatabase::fileElementTemplate(OdDgElement* clone)
{
  OdDgTemplateHeader header;
  odDgReadTemplateHeader(*clone, header);
  if (header.parentHandle != 0)
  {
    OdDgElementPtr parent = getElementId(header.parentHandle).openObject();
    OdDgTemplateHeader ph;
    if (parent.get() && parent->isKindOf(OdDgElementTemplate::desc()) && odDgReadTemplateHeader(*parent, ph) &&
        ph.group)
    {
      odDgElementTemplateAddChild(*parent, *clone);
      return;
    }
  }
  else if (header.number == 0)
  {
    // A top-level template without a number takes the next one.
    OdUInt32 highest = 0;
    for (const OdDgElementId& id : collection(kDgElementTemplates))
    {
      OdDgTemplateHeader other;
      OdDgElementPtr e = id.isErased() ? OdDgElementPtr() : id.openObject();
      if (e.get() && odDgReadTemplateHeader(*e, other) && other.parentHandle == 0)
        highest = std::max(highest, other.number);
    }
    header.number = highest + 1;
    odDgWriteTemplateHeader(*clone, header);
  }
  addNonModelElement(clone->elementId());
}

bool OdDgDatabase::placeElementTemplate(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair)
{
  OdDgTemplateHeader header;
  odDgReadTemplateHeader(*clone, header);
  // The parent is the clone of the source's parent, or none: a handle of
  // the source database names a stranger here.
  OdDgDatabase* origin = mapping->originDatabase();
  const OdUInt64 parent = origin ? origin->remapElementHandle(header.parentHandle, mapping, true) : 0;
  if (parent != header.parentHandle)
  {
    header.parentHandle = parent;
    odDgWriteTemplateHeader(*clone, header);
  }
  const OdDgElementId existing = header.name.isEmpty() ? OdDgElementId() : odDgElementTemplateTableGetAt(this, header.name);
  if (existing.isNull())
  {
    fileElementTemplate(clone);
    pair.value = clone->elementId();
    return true;
  }
  pair.value = existing;
  if (mapping->nameConflictMode() != 2)
    return false;
  return replaceForPair(existing, clone, pair);
}

bool OdDgDatabase::placeDisplayStyle(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair)
{
  OdSmartPtr<OdDgDisplayStyleTable> table = getDisplayStyleTable(kDgOpenForWrite);
  if (table.isNull())
    return true;
  recordChange(table->elementId());
  const OdString name = odDgDisplayStyleName(*clone);
  const OdDgElementId existing = name.isEmpty() ? OdDgElementId() : odDgDisplayStyleTableGetAt(table.get(), name);
  auto add = [&](const OdString* newName) {
    if (newName)
      odDgSetDisplayStyleName(*clone, *newName);
    odDgDisplayStyleTableAdd(table.get(), clone, true);
    pair.value = clone->elementId();
    return true;
  };
  auto replace = [&](const OdDgElementId& keep) { return replaceForPair(keep, clone, pair); };
  if (existing.isNull())
    return add(nullptr);
  const auto holder = [&](const OdString& n) { return odDgDisplayStyleTableGetAt(table.get(), n); };
  return settleNameConflict(name, existing, mapping, true, holder, add, replace, [&] {
    // The style of that name stays. The clone would be left in the
    // database owned by nothing; it gives way as a table record does, and
    // the pair names the style that stayed.
    eraseElement(clone->elementId(), true);
    pair.value = existing;
    pair.cloned = false;
    return true;
  });
}

bool OdDgDatabase::placePrototypeElement(OdDgElement* clone, OdDgIdPair& pair)
{
  if (!clone->isKindOf(OdDgPrototypeElement::desc()))
    throw OdError_NotThatKindOfClass(clone->isA(), OdDgPrototypeElement::desc());
  const OdDgElementId existing = odDgPrototypeTableGetAt(this, odDgPrototypeName(*clone));
  if (!existing.isNull())
  {
    // Elements name the prototype by index: they find the one of this name.
    pair.value = existing;
    pair.cloned = false;
    return false;
  }
  if (!odDgPrototypeTableGetAtIndex(this, odDgPrototypeIndex(*clone)).isNull())
    odDgSetPrototypeIndex(*clone, odDgPrototypeTableFreeIndex(this));
  addNonModelElement(clone->elementId());
  pair.value = clone->elementId();
  return true;
}

bool OdDgDatabase::placeRootDictionaryEntry(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair)
{
  if (!clone->isKindOf(OdDgDictionary::desc()))
    return false;
  OdDgElementPtr root = getRootDictionary(kDgOpenForWrite);
  if (root.isNull())
    return false;
  // The name the source knew the entry by.
  OdDgDatabase* origin = mapping->originDatabase();
  OdDgElementPtr source = pair.key.openObject();
  const OdString name = source.get() ? odDgDictionaryName(*source) : odDgDictionaryName(*clone);
  const OdDgElementId existing = odDgDictionaryGetAt(*root, name);
  if (existing.isNull())
  {
    odDgDictionaryAdd(*root, *clone);
    if (origin)
      if (const DictionaryInfo* info = origin->getDictionaryInfo(pair.key))
        m_dictionaries[clone->elementId()] = *info;
    pair.value = clone->elementId();
    return true;
  }
  if (mapping->nameConflictMode() == 2)
    return replaceForPair(existing, clone, pair);
  // The entry of that name stays; the clone, owned by nothing, goes.
  eraseElement(clone->elementId(), true);
  pair.value = existing;
  pair.cloned = false;
  return true;
}

void OdDgDatabase::fileClonedModel(OdDgModel* model)
{
  // Entry ids name models in views and references: a taken one is not
  // given twice.
  OdUInt32 highest = 0;
  bool taken = false;
  for (const OdDgModelPtr& m : m_models)
  {
    if (m.get() == model || m->isErased())
      continue;
    highest = std::max(highest, m->getEntryId());
    taken = taken || m->getEntryId() == model->getEntryId();
  }
  if (taken)
    model->setEntryId(highest + 1);
  if (static_cast<OdInt32>(model->getEntryId()) > getLastModelId())
    setLastModelId(static_cast<OdInt32>(model->getEntryId()));
  m_models.push_back(OdDgModelPtr(model));
  OdDgModelTablePtr table = getModelTable();
  table->add(model->elementId());
  linkOwner(model, table->elementId());
}

bool OdDgDatabase::placeModel(OdDgElement* clone, OdDgIdMapping* mapping, OdDgIdPair& pair)
{
  OdDgModel* model = dynamic_cast<OdDgModel*>(clone);
  OdDgModelTablePtr table = getModelTable();
  if (!model || table.isNull())
    return false;
  const OdString name = model->getName();
  auto holder = [&](const OdString& n) {
    if (n.isEmpty())
      return OdDgElementId();
    for (const OdDgModelPtr& m : m_models)
      if (m.get() != model && !m->isErased() && m->getName() == n)
        return m->elementId();
    return OdDgElementId();
  };
  auto add = [&](const OdString* newName) {
    if (newName)
      model->setName(*newName);
    fileClonedModel(model);
    pair.value = clone->elementId();
    return true;
  };
  auto replace = [&](const OdDgElementId& keep) { return replaceForPair(keep, clone, pair); };
  const OdDgElementId existing = holder(name);
  if (existing.isNull())
    return add(nullptr);
  // Models are told apart by entry id: in the other modes both stay.
  return settleNameConflict(name, existing, mapping, true, holder, add, replace, [&] { return add(nullptr); });
}

bool OdDgDatabase::placeClone(OdDgElement* clone, OdDgElement* sourceOwner, OdDgIdMapping* mapping,
                              OdDgIdPair& pair)
{
  if (!clone)
    return false;
  try
  {
    if (clone->isKindOf(OdDgEnvironmentMapTable::desc()))
      return placeEnvironmentMapTable(clone);
    if (clone->isKindOf(OdDgDisplayStyleTable::desc()))
      return placeDisplayStyleTable(clone);
    // A dictionary made from a dictionary table keeps the table's record
    // type; its entries are no table records.
    if (isTableRecordUnderTable(clone, sourceOwner) && !sourceOwner->isKindOf(OdDgDictionary::desc()))
    {
      // The destination's table of the same kind, made when it has none.
      const OdDgElementId tableId = findNonModelElement(sourceOwner->isA());
      OdDgElementPtr table = tableId.openObject();
      if (table.isNull())
        return false;
      return placeNamedTableRecord(clone, table.get(), mapping, pair, tableAllowsRename(table.get(), clone));
    }
    if (sourceOwner && sourceOwner->isKindOf(OdDgLineStyleDefTable::desc()) &&
        (clone->isKindOf(OdDgCellHeader2d::desc()) || clone->isKindOf(OdDgCellHeader3d::desc())))
      return placeLineStyleComponentCell(clone);
    if (sourceOwner && sourceOwner->isKindOf(OdDgViewGroup::desc()) && clone->isKindOf(OdDgView::desc()))
      return placeViewInViewGroup(clone, mapping, pair);
    if (clone->isKindOf(OdDgViewGroup::desc()))
      return placeInNonModelCollection(clone);
    if (clone->isKindOf(OdDgView::desc()))
      return placeNamedView(clone, mapping, pair);
    if (clone->isKindOf(OdDgModel::desc()))
      return placeModel(clone, mapping, pair);
    // Tag sets, item type libraries and schemas share the tag set table and
    // its names; only a tag set may take a new one.
    if (isTagSetTableEntry(clone))
    {
      OdDgTagDefinitionSetTablePtr sets = getTagDefinitionSetTable(kDgOpenForWrite);
      return placeNamedControlElement(clone, sets.get(), mapping, pair, odDgTagSetTableEntryMayBeRenamed(*clone));
    }
    if (clone->isKindOf(OdDgElementTemplate::desc()))
      return placeElementTemplate(clone, mapping, pair);
    if (clone->isKindOf(OdDgLinkSet::desc()))
      return placeInNonModelCollection(clone);
    if (clone->isKindOf(OdDgColorBook::desc()))
      return placeColorBook(clone, mapping, pair);
    if (clone->isKindOf(OdDgDisplayStyleTableRecord::desc()))
      return placeDisplayStyle(clone, mapping, pair);
    if (clone->isKindOf(OdDgSharedCellDefinition::desc()))
    {
      OdDgSharedCellDefinitionTablePtr definitions = getSharedCellDefinitionTable(kDgOpenForWrite);
      return placeNamedControlElement(clone, definitions.get(), mapping, pair, true);
    }
    if (clone->isKindOf(OdDgPrototypeElement::desc()))
      return placePrototypeElement(clone, pair);
    // The level table of a reference attachment follows the attachment; any
    // other level table cloned on its own stays a non-model element below.
    if (clone->isKindOf(OdDgLevelTable::desc()) && isReferenceLevelTable(mapping->originDatabase(), pair.key))
      return placeReferenceLevelTable(clone, mapping, pair);
    // A source element without an owner, or owned by a collection, is a
    // non-model element of its file and stays one here.
    if (!sourceOwner || dynamic_cast<OdDgNonDBROCollection*>(sourceOwner))
      return placeInNonModelCollection(clone);
    if (sourceOwner->isKindOf(OdDgDictionary::desc()))
      return odDgIsRootDictionary(*sourceOwner) && placeRootDictionaryEntry(clone, mapping, pair);
    return placeCloneInActiveModel(clone);
  }
  catch (const OdError&)
  {
    // A clone that cannot go where its kind belongs is left unplaced.
    return false;
  }
}

void OdDgDatabase::attachCloneToOwner(OdDgElement* clone, OdDgElement* owner, OdDgIdMapping* mapping,
                                      OdDgIdPair& pair, const std::vector<OdDgElementId>* skippedOwners)
{
  if (!clone || !owner)
    return;
  try
  {
    // Raster attachments are made anew where they are attached.
    if (clone->isKindOf(OdDgRasterAttachmentHeader::desc()))
    {
      eraseElement(clone->elementId(), true);
      pair.cloned = false;
      return;
    }
    // A model lives in the model table and nowhere else; its name meets
    // the names there as when it is placed on its own.
    if (clone->isKindOf(OdDgModel::desc()))
    {
      placeModel(clone, mapping, pair);
      return;
    }
    if (OdDgModel* model = dynamic_cast<OdDgModel*>(owner))
    {
      recordChange(model->elementId());
      addToModel(*model, clone, isModelControlElement(pair.key));
      return;
    }
    if (owner->isKindOf(OdDgElementTemplate::desc()) && clone->isKindOf(OdDgElementTemplate::desc()))
    {
      odDgElementTemplateAddChild(*owner, *clone);
      return;
    }
    if (owner == m_collectionObjects[kDgOtherNonModelElements].get())
    {
      placeInNonModelCollection(clone);
      return;
    }
    if (skippedOwners)
    {
      std::set<OdDgElementStub*> seen;
      for (OdDgElementStub* s = owner->elementId().stub(); s && seen.insert(s).second; s = s->owner)
        if (std::find(skippedOwners->begin(), skippedOwners->end(), OdDgElementId(s)) != skippedOwners->end())
        {
          pair.cloned = false;
          return;
        }
    }
    if (isTableRecordUnderTable(clone, owner))
    {
      placeNamedTableRecord(clone, owner, mapping, pair, tableAllowsRename(owner, clone));
      return;
    }
    if (owner->elementId().isNull())
    {
      pair.cloned = false;
      return;
    }
    recordChange(owner->elementId());
    owner->appendChildId(clone->elementId());
    linkOwner(clone, owner->elementId());
  }
  catch (const OdError&)
  {
    // The clone stays unattached; the placement pass discards it.
  }
}

void OdDgDatabase::placeClones(OdDgIdMapping* mapping, std::vector<OdDgElementPtr>* unplaced,
                               std::vector<OdDgElementId>* unplacedIds)
{
  if (!mapping)
    throw OdError(eNullObjectPointer);
  if (unplaced)
    unplaced->clear();
  OdDgDatabase* destination = mapping->destinationDatabase();
  // The pairs to place, taken first: placing adds pairs of its own.
  std::vector<OdDgIdPair> pending;
  for (OdDgIdMappingIterPtr it = mapping->newIterator(); !it->done(); it->next())
  {
    OdDgIdPair pair;
    it->getPair(pair);
    // A clone an aborted call took back is not placed.
    if (pair.cloned && !pair.ownerTranslated && !pair.value.isNull() && !pair.value.isErased())
      pending.push_back(pair);
  }
  for (OdDgIdPair pair : pending)
  {
    OdDgElementPtr clone = pair.value.openObject();
    OdDgElementPtr source = pair.key.openObject();
    if (clone.isNull() || source.isNull())
      continue;
    const OdDgElementId cloneId = pair.value;
    const OdDgElementId sourceOwner = source->storedOwnerId();
    OdDgElementId newOwner;
    if (!sourceOwner.isNull() && sourceOwner.database() == destination)
      newOwner = sourceOwner;
    else
    {
      OdDgIdPair ownerPair(sourceOwner);
      if (!sourceOwner.isNull() && mapping->lookup(ownerPair) && !ownerPair.value.isNull())
      {
        if (ownerPair.value.database() != destination)
          throw OdError(eInvalidOwnerObject);
        newOwner = ownerPair.value;
      }
    }
    bool keep = true;
    if (newOwner.isNull())
    {
      OdDgElementPtr owner = sourceOwner.openObject();
      keep = placeClone(clone.get(), owner.get(), mapping, pair);
    }
    else
    {
      OdDgElementPtr owner = newOwner.openObject();
      if (owner.isNull())
        pair.cloned = false;
      else
        attachCloneToOwner(clone.get(), owner.get(), mapping, pair, unplacedIds);
      keep = pair.value == cloneId && !cloneId.isErased();
    }
    if (!keep)
    {
      if (unplaced)
        unplaced->push_back(clone);
      if (unplacedIds && clone->isKindOf(OdDgSharedCellDefinition::desc()))
        unplacedIds->push_back(cloneId);
      // A clone left aside is translated with the others only when it
      // carries the clone mark.
      if (pair.value == cloneId)
        pair.cloned = (clone->recordFlags() & OdDgRecordFlags::kCloneMark) != 0;
    }
    pair.ownerTranslated = true;
    mapping->assign(pair);
  }
}

void OdDgDatabase::deepCloneIntoOwner(const OdDgElementId* first, const OdDgElementId* end,
                                      const OdDgElementId& ownerId, OdDgIdMapping* mapping)
{
  for (const OdDgElementId* id = first; id != end; ++id)
  {
    if (id->database() != this)
      throw OdError(eWrongDatabase);
    OdDgElementPtr element = id->openObject();
    if (element.isNull())
      continue;
    OdDgIdPair known(*id);
    const bool had = mapping->lookup(known) && known.cloned && !known.value.isNull() && !known.value.isErased();
    if (!had)
    {
      const OdDgElementId clone = cloneElement(element.get(), ownerId, mapping, false);
      // The clone joins its owner as a change of its own: undone with the
      // clone, and no graphics change. A clone this call appended names
      // the owner already, and its append record takes it back whole: a
      // second undo record of the same state would only cost its copy.
      if (OdDgElementPtr c = clone.openObject())
        if (clone != *id && c->storedOwnerId() != ownerId)
          c->setOwnerId(ownerId);
      continue;
    }
    // Cloned before and not yet attached: only its owner link changes.
    if (!known.ownerTranslated)
      if (OdDgElementStub* stub = known.value.stub())
        stub->owner = ownerId.stub();
  }
}

void OdDgDatabase::wblockCloneIntoOwner(const OdDgElementId* first, const OdDgElementId* end,
                                        const OdDgElementId& ownerId, OdDgIdMapping* mapping)
{
  OdDgDatabase* source = mapping->originDatabase();
  for (const OdDgElementId* id = first; id != end; ++id)
  {
    if (id->database() != source)
      throw OdError(eWrongDatabase);
    OdDgElementPtr element = id->openObject();
    if (element.isNull())
      continue;
    // References to the source's owner translate to the new owner.
    if (!ownerId.isNull())
    {
      OdDgIdPair owner(element->storedOwnerId());
      if (!owner.key.isNull() && (!mapping->lookup(owner) || owner.value.isNull()))
        mapping->assign(OdDgIdPair(owner.key, ownerId, false, true));
    }
    OdDgIdPair known(*id);
    if (mapping->lookup(known) && known.cloned && !known.value.isNull() && !known.value.isErased())
      continue;
    const OdDgElementId cloneId = cloneElement(element.get(), OdDgElementId(), mapping, false);
    // An element without an owner (a non-model element of its file) has no
    // owner to translate: it joins the given owner now.
    if (!ownerId.isNull() && element->storedOwnerId().isNull() && cloneId != *id)
    {
      OdDgIdPair pair(*id);
      OdDgElementPtr clone = cloneId.openObject();
      OdDgElementPtr owner = ownerId.openObject();
      if (clone.isNull() || owner.isNull() || !mapping->lookup(pair))
        continue;
      attachCloneToOwner(clone.get(), owner.get(), mapping, pair, nullptr);
      pair.ownerTranslated = true;
      mapping->assign(pair);
    }
  }
  // What the elements name beside their components comes along through
  // the wblock clone filer's queue: each queued element is cloned by its
  // own wblock clone, which queues what it names in turn.
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(mapping);
  for (const OdDgElementId* id = first; id != end; ++id)
    if (OdDgElementPtr element = id->openObject())
      odDgQueueCloneReferences(*element, *filer);
  filer->cloneQueuedElements();
}

void OdDgDatabase::translateClones(OdDgIdMapping* mapping)
{
  const std::size_t nonModelBefore = m_nonModel.size();
  std::vector<OdDgElementPtr> unplaced;
  std::vector<OdDgElementId> unplacedIds;
  placeClones(mapping, &unplaced, &unplacedIds);
  auto translate = [&](OdDgElement& clone, const OdDgElementId& sourceId) {
    odDgTranslateSymbologyReferences(clone, *mapping);
    if (OdDgLightCell* light = dynamic_cast<OdDgLightCell*>(&clone))
      light->translateLightReferences(*mapping);
    else
      clone.translateDependencyReferences(*mapping);
    if (clone.isKindOf(OdDgLevelTableRecord::desc()))
      static_cast<OdDgLevelTableRecord&>(clone).translateLevelReferences(*mapping);
    // A terrain translates its own values first: the X-attributes are
    // rebuilt from them when it is written.
    if (OdDgTerrain* terrain = dynamic_cast<OdDgTerrain*>(&clone))
      terrain->translateReferences(*mapping);
    clone.translateXAttributeReferences(*mapping);
    odDgTranslateTemplateReferences(clone, *mapping);
    odDgTranslateSharedCellReference(clone, *mapping);
    // Smart solids keep their size across models of other units; copied
    // definitions take the line style scales of the units they land in.
    if (OdDgCellHeader3d* cell = dynamic_cast<OdDgCellHeader3d*>(&clone))
      cell->translateReferences(*mapping);
    if (OdDgTableElement* table = dynamic_cast<OdDgTableElement*>(&clone))
      table->translateReferences(*mapping);
    // A detailing symbol reads its settings and links again from its
    // translated X-attributes.
    if (OdDgDetailingSymbolImpl* symbol = odDgDetailingSymbolOf(&clone))
      symbol->loadFromXAttributes();
    if (OdDgDictionary* dictionary = dynamic_cast<OdDgDictionary*>(&clone))
      dictionary->translateReferences(*mapping);
    else if (OdDgReferenceOrder* order = dynamic_cast<OdDgReferenceOrder*>(&clone))
      order->translateReferences(*mapping);
    else if (OdDgReferenceOverride* over = dynamic_cast<OdDgReferenceOverride*>(&clone))
      over->translateReferences(*mapping);
    else if (OdDgReferenceAttachmentHeader* attachment = dynamic_cast<OdDgReferenceAttachmentHeader*>(&clone))
      attachment->translateReferences(*mapping);
    else if (OdDgDictionaryTableRecord* record = dynamic_cast<OdDgDictionaryTableRecord*>(&clone))
      record->translateReferences(*mapping);
    if (OdDgLevelMask* mask = dynamic_cast<OdDgLevelMask*>(&clone))
      mask->translateReferences(*mapping);
    else if (OdDgModel* model = dynamic_cast<OdDgModel*>(&clone))
      odDgModelTranslateReferences(*model, *mapping);
    else if (OdDgLevelFilterTableRecord* filter = dynamic_cast<OdDgLevelFilterTableRecord*>(&clone))
      filter->translateReferences(*mapping);
    else if (OdDgLevelTable* levels = dynamic_cast<OdDgLevelTable*>(&clone))
      levels->translateReferences(*mapping);
    // Multilines, view groups, face-loop meshes and raster frames name
    // levels, line styles and colours in records of their own beyond the
    // display block; from another database those numbers mean nothing (or
    // something else) here.
    if (mapping->originDatabase() && mapping->originDatabase() != this)
    {
      if (OdDgMultiline* m = dynamic_cast<OdDgMultiline*>(&clone))
        m->translateReferences(*mapping);
      else if (OdDgViewGroup* g = dynamic_cast<OdDgViewGroup*>(&clone))
        g->translateReferences(*mapping);
      else if (OdDgMeshFaceLoops* f = dynamic_cast<OdDgMeshFaceLoops*>(&clone))
        f->translateReferences(*mapping);
      else if (OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(&clone))
        frame->translateReferences(*mapping);
      // A dimension style's block names its linked style, text style,
      // level, fonts, line styles and colours by number as well.
      else if (OdDgDimStyleTableRecord* style = dynamic_cast<OdDgDimStyleTableRecord*>(&clone))
        odDgTranslateDimStyleReferences(*style, *mapping);
    }
    if (!sourceId.isNull() && sourceId.database() != this)
      if (OdDgElementPtr source = sourceId.openObject())
      {
        odDgAdaptSharedCellDefinition(&clone, this, source.get());
        // A mask names levels by entry id, which another database gives
        // to other levels: it shows here the levels of the names it showed.
        if (OdDgLevelMask* mask = dynamic_cast<OdDgLevelMask*>(&clone))
          if (const OdDgLevelMask* from = dynamic_cast<const OdDgLevelMask*>(source.get()))
            mask->takeVisibilityByName(*from);
      }
  };
  for (OdDgIdMappingIterPtr it = mapping->newIterator(); !it->done(); it->next())
  {
    OdDgIdPair pair;
    it->getPair(pair);
    if (!pair.cloned || pair.value.isNull() || pair.value.isErased() || pair.value.database() != this)
      continue;
    // The clone mark says the clone was translated: a later pass over the
    // same mapping would read its new handles as the source's.
    OdDgElementPtr seen = pair.value.openObject();
    if (seen.isNull() || seen->isKindOf(OdDgRasterAttachmentHeader::desc()) ||
        (seen->recordFlags() & OdDgRecordFlags::kCloneMark))
      continue;
    OdDgElementPtr clone = openForWrite(pair.value);
    if (clone.isNull())
      continue;
    clone->markAsClone();
    translate(*clone, pair.key);
  }
  // Unplaced clones go after their own references were translated.
  while (!unplaced.empty())
  {
    OdDgElementPtr clone = unplaced.back();
    unplaced.pop_back();
    if (clone->isErased())
      continue;
    translate(*clone, OdDgElementId());
    eraseElement(clone->elementId(), true);
  }
  // Placed and translated, the prototype elements and libraries that came
  // along are where the cloned lists' content is written against.
  odDgFillClonedVariablesLists(*this, *mapping);
  if (m_nonModel.size() != nonModelBefore)
    fileNonModelElements();
}


namespace
{
// The end of a clone operation: its transaction ends and listeners hear of
// it once, whichever entry point ran it.
void endCloneOperation(OdDgDatabase& db, OdDgIdMapping* mapping)
{
  db.endTransaction();
  mapping->setCloneTransactionOpen(false);
  OdDgRxEventImpl::fireCloneEnded(mapping);
}

// A failed clone operation takes back its transaction, if it still has one.
void abortCloneOperation(OdDgDatabase& db, OdDgIdMapping* mapping)
{
  OdDgRxEventImpl::fireCloneAborted(mapping);
  if (mapping->cloneTransactionOpen())
  {
    mapping->setCloneTransactionOpen(false);
    db.abortTransaction();
  }
}
} // namespace

void OdDgDatabase::deepCloneInDatabase(OdDgDatabase* database, const std::vector<OdDgElementId>& ids,
                                       const OdDgElementId& ownerId, OdDgIdMapping* mapping, bool deferTranslation)
{
  if (!mapping)
    throw OdError(eNullObjectPointer);
  if (ownerId.isNull())
    throw OdError(eOwnerNotSet);
  if (database != this || ownerId.database() != this ||
      (mapping->originDatabase() && mapping->originDatabase() != this))
    throw OdError(eWrongDatabase);
  if (!mapping->originDatabase())
  {
    mapping->setOriginDatabase(this);
    mapping->setDestinationDatabase(this);
    OdDgRxEventImpl::fireCloneStarting(this, mapping);
  }
  if (!mapping->cloneTransactionOpen())
  {
    startTransaction();
    mapping->setCloneTransactionOpen(true);
  }
  try
  {
    deepCloneIntoOwner(ids.data(), ids.data() + ids.size(), ownerId, mapping);
    if (deferTranslation)
      return;
    OdDgRxEventImpl::fireTranslationStarting(mapping);
    OdDgElementPtr owner = ownerId.openObject();
    if (owner.isNull())
      throw OdError(eWasErased);
    const std::size_t nonModelBefore = m_nonModel.size();
    std::vector<OdDgIdPair> pending;
    for (OdDgIdMappingIterPtr it = mapping->newIterator(); !it->done(); it->next())
    {
      OdDgIdPair pair;
      it->getPair(pair);
      // Components were attached to their owner's clone as they were made.
      if (pair.cloned && !pair.ownerTranslated && !pair.value.isNull() && !pair.value.isErased())
        pending.push_back(pair);
    }
    for (OdDgIdPair pair : pending)
    {
      OdDgElementPtr clone = pair.value.openObject();
      if (clone.isNull())
        continue;
      attachCloneToOwner(clone.get(), owner.get(), mapping, pair, nullptr);
      clone->markAsClone();
      pair.ownerTranslated = true;
      mapping->assign(pair);
      // A copied model names the copy of its ACS element, not the source's.
      if (dynamic_cast<OdDgModel*>(clone.get()))
      {
        OdDgElementPtr writable = openForWrite(pair.value);
        if (OdDgModel* model = dynamic_cast<OdDgModel*>(writable.get()))
          odDgModelTranslateReferences(*model, *mapping);
      }
    }
    // Copied lists, components of copied models among them, take their
    // content from the lists they were made from.
    odDgFillClonedVariablesLists(*this, *mapping);
    if (m_nonModel.size() != nonModelBefore)
      fileNonModelElements();
    endCloneOperation(*this, mapping);
  }
  catch (...)
  {
    abortCloneOperation(*this, mapping);
    throw;
  }
}

void odDgCollectTableCloneReferences(OdDgElement& element, std::vector<OdDgElementId>& out)
{
  OdDgTableElement* table = dynamic_cast<OdDgTableElement*>(&element);
  if (!table)
    return;
  OdDgIdMappingPtr reported = OdDgIdMapping::createObject(11);
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(reported.get());
  table->collectReferences(filer.get());
  out.insert(out.end(), filer->queue().begin(), filer->queue().end());
}

// What a wblock clone does once the database's entry point has checked its
// arguments: inside one database the deep clone passes, into another the
// passes that place and translate the clones, in one transaction and one
// run of the listeners' notices.
void odDgCloneObjectsIntoDatabase(OdDgDatabase& destination, OdDgDatabase* source,
                                  const std::vector<OdDgElementId>& ids, OdDgElement* owner, bool ownerIsNonModel,
                                  OdDgIdMapping* mapping, int duplicateRecordMode, bool deferTranslation)
{
  if (source == &destination && !ownerIsNonModel)
  {
    mapping->setDuplicateRecordMode(duplicateRecordMode);
    destination.deepCloneInDatabase(source, ids, owner->elementId(), mapping, deferTranslation);
    return;
  }
  // The first clone with a mapping starts the operation; later ones with
  // the same mapping and source continue it without a second start.
  const bool starting = mapping->originDatabase() == nullptr;
  if (starting)
  {
    if (mapping->cloneContext() == 8)
      mapping->setCloneContext(11);
    mapping->setOriginDatabase(source);
    mapping->setDuplicateRecordMode(duplicateRecordMode);
    OdDgRxEventImpl::fireCloneStarting(&destination, mapping);
  }
  mapping->setDestinationDatabase(&destination);
  // An operation that an earlier call finished (or that failed) gets a
  // transaction again: the translation pass always has one to end.
  if (!mapping->cloneTransactionOpen())
  {
    destination.startTransaction();
    mapping->setCloneTransactionOpen(true);
  }
  try
  {
    // A wblock clone into the non-model collection of its own database
    // is a wblock all the same: its listeners hear of it as one.
    OdDgDatabase::buildCloneColorMap(mapping);
    if (starting)
      OdDgRxEventImpl::fireWblockStarting(source, mapping);
    const OdDgElementId placeOwner = ownerIsNonModel ? OdDgElementId() : owner->elementId();
    destination.wblockCloneIntoOwner(ids.data(), ids.data() + ids.size(), placeOwner, mapping);
    if (deferTranslation)
      return;
    OdDgRxEventImpl::fireTranslationStarting(mapping);
    destination.translateClones(mapping);
    endCloneOperation(destination, mapping);
  }
  catch (...)
  {
    abortCloneOperation(destination, mapping);
    throw;
  }
}

OdString OdDgDatabase::makeCloneName(const OdString& name, int mode, int number, const OdString& prefix)
{
  if (mode < 3 || mode > 5)
    return OdString();
  std::wstring base = name.c_str();
  if (!base.empty() && base[0] == L'$')
  {
    const std::size_t second = base.find(L'$', 1);
    if (second != std::wstring::npos)
      base.erase(0, second + 1);
  }
  const std::size_t bar = base.find(L'|', 1);
  if (bar != std::wstring::npos)
    base.erase(0, bar + 1);
  auto numbered = [](int n) {
    wchar_t buf[32];
    std::swprintf(buf, 32, L"$%d$", n);
    return std::wstring(buf);
  };
  if (mode == 4)
    return OdString((numbered(number) + base).c_str());
  if (mode == 5)
    return OdString(base.c_str());
  return OdString((std::wstring(prefix.c_str()) + (number == 0 ? std::wstring(L"|") : numbered(number)) + base).c_str());
}

OdString OdDgDatabase::cloneNamePrefix(const OdDgIdMapping* mapping)
{
  if (!mapping || !mapping->originDatabase())
    return OdString();
  std::wstring path = mapping->originDatabase()->getFilename().c_str();
  for (wchar_t& c : path)
    if (c == L'\\')
      c = L'/';
  const std::size_t dot = path.rfind(L'.');
  if (dot != std::wstring::npos)
    path.erase(dot);
  const std::size_t slash = path.rfind(L'/');
  if (slash != std::wstring::npos)
    path.erase(0, slash + 1);
  return OdString(path.c_str());
}

OdDgElementId OdDgDatabase::cloneForMapping(OdDgElement* source, OdDgIdMapping* mapping, OdDgFiler* written)
{
  if (!source || !mapping)
    throw OdError(eNullObjectPointer);
  OdDgIdPair known(source->elementId());
  const bool ownerTranslated = mapping->lookup(known) && known.ownerTranslated;
  return cloneElement(source, OdDgElementId(), mapping, ownerTranslated, written);
}

void odDgQueueCloneReferences(const OdDgElement& element, OdDgDeepCloneFiler& filer)
{
  OdDgIdMapping* mapping = filer.idMapping();
  OdDgDatabase* source = mapping ? mapping->originDatabase() : nullptr;
  OdDgDatabase* destination = mapping ? mapping->destinationDatabase() : nullptr;
  if (!source || !destination)
    return;
  // Only what lies in the source database is carried; the filer queues an
  // id once its clone does not exist yet, without the owner mark: each
  // comes over as an element of its own, placed as in its file.
  const auto queue = [&](const OdDgElementId& id) {
    if (!id.isNull() && !id.isErased() && id.database() == source)
      filer.writeIdD(id);
  };
  const auto collect = [&](OdDgElement& e) {
    // A text table's data names its private schema prototype by index and
    // its styles by number: they come along, so that the placement finds
    // them a place by name and the translation gives the destination's
    // numbers.
    std::vector<OdDgElementId> references;
    odDgCollectTableCloneReferences(e, references);
    // A variables list's stored form is laid out by prototype elements and
    // names its item type library by name: the destination's library of
    // that name serves, else the library comes along.
    OdDgElementId library;
    odDgCollectVariablesListCloneReferences(e, references, library);
    OdDgIdPair known(library);
    if (!library.isNull() && !(mapping->lookup(known) && !known.value.isNull()))
    {
      const OdDgElementPtr l = library.openObject();
      const OdDgItemTypeLibrary* named = dynamic_cast<const OdDgItemTypeLibrary*>(l.get());
      const OdDgElementId held = named ? odDgFindItemTypeLibraryByName(destination, named->getName()) : OdDgElementId();
      if (!held.isNull())
        mapping->assign(OdDgIdPair(library, held, false, true));
      else
        references.push_back(library);
    }
    // A custom schema container's referred schemas come along as well, and
    // so do those a schema refers to (by index).
    const auto take = [&references](const OdDgElementId& r) { references.push_back(r); };
    if (const auto* c = dynamic_cast<const OdDgXMLCustomSchemaContainer*>(&e))
      c->collectReferences(take);
    else if (const auto* schema = dynamic_cast<const OdDgECSchema*>(&e))
      schema->collectReferences(take);
    for (const OdDgElementId& r : references)
      queue(r);
    // A dimension's style, text style and terminator cells come along; its
    // fonts and line styles are found or copied by name in the translation
    // (as copies placed in their tables they would keep numbers that may be
    // taken there).
    if (const auto* dimension = dynamic_cast<const OdDgDimension*>(&e))
      dimension->collectReferences([&queue](const OdDgElementId& r) {
        OdDgElementPtr record = r.openObject();
        if (!dynamic_cast<OdDgFontTableRecord*>(record.get()) && !dynamic_cast<OdDgLineStyleTableRecord*>(record.get()))
          queue(r);
      });
    // So does a tag's text style; its fonts, too, are found or copied by
    // name in the translation.
    else if (const auto* tag = dynamic_cast<const OdDgTagElement*>(&e))
    {
      const OdUInt32 style = tag->getTextStyleEntryId();
      OdDgTextStyleTablePtr styles = static_cast<OdInt32>(style) > 0 ? source->getTextStyleTable() : OdDgTextStyleTablePtr();
      if (!styles.isNull())
        queue(styles->getAtEntryId(style));
    }
    // Hatch patterns report their symbol cells, which come along; their
    // line styles are found or copied by name in the translation, as a
    // dimension's are.
    if (e.getHatchPatternCount() != 0)
    {
      OdDgReportingFilerPtr patterns = OdDgReportingFiler::createObject(source, [&queue](const OdDgElementId& r) {
        OdDgElementPtr record = r.openObject();
        if (!dynamic_cast<OdDgLineStyleTableRecord*>(record.get()))
          queue(r);
      });
      // A symbol pattern's symbol is kept by the element beside the pattern
      // (in its own linkage): the pattern reports it from a copy that holds it.
      for (std::size_t i = 0; i < e.getHatchPatternCount(); ++i)
        if (const OdDgHatchPatternEntry* entry = e.getHatchPatternAt(i))
        {
          const OdDgHatchPatternValues* values = odDgPatternValues(OdDgHatchPattern::cast(entry->pattern.get()).get());
          if (!values)
            continue;
          OdSmartPtr<OdDgHatchPattern> pattern = values->clone();
          if (OdDgHatchPatternValues* v = odDgPatternValues(pattern.get()))
            if (entry->type == OdDgHatchPatternEntry::kSymbol)
              v->setSymbolCellHandle(entry->symbol);
          odDgCollectHatchPatternReferences(pattern.get(), source, patterns.get());
        }
    }
  };
  OdDgElement& e = const_cast<OdDgElement&>(element);
  collect(e);
  odDgVisitDescendants(e, true, collect);
  // Shared cell references name their definitions in their own file.
  odDgCollectSharedCellDefinitions(element, queue);
}

namespace
{
// Each queued element's clone runs its own queue from inside the run that
// queued it: depth first. A drawing may chain definitions that name one
// another thousands deep; past this depth the ids join the outermost run's
// queue instead, so the chain is cloned in a loop, not a recursion as deep
// as the chain (which ran out of stack).
constexpr int kMaxCloneNesting = 32;
struct CloneNesting
{
  OdDgIdMapping* mapping = nullptr;
  OdDgDeepCloneFiler* outer = nullptr;
  int depth = 0;
};
thread_local CloneNesting t_cloneNesting;
} // namespace

OdDgElementPtr odDgCloneElementThroughMapping(const OdDgElement& source, OdDgIdMapping& mapping)
{
  OdDgDatabase* destination = mapping.destinationDatabase();
  if (!destination)
    throw OdError(eNoDatabase);
  // Once per mapping: a second request answers no clone. A clone that an
  // aborted transaction took back is made again, as the database's pass
  // makes it.
  OdDgIdPair known(source.elementId());
  if (mapping.lookup(known) && known.cloned && !known.value.isNull() && !known.value.isErased())
    return OdDgElementPtr();
  OdDgElement* element = const_cast<OdDgElement*>(&source);
  // Clone context 6 moves the element itself, which the move then changes.
  if (mapping.cloneContext() == 6)
  {
    element->upgradeOpen();
    return OdDgElementPtr(element);
  }
  // Into another database the element writes itself into a wblock clone
  // filer, which queues what it names; the copy reads itself back from
  // there, and then the queued elements come along, each through its own
  // wblock clone (and filer) in turn: depth first, in the order named.
  OdDgWblockCloneFilerPtr filer;
  if (mapping.originDatabase() && mapping.originDatabase() != destination)
  {
    // Live data beside the stored record is written back first (as the
    // copy of a component does it).
    if (auto* prep = dynamic_cast<OdDgSavePreparation*>(element))
      if (prep->prepareCopySource())
        prep->prepareForSave();
    filer = OdDgWblockCloneFilerImpl::createObject(&mapping);
    source.writeElement(filer.get());
  }
  const OdDgElementId id = destination->cloneForMapping(element, &mapping, filer.get());
  if (!id.isNull() && filer.get())
  {
    CloneNesting& nesting = t_cloneNesting;
    if (nesting.outer && nesting.mapping == &mapping && nesting.depth >= kMaxCloneNesting)
    {
      // Deep enough: the outermost run takes these over, in this order.
      for (const OdDgElementId& queued : filer->queue())
        nesting.outer->writeIdD(queued);
    }
    else
    {
      const CloneNesting saved = nesting;
      struct Restore
      {
        CloneNesting& nesting;
        CloneNesting saved;
        ~Restore() { nesting = saved; }
      } restore{nesting, saved};
      if (!nesting.outer || nesting.mapping != &mapping)
        nesting = CloneNesting{&mapping, filer.get(), 0};
      ++nesting.depth;
      filer->cloneQueuedElements();
    }
  }
  return id.isNull() ? OdDgElementPtr() : id.openObject();
}
