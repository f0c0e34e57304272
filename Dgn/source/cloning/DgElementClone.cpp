// The element's default clone: the element, its components and what their
// linkages and X-attributes name, into the map's destination, with the ids
// and numbered records they hold carried over.
#include "cloning/DgCloningServices.h"

#include <vector>

#include "cloning/DgCloneFilers.h"
#include "database/DgDatabase.h"
#include "remapping/DgCloneRemap.h"
#include "elements/DgComplexTree.h"
#include "elements/DgElementCopy.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "tags/DgTagElements.h"
#include "levels/DgColorBookElement.h"
#include "levels/DgLevelClasses.h"
#include "lights/DgLightElements.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimStyleRecord.h"
#include "displaystyles/DgDisplayStyleRecord.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "elements/DgDictionary.h"
#include "linestyles/DgTableRecordClasses.h"
#include "geometry/DgMeshElements.h"
#include "geometry/DgMultilineElements.h"
#include "models/DgViewClasses.h"
#include "references/DgReferenceAttachment.h"
#include "record/DgRecordView.h"
#include "storage/DgIdMapping.h"
#include "text/DgTextTableClasses.h"
#include "terrain/DgTerrainElements.h"
#include "extensions/DgNamedControls.h"
#include "ecschemas/DgECSchemaElement.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "tables/DgTables.h"
#include "texttables/DgTablePrototype.h"
#include "texttables/DgTableElement.h"
#include "variables/DgParameterStorage.h"
#include "OdError.h"

namespace
{
// One element cloned into the destination, its references still those of
// the source.
OdDgElementPtr cloneOne(const OdDgElement& source, OdDgCloneIdMap& map)
{
  OdDgDatabase* dest = map.destination();
  OdDgElementPtr clone = OdDgElement::cast(source.isA()->create().get());
  if (clone.isNull())
    throw OdError(eNotApplicable);
  // Item-type instances edited since the last write live only in the
  // source's cache: stored first, or the clone would lose them.
  source.saveItemTypeInstances();
  OdDgByteArray record = odDgCopyRecordBytes(source, dest);
  OdDgRecordKey key;
  key.read(record.data(), record.size(), source.recordSubType());
  key.subtype = source.recordSubType();
  key.threeD = source.is3d();
  clone->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  clone->keepRangeStateOf(source);
  // A text table holds its data in memory, not in its record: the copy
  // takes it whole (edits not yet stored included), as the database's
  // clone pass does.
  if (dynamic_cast<const OdDgTableElement*>(&source))
    clone->copyRecordFrom(source);
  clone->setXAttributeSet(source.xAttributeSet());
  for (const OdDgElementId& child : source.childIds())
    clone->appendChildId(child);
  clone->storeOwnerId(source.storedOwnerId());
  // Only now, with its fields read, the clone joins the database.
  const OdDgElementId id = dest->addElementAsElement(clone.get(), source.elementId().getHandle());
  OdDgByteArray bytes = clone->recordBytes();
  OdDgByteArray xattr = clone->xAttributeSet();
  odDgRehomeRecord(bytes, xattr, id.getHandle());
  clone->readRecordKeepingRange(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  clone->setXAttributeSet(xattr);
  clone->markAsClone();
  // The frame's attachment lives beside its record, not in its bytes.
  if (const OdDgRasterFrame* frame = dynamic_cast<const OdDgRasterFrame*>(&source))
    if (OdDgRasterFrame* cloneFrame = dynamic_cast<OdDgRasterFrame*>(clone.get()))
    {
      // Into another database only an attachment already cloned is kept:
      // an id of the source database would dangle there.
      OdDgElementId attachment = frame->getRasterReferenceId();
      if (!attachment.isNull() && attachment.database() != dest)
        attachment = map.lookup(attachment);
      cloneFrame->setCachedRasterReferenceId(attachment);
    }
  clone->copyGraphicsChangedFlag(source);
  map.assign(source.elementId(), id);
  return clone;
}

// A record that reports what it names to a filer: the ids a clone filer
// collects from it, each handed to `follow`.
template <class Record, class Follow> void followFilerReferences(const Record& record, Follow& follow)
{
  OdDgIdMappingPtr reported = OdDgIdMapping::createObject(11);
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(reported.get());
  record.collectReferences(filer.get());
  for (const OdDgElementId& id : filer->queue())
    follow(id);
}
} // namespace

OdDgElementPtr odDgCloneElementWithReferences(const OdDgElement& source, OdDgCloneIdMap& map)
{
  if (!map.destination())
    throw OdError(eNoDatabase);
  if (!map.lookup(source.elementId()).isNull())
    return OdDgElementPtr();
  if (map.context() == OdDgCloneIdMap::kMove)
  {
    OdDgElementPtr moved(const_cast<OdDgElement*>(&source));
    moved->setOpenMode(kDgForWrite);
    return moved;
  }
  std::vector<OdDgElementPtr> clones;
  // The element each clone was made from, beside it.
  std::vector<OdDgElementPtr> sources;
  // The elements that linkages and X-attributes of what is cloned name are
  // cloned with it, through one work list: an element reached twice, or a
  // chain of references that loops, is cloned once.
  std::vector<OdDgElementPtr> work;
  auto cloneWithComponents = [&](const OdDgElement& element) {
    clones.push_back(cloneOne(element, map));
    sources.push_back(OdDgElementPtr(const_cast<OdDgElement*>(&element)));
    work.push_back(sources.back());
    odDgVisitDescendants(element, true, [&](OdDgElement& child) {
      if (map.lookup(child.elementId()).isNull())
      {
        clones.push_back(cloneOne(child, map));
        sources.push_back(OdDgElementPtr(&child));
        work.push_back(sources.back());
      }
    });
  };
  cloneWithComponents(source);
  auto follow = [&](const OdDgElementId& id) {
    if (id.isNull() || id.isErased() || id.database() != source.database() || !map.lookup(id).isNull())
      return;
    OdDgElementPtr referenced = id.openObject();
    // Models and the containers of a database are not elements to clone.
    if (referenced.isNull() || dynamic_cast<OdDgModel*>(referenced.get()))
      return;
    // A display style is named by its index in the display style table:
    // the destination's style of the same name serves, else the copy joins
    // that table, where the index it gets there names it.
    if (const OdDgDisplayStyleTableRecord* style = dynamic_cast<const OdDgDisplayStyleTableRecord*>(referenced.get()))
    {
      OdDgDisplayStyleTablePtr table = map.destination()->getDisplayStyleTable(kDgOpenForWrite);
      if (table.isNull())
        return;
      const OdDgElementId held = table->getAt(style->getName());
      if (!held.isNull())
      {
        map.assign(id, held);
        return;
      }
      const std::size_t at = clones.size();
      cloneWithComponents(*referenced);
      OdDgDisplayStyleTableRecord* copy = dynamic_cast<OdDgDisplayStyleTableRecord*>(clones[at].get());
      if (!copy)
        throw OdError(eNotThatKindOfClass);
      table->add(copy, false);
      return;
    }
    cloneWithComponents(*referenced);
  };
  // Levels and line styles are named by number: the translation below
  // finds the destination's record of the same name or copies the record
  // into the destination's table. Cloned here they would stand outside any
  // table, and their numbers would name nothing (or another record) there.
  auto followElements = [&](const OdDgElementId& id) {
    if (id.isNull() || id.isErased() || id.database() != source.database())
      return;
    OdDgElementPtr referenced = id.openObject();
    if (dynamic_cast<OdDgLevelTableRecord*>(referenced.get()) ||
        dynamic_cast<OdDgLineStyleTableRecord*>(referenced.get()))
      return;
    follow(id);
  };
  // A text table's data and schema instances name its private schema
  // prototype by index, a number that means something else (or nothing) in
  // another database. The prototype comes along by name: the destination's
  // own of that name, else a copy placed as the database pass places one
  // (at a free index when its own is taken). The translation below then
  // gives the instances the destination's index. The styles it names are
  // carried by number as every element's are.
  auto followPrototype = [&](const OdDgElementId& id) {
    if (id.isNull() || id.isErased() || id.database() != source.database() || !map.lookup(id).isNull())
      return;
    OdDgElementPtr prototype = id.openObject();
    if (prototype.isNull() || !prototype->isKindOf(OdDgPrototypeElement::desc()))
      return;
    const OdDgElementId held = odDgPrototypeTableGetAt(map.destination(), odDgPrototypeName(*prototype));
    if (!held.isNull())
    {
      map.assign(id, held);
      return;
    }
    OdDgElementPtr clone = cloneOne(*prototype, map);
    OdDgIdPair pair(id);
    map.destination()->placePrototypeElement(clone.get(), pair);
    clones.push_back(clone);
    sources.push_back(prototype);
  };
  // A variables list is bound to its library by the library's name: the
  // destination's library of that name, else a copy filed in its tag set
  // table, where a reader finds it.
  auto followLibrary = [&](const OdDgElementId& id) {
    if (id.isNull() || id.isErased() || id.database() != source.database() || !map.lookup(id).isNull())
      return;
    OdDgElementPtr e = id.openObject();
    const OdDgItemTypeLibrary* library = dynamic_cast<const OdDgItemTypeLibrary*>(e.get());
    if (!library)
      return;
    const OdDgElementId held = odDgFindItemTypeLibraryByName(map.destination(), library->getName());
    if (!held.isNull())
    {
      map.assign(id, held);
      return;
    }
    const std::size_t at = clones.size();
    cloneWithComponents(*library);
    OdDgTagDefinitionSetTablePtr table = map.destination()->getTagDefinitionSetTable(kDgOpenForWrite);
    if (table.isNull())
      throw OdError(eNotApplicable);
    table->add(clones[at].get());
  };
  // Fonts, like levels and line styles, are named by number and found or
  // copied into the destination's table by the translation.
  auto followStyles = [&](const OdDgElementId& id) {
    OdDgElementPtr referenced = id.isNull() || id.isErased() ? OdDgElementPtr() : id.openObject();
    if (!dynamic_cast<OdDgFontTableRecord*>(referenced.get()))
      followElements(id);
  };
  for (std::size_t i = 0; i < work.size(); ++i)
  {
    const OdDgElementPtr original = work[i];
    if (source.database() != map.destination())
    {
      std::vector<OdDgElementId> tableReferences;
      odDgCollectTableCloneReferences(*original, tableReferences);
      for (const OdDgElementId& id : tableReferences)
        followPrototype(id);
    }
    // A variables list takes along the prototype elements its stored form
    // is laid out by and its item type library; its clone then writes its
    // stored form against them (below).
    if (source.database() != map.destination())
    {
      std::vector<OdDgElementId> prototypes;
      OdDgElementId library;
      odDgCollectVariablesListCloneReferences(*original, prototypes, library);
      for (const OdDgElementId& id : prototypes)
        followPrototype(id);
      followLibrary(library);
    }
    original->collectDependencyReferences(follow);
    original->collectXAttributeReferences(follow);
    // Dictionaries name the elements they stand for by handle.
    if (const OdDgDictionary* d = dynamic_cast<const OdDgDictionary*>(original.get()))
      d->collectReferences(follow);
    else if (const OdDgDictionaryTableRecord* r = dynamic_cast<const OdDgDictionaryTableRecord*>(original.get()))
      r->collectReferences(follow);
    // A custom schema container takes along the schemas it refers to.
    if (const OdDgXMLCustomSchemaContainer* c = dynamic_cast<const OdDgXMLCustomSchemaContainer*>(original.get()))
      c->collectReferences(follow);
    // So does an EC schema going to another database (in its own one the
    // schemas it refers to are there already).
    else if (const OdDgECSchema* schema = dynamic_cast<const OdDgECSchema*>(original.get()))
    {
      if (source.database() != map.destination())
        schema->collectReferences(follow);
    }
    // An attachment takes along the level table its host keeps for it.
    if (const OdDgReferenceAttachmentHeader* a = dynamic_cast<const OdDgReferenceAttachmentHeader*>(original.get()))
      a->collectReferences(follow);
    // A terrain takes along its control element, material, styles and
    // cells; the levels and line styles of its options are translated by
    // name, as the element's own are.
    if (const OdDgTerrain* t = dynamic_cast<const OdDgTerrain*>(original.get()))
      t->collectReferences(followElements);
    // Its control element takes along the terrain element it serves.
    else if (const OdDgTerrainControlElement* c = dynamic_cast<const OdDgTerrainControlElement*>(original.get()))
      c->collectReferences(follow);
    // Kinds that name styles and records of their own beyond the element's
    // symbology.
    if (const OdDgMultiline* m = dynamic_cast<const OdDgMultiline*>(original.get()))
      m->collectReferences(followElements);
    else if (const OdDgViewGroup* g = dynamic_cast<const OdDgViewGroup*>(original.get()))
      g->collectReferences(followElements);
    else if (const OdDgLineStyleTableRecord* style = dynamic_cast<const OdDgLineStyleTableRecord*>(original.get()))
      style->collectReferences(follow);
    else if (const OdDgLineStyleDefTableRecord* definition =
                 dynamic_cast<const OdDgLineStyleDefTableRecord*>(original.get()))
      definition->collectReferences(follow);
    // Multiline styles, font entries and text styles report the styles,
    // fonts and line styles they name through a clone filer.
    else if (const OdDgMultilineStyleTableRecord* multiline =
                 dynamic_cast<const OdDgMultilineStyleTableRecord*>(original.get()))
      followFilerReferences(*multiline, follow);
    else if (const OdDgFontTableRecord* font = dynamic_cast<const OdDgFontTableRecord*>(original.get()))
      followFilerReferences(*font, follow);
    else if (const OdDgTextStyleTableRecord* text = dynamic_cast<const OdDgTextStyleTableRecord*>(original.get()))
      followFilerReferences(*text, follow);
    else if (const OdDgDimStyleTableRecord* dimStyle = dynamic_cast<const OdDgDimStyleTableRecord*>(original.get()))
      followFilerReferences(*dimStyle, followStyles);
    // A dimension names its style and terminator cells by handle, its text
    // style, fonts and line styles by number.
    else if (const OdDgDimension* dimension = dynamic_cast<const OdDgDimension*>(original.get()))
    {
      if (source.database() != map.destination())
        dimension->collectReferences(followStyles);
    }
    else if (const OdDgLevelFilterTableRecord* filter = dynamic_cast<const OdDgLevelFilterTableRecord*>(original.get()))
      followFilerReferences(*filter, follow);
    // A tag's text style comes along; its fonts are found or copied by
    // name when its numbers are translated.
    else if (const OdDgTagElement* tag = dynamic_cast<const OdDgTagElement*>(original.get()))
    {
      if (source.database() != map.destination())
        followFilerReferences(*tag, followStyles);
    }
  }
  // References across the operation: to the clones, or cleared. Owners
  // first, while every clone still names source ids.
  for (const OdDgElementPtr& clone : clones)
    clone->storeOwnerId(map.lookup(clone->storedOwnerId()));
  for (const OdDgElementPtr& clone : clones)
  {
    std::vector<OdDgElementId> children;
    for (const OdDgElementId& child : clone->childIds())
    {
      const OdDgElementId mapped = map.lookup(child);
      if (!mapped.isNull())
        children.push_back(mapped);
    }
    while (!clone->childIds().empty())
      clone->removeChildId(clone->childIds().front());
    for (const OdDgElementId& child : children)
    {
      clone->appendChildId(child);
      // A component cloned earlier on its own learns its owner now.
      if (OdDgElementPtr c = child.openObject())
        c->storeOwnerId(clone->elementId());
    }
  }
  // Handles inside linkages and X-attributes name the clones where there
  // are clones; the others keep their source value.
  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(source.database());
  mapping->setDestinationDatabase(map.destination());
  for (const auto& pair : map.pairs())
    mapping->assign(OdDgIdPair(OdDgElementId(const_cast<OdDgElementStub*>(pair.first)), pair.second, true));
  // Levels, line styles, fonts and colours are named by number: the clones
  // get the destination's numbers for them, records the destination lacks
  // coming over. What came over stays out of the map: the records are the
  // destination's own now (a later clone finds them by name), and the
  // originals remain free to be cloned as elements of their own.
  if (source.database() != map.destination())
    for (const OdDgElementPtr& clone : clones)
    {
      odDgTranslateSymbologyReferences(*clone, *mapping);
      if (OdDgMultiline* m = dynamic_cast<OdDgMultiline*>(clone.get()))
        m->translateReferences(*mapping);
      else if (OdDgMeshFaceLoops* f = dynamic_cast<OdDgMeshFaceLoops*>(clone.get()))
        f->translateReferences(*mapping);
      else if (OdDgViewGroup* g = dynamic_cast<OdDgViewGroup*>(clone.get()))
        g->translateReferences(*mapping);
      else if (OdDgView* v = dynamic_cast<OdDgView*>(clone.get()))
      {
        v->translateReferences(*mapping);
        v->translateXAttributeReferences(*mapping);
      }
      else if (OdDgDimStyleTableRecord* d = dynamic_cast<OdDgDimStyleTableRecord*>(clone.get()))
        odDgTranslateDimStyleReferences(*d, *mapping);
    }
  for (const OdDgElementPtr& clone : clones)
  {
    if (OdDgLightCell* light = dynamic_cast<OdDgLightCell*>(clone.get()))
      light->translateLightReferences(*mapping);
    else
      clone->translateDependencyReferences(*mapping);
    // A terrain translates its own values first: the X-attributes are
    // rebuilt from them when it is written.
    if (OdDgTerrain* terrain = dynamic_cast<OdDgTerrain*>(clone.get()))
      terrain->translateReferences(*mapping);
    clone->translateXAttributeReferences(*mapping);
    odDgTranslateTemplateReferences(*clone, *mapping);
    if (OdDgLevelMask* mask = dynamic_cast<OdDgLevelMask*>(clone.get()))
      mask->translateReferences(*mapping);
    else if (OdDgReferenceAttachmentHeader* attachment = dynamic_cast<OdDgReferenceAttachmentHeader*>(clone.get()))
      attachment->translateReferences(*mapping);
    else if (OdDgLevelFilterTableRecord* filter = dynamic_cast<OdDgLevelFilterTableRecord*>(clone.get()))
      filter->translateReferences(*mapping);
    // A table's data names its styles and colours by number; it counts as
    // changed after, so that its next save stores instances under the
    // destination's prototype index.
    if (OdDgTableElement* table = dynamic_cast<OdDgTableElement*>(clone.get()))
      table->translateReferences(*mapping);
  }
  // Level masks name levels by entry id, which another database gives to
  // other levels: a copied mask shows the levels of the names it showed.
  if (source.database() != map.destination())
    for (std::size_t i = 0; i < clones.size(); ++i)
      if (OdDgLevelMask* mask = dynamic_cast<OdDgLevelMask*>(clones[i].get()))
        if (const OdDgLevelMask* from = dynamic_cast<const OdDgLevelMask*>(sources[i].get()))
          mask->takeVisibilityByName(*from);
  // A variables list holds its content in memory, not in the record the
  // clone read: the clone takes it from its source, bound to the library
  // that came along, once every prototype element it needs stands where
  // it landed.
  for (std::size_t i = 0; i < clones.size(); ++i)
    odDgFillClonedVariablesList(*clones[i], *sources[i], [&](const OdDgElementId& id) { return map.lookup(id); });
  return clones.front();
}
