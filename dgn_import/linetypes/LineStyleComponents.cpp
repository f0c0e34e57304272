// The component tree of a DGN line style: one drawing component per
// resource (line code, line point, point symbol, compound) and one per
// internal line code, each under a name of its own in the component
// dictionary.
#include <algorithm>
#include <cmath>
#include <limits>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDgnLSModifiers.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbEntity.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "linestyles/DgTableRecordClasses.h"
#include "linetypes/OdDgnImportLineStyle.h"
#include "protocol/OdDgnImportPE.h"
#include "rsc/DgLineStyleResources.h"
#include "rsc/DgLineStyleRscMap.h"
#include "storage/DgElementIterator.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Equality within an absolute 1e-10, so a factor or offset that misses 1 or 0 only by rounding
// counts as no change.
bool differs(double a, double b) { return std::fabs(a - b) > 1e-10; }

// A tree of distinct compounds deeper than this is no line style any file
// needs; its deeper parts are left out rather than the stack exhausted.
constexpr unsigned kMaxComponentDepth = 64;

// Counts one level of nesting for as long as it lives. The destructor gives the level back on an
// early return or an exception too, so the counter cannot drift upwards between imports.
struct DepthScope
{
  explicit DepthScope(unsigned& depth) : m_depth(depth) { ++m_depth; }
  ~DepthScope() { --m_depth; }
  // A reference to the caller's counter, which therefore has to outlive the scope.
  unsigned& m_depth;
};

// The end width a stroke keeps: a taper is honoured only in the direction
// its width flags allow, otherwise the stroke stays at its start width.
double strokeEndWidth(const OdDgLineCodeStrokeInfo& stroke)
{
  // For example, a stroke from width 4 to 2 ends at 2 with the narrowing flag set and at 4 without
  // it. Each direction looks at its own flag only.
  if (stroke.endWidth < stroke.startWidth)
    return stroke.getNarrowsToEnd() ? stroke.endWidth : stroke.startWidth;
  if (stroke.endWidth > stroke.startWidth)
    return stroke.getWidensToEnd() ? stroke.endWidth : stroke.startWidth;
  return stroke.endWidth;
}

// One dash or gap. The length is never negative here; the flag tells a gap from a dash, whereas
// internalLineCodePattern marks gaps by a minus sign.
struct InternalStroke
{
  double length;
  bool dash;
};

// The internal line codes in drawing units as the drawing's line-style
// renderer expects them; code 0 is one endless dash.
std::vector<InternalStroke> internalLineCodeStrokes(OdUInt32 lineCode)
{
  // Codes 1 to 7 repeat the dashes of internalLineCodePattern at a thousandth of their size: code
  // 3 is 0.008 and 0.004 here, 8 and -4 there. A change to one table needs the same change in the
  // other, or a linetype's plain dashes and its exact form stop matching. An unknown code yields
  // no strokes.
  switch (lineCode)
  {
  case 0: return {{std::numeric_limits<double>::max(), true}};
  case 1: return {{0.0, true}, {0.006, false}};
  case 2: return {{0.004, true}, {0.004, false}};
  case 3: return {{0.008, true}, {0.004, false}};
  case 4: return {{0.008, true}, {0.004, false}, {0.0, true}, {0.004, false}};
  case 5: return {{0.002, true}, {0.004, false}};
  case 6: return {{0.0, true}, {0.003, false}, {0.006, true}, {0.003, false}, {0.0, true}, {0.003, false}};
  case 7: return {{0.008, true}, {0.003, false}, {0.002, true}, {0.003, false}};
  default: return {};
  }
}

// Fills the block with whatever the cell's child elements import themselves as. Each child is
// handed to its own import protocol extension; a child without one is passed over, so the block
// may end up with fewer entities than the cell has elements, or with none.
void importCellChildren(OdDgElementIterator* children, OdDbBlockTableRecord* block)
{
  if (!children)
    return;
  for (children->start(true, true); !children->done(); children->step(true, true))
  {
    OdDgElementPtr child = children->item().openObject();
    if (child.isNull())
      continue;
    // A raw pointer: the smart pointer above keeps the element open while it is imported.
    OdDgElement* element = OdDgElement::cast(child.get()).get();
    if (!element)
      throw OdError(eNotThatKindOfClass);
    // queryX returns an object whose reference is already counted for the caller. Attaching takes
    // that reference over; a plain assignment would add a second one and leak the extension.
    OdRxObjectPtr protocol(element->queryX(OdDgnImportPE::desc()), kOdRxAttach);
    if (OdDgnImportPE* importer = static_cast<OdDgnImportPE*>(protocol.get()))
      importer->runImport(element, block);
  }
}
} // namespace

// Resolves a reference to a definition in one of three ways, in this order: a non-zero handle wins
// even for RSC styles, then the RSC table by id and kind, then the file's records by ordinal. A
// negative id finds nothing in the last two. A failed lookup comes back as an empty reference,
// which callers test with isNull instead of catching an error.
LineStyleDefinitionRef findLineStyleDefinition(OdDgDatabase* dgn, OdUInt64 handle, OdInt32 id, int kind, bool rsc)
{
  LineStyleDefinitionRef found;
  if (!dgn)
    return found;
  OdDgElementId element;
  if (handle != 0)
    element = dgn->getElementId(handle);
  else if (rsc)
  {
    OdSmartPtr<OdDgLineStyleDefTable> table = dgn->getLineStyleDefTable();
    OdSmartPtr<OdDgRscLineStyleDef> definition =
        table.isNull() || id < 0 ? OdSmartPtr<OdDgRscLineStyleDef>() : table->getRscDefinitionAt(OdUInt32(id), kind);
    if (!definition.isNull() && definition->getResource())
    {
      // The address of the definition object is the key, so a later lookup matches an imported
      // component only if the table hands out the same object again. The handle is left unset, and
      // RSC names are numbered without it.
      found.key = definition.get();
      found.resource = definition->getResource();
    }
    return found;
  }
  else if (id >= 0)
    element = findLineStyleDefinitionByOrdinal(dgn, OdUInt32(id), kind);
  OdDgElementPtr record = element.openObject();
  if (OdDgLineStyleDefTableRecord* definition = OdDgLineStyleDefTableRecord::cast(record.get()).get())
  {
    // The stub identifies the record whether it was reached by handle or by ordinal, and
    // importLineStyle uses the same key. A definition that is both a style and a part of another
    // one therefore gets a single component.
    found.key = element.stub();
    found.handle = element.getHandle();
    found.resource = definition->getResource();
  }
  return found;
}

OdString getFileNamePart(const OdString& path)
{
  // Both separators are looked for, since a path may mix them: "a\b/c.dgn" gives "c.dgn".
  // reverseFind returns -1 when there is none, and the path is then returned whole.
  const int slash = path.reverseFind(L'/'), backslash = path.reverseFind(L'\\');
  const int last = slash > backslash ? slash : backslash;
  return last < 0 ? path : path.mid(last + 1);
}

// Moves only the entities in the block at the time of the call, so it has to run after the block
// is filled.
void transformBlockEntities(OdDbBlockTableRecord* block, const OdGeMatrix3d& matrix)
{
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
  {
    OdDbEntityPtr entity = it->entity(OdDb::kForWrite);
    if (!entity.isNull())
      entity->transformBy(matrix);
  }
}

void setBlockEntitiesColorByBlock(OdDbBlockTableRecord* block)
{
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
  {
    OdDbEntityPtr entity = it->entity(OdDb::kForWrite);
    if (entity.isNull())
      continue;
    // Colour index 0 is ByBlock: the symbol takes the colour of whatever draws the block and not
    // the one its cell elements were stored with.
    entity->setColorIndex(0);
    // The vertices and attributes draw with their owner: they follow it.
    OdDbObjectIdArray parts;
    if (const OdDbPolylineBase* polyline = OdDbPolylineBase::cast(entity.get()).get())
      parts = polyline->vertexIds();
    else if (const OdDbBlockReference* reference = OdDbBlockReference::cast(entity.get()).get())
      parts = reference->attributeIds();
    for (unsigned i = 0; i < parts.length(); ++i)
    {
      OdDbEntityPtr part = OdDbEntity::cast(parts[i].openObject(OdDb::kForWrite).get());
      if (!part.isNull())
        part->setColorIndex(0);
    }
  }
}

// Opens the shared dictionary for writing. A missing dictionary raises an error here, so callers
// use the result unchecked.
OdSmartPtr<OdDbDictionary> OdDgnImportLineStyleContext::componentDictionary()
{
  OdSmartPtr<OdDbDictionary> dictionary = ::getLineStyleComponentDictionary(m_database, OdDb::kForWrite, true);
  if (dictionary.isNull())
    throw OdError(eNotThatKindOfClass);
  return dictionary;
}

// Gives a new component its type, description and 16-byte id. The types passed in are 1 for a
// symbol, 2 for a compound, 3 for a stroke pattern, 4 for a point and 6 for an internal line code.
// The seed moves on after each copy, so no two components of one context share an id.
void OdDgnImportLineStyleContext::startComponent(OdDbLSComponent* component, OdInt32 type,
                                                 const OdString& description)
{
  component->setComponentType(type);
  component->setDescription(description);
  // The id bytes are written straight through the pointer from componentId, past any setter, so
  // the object has to be declared as being modified first.
  component->assertWriteEnabled();
  std::copy(m_componentSeed, m_componentSeed + 16, component->componentId());
  ::incrementComponentId(m_componentSeed);
}

// Looks up what was already made for a definition. The import methods first test whether the key
// is recorded and then return this result as it is, so a recorded component that has since gone
// gives null and is not built again.
OdDbLSComponentPtr OdDgnImportLineStyleContext::findComponent(const void* key) const
{
  const auto found = m_components.find(key);
  if (found == m_components.end())
    return OdDbLSComponentPtr();
  // A component that is gone is no component; an object of another class
  // under the recorded id is a damaged drawing, not a missing part.
  OdDbObjectPtr object = found->second.openObject();
  if (object.isNull())
    return OdDbLSComponentPtr();
  OdDbLSComponentPtr component = OdDbLSComponent::cast(object.get());
  if (component.isNull())
    throw OdError(eNotThatKindOfClass);
  return component;
}

OdString OdDgnImportLineStyleContext::makeComponentName(const OdDgLineStyleResource* resource, OdUInt32 number,
                                                       const OdDgLinePointSymbolInfo* symbol)
{
  OdString kind;
  OdUInt32* counter = nullptr;
  if (symbol)
  {
    // The symbol information decides before the resource kind does, because point symbols have no
    // case of their own in the switch below.
    kind = symbol->getType() == kLsTypePointSymbolV7 ? L"SymbolV7" : L"Symbol";
    counter = &m_symbolCount;
  }
  else
    switch (resource ? resource->getKind() : 0)
    {
    case OdDgLineStyleResource::kLineCode: kind = L"StrokePattern"; counter = &m_strokePatternCount; break;
    case OdDgLineStyleResource::kLinePoint: kind = L"Point"; counter = &m_pointCount; break;
    case OdDgLineStyleResource::kCompound: kind = L"Compound"; counter = &m_compoundCount; break;
    default: return OdString();
    }
  const bool fileStyle = m_currentStyle && m_currentStyle->getFlagBit0();
  const OdString base = fileStyle ? getFileNamePart(m_dgn->getFilename())
                                  : (m_currentStyle ? getFileNamePart(m_currentStyle->getRscFileName()) : OdString());
  OdSmartPtr<OdDbDictionary> dictionary = componentDictionary();
  auto form = [&](OdUInt32 n) {
    OdString text;
    if (!base.isEmpty())
      text.format(L"%ls-%ls-%u", base.c_str(), kind.c_str(), n);
    else
      text.format(L"%ls-%u", kind.c_str(), n);
    // The repair can leave nothing if every character is replaced by a blank; the raw text is used
    // then, so the name is never empty.
    const OdString repaired = lineStyleSymbolName(text);
    return repaired.isEmpty() ? text : repaired;
  };
  // A file style's components are numbered by their records, which the
  // file keeps unique; an RSC style's by the order they are made. Another
  // conversion into the same drawing (a second context, a reference of the
  // same name) numbers the same way: a name the dictionary holds already
  // stays with its component, which a definition may draw with, and the
  // new one moves on.
  if (!fileStyle)
  {
    // The counter is raised before each try and kept in the context, so the search goes on from
    // the last number used for this kind and does not start again at 1.
    OdString name;
    do
      name = form(++*counter);
    while (dictionary->has(name));
    return name;
  }
  const OdString name = form(number);
  OdString free = name;
  for (OdUInt32 k = 1; dictionary->has(free); ++k)
    free.format(L"%ls-%u", name.c_str(), k);
  return free;
}

// Puts the component into the dictionary, which gives it the object id that parents and
// definitions refer to, and records that id under the definition's key. Callers must not use
// objectId before this has run.
OdDbLSComponentPtr OdDgnImportLineStyleContext::storeComponent(OdDbLSComponent* component,
                                                               const LineStyleDefinitionRef& definition,
                                                               const OdDgLinePointSymbolInfo* symbol)
{
  OdSmartPtr<OdDbDictionary> dictionary = componentDictionary();
  // Only the low 32 bits of the handle go into the name. Two records that agree in them still get
  // different names through the suffix makeComponentName adds.
  const OdString name = makeComponentName(definition.resource.get(), OdUInt32(definition.handle), symbol);
  m_components[definition.key] = dictionary->setAt(name, component);
  return OdDbLSComponentPtr(component);
}

// Picks the builder by resource kind. Point symbols are not handled here: they need the placement
// data of the point component that uses them, so only importPointComponent builds them.
OdDbLSComponentPtr OdDgnImportLineStyleContext::importComponent(const LineStyleDefinitionRef& definition, bool rsc)
{
  if (definition.isNull())
    return OdDbLSComponentPtr();
  switch (definition.resource->getKind())
  {
  case OdDgLineStyleResource::kLineCode: return importStrokePatternComponent(definition);
  case OdDgLineStyleResource::kLinePoint: return importPointComponent(definition, rsc);
  case OdDgLineStyleResource::kCompound: return importCompoundComponent(definition, rsc);
  default: return OdDbLSComponentPtr();
  }
}

// Turns a line code into a stroke pattern component, once per definition: a second request returns
// the recorded one. This is the leaf of the tree and refers to no other component.
OdDbLSComponentPtr OdDgnImportLineStyleContext::importStrokePatternComponent(const LineStyleDefinitionRef& definition)
{
  if (definition.isNull() || definition.resource->getKind() != OdDgLineStyleResource::kLineCode)
    return OdDbLSComponentPtr();
  if (m_components.count(definition.key))
    return findComponent(definition.key);
  const OdDgLineCodeResource* lineCode = static_cast<const OdDgLineCodeResource*>(definition.resource.get());
  OdDbLSStrokePatternComponentPtr component = OdDbLSStrokePatternComponent::createObject();
  startComponent(component.get(), 3, lineCode->getDescription());
  // Bit 0 is tested before bit 5, so with both set the phase is a fraction with mode 1. Mode 2
  // stores no phase value; mode 0 takes the phase as a distance.
  if (lineCode->getOptionBit0())
  {
    component->setPhaseFraction(lineCode->getPhase());
    component->setPhaseMode(1);
  }
  else if (lineCode->getOptionBit5())
    component->setPhaseMode(2);
  else
  {
    component->setPhase(lineCode->getPhase());
    component->setPhaseMode(0);
  }
  component->setLineCodeOption3(lineCode->getOptionBit3());
  component->setMaxIterations(OdInt32(lineCode->getOptionValue()));
  component->setLineCodeOption4(lineCode->getOptionBit4());
  for (OdUInt32 i = 0; i < lineCode->getStrokeCount(); ++i)
  {
    OdDgLineCodeStrokeInfo info;
    if (!lineCode->getStroke(i, info))
      continue;
    OdDbLSStroke stroke;
    stroke.dash = info.isDash();
    stroke.strokeOption1 = info.getStrokeBit1();
    stroke.strokeOption2 = info.getStrokeBit2();
    // These two options are stored negated, and for dashes only; a gap keeps the values the stroke
    // was constructed with.
    if (stroke.dash)
    {
      stroke.noStrokeOption3 = !info.getStrokeBit3();
      stroke.noStrokeOption4 = !info.getStrokeBit4();
    }
    // Lengths and widths go through the same scale. createLineStyleDefinition puts it at 1 for
    // file styles, so they stay in UORs here and the definition's units scale does the conversion.
    stroke.length = info.length * m_componentScale;
    stroke.startWidth = info.startWidth * m_componentScale;
    stroke.endWidth = strokeEndWidth(info) * m_componentScale;
    stroke.widthMode = info.getWidthMode();
    stroke.capMode = info.getCapCode();
    component->appendStroke(&stroke);
  }
  return storeComponent(component.get(), definition);
}

// Builds a line with symbols on it: first the stroke pattern underneath, then each symbol with its
// placement. Both are stored before this component refers to them, because the references are
// object ids. A symbol that can't be resolved is left out, while a missing base gives up the whole
// component.
OdDbLSComponentPtr OdDgnImportLineStyleContext::importPointComponent(const LineStyleDefinitionRef& definition,
                                                                     bool rsc)
{
  if (definition.isNull() || definition.resource->getKind() != OdDgLineStyleResource::kLinePoint)
    return OdDbLSComponentPtr();
  if (m_components.count(definition.key))
    return findComponent(definition.key);
  const OdDgLinePointResource* points = static_cast<const OdDgLinePointResource*>(definition.resource.get());
  OdDbLSPointComponentPtr component = OdDbLSPointComponent::createObject();
  startComponent(component.get(), 4, points->getDescription());

  const LineStyleDefinitionRef baseDefinition = findLineStyleDefinition(
      m_dgn, points->getLineCodeHandle(), points->getLineCodeId(), points->getLineCodeType(), rsc);
  OdDbLSComponentPtr base;
  if (!baseDefinition.isNull() && baseDefinition.resource->getKind() == OdDgLineStyleResource::kLineCode)
  {
    // A line code that was found but could not be built ends the import here. The solid line below
    // is only for a reference that leads to no line code at all.
    base = importStrokePatternComponent(baseDefinition);
    if (base.isNull())
      return OdDbLSComponentPtr();
  }
  else
  {
    // Symbols without a pattern of their own ride on a solid line.
    base = getInternalComponent(0, false);
    if (base.isNull())
      return OdDbLSComponentPtr();
  }
  component->setBaseStrokeComponent(base->objectId());

  for (OdUInt32 i = 0; i < points->getSymbolsCount(); ++i)
  {
    OdDgLinePointSymbolInfo symbol;
    if (!points->getSymbol(i, symbol))
      continue;
    const LineStyleDefinitionRef symbolDefinition =
        findLineStyleDefinition(m_dgn, symbol.handle, symbol.id, symbol.getType(), rsc);
    // The kind is checked on the resource found and not on the type the reference claims, since
    // importSymbolComponent casts on the strength of it.
    if (symbolDefinition.isNull() || symbolDefinition.resource->getKind() != OdDgLineStyleResource::kPointSymbol)
      continue;
    // Scale 1 and offset 0 are passed because the component is shared by all uses of the symbol.
    // What differs between uses, such as offset and angle, goes into the placement below.
    OdDbLSComponentPtr made = importSymbolComponent(symbolDefinition, symbol, 1.0, 1.0, 0.0, 0.0, rsc);
    if (made.isNull())
      continue;
    // Vertex placements pass the value of the flag bit itself: 4 for bit 2, 16 for bit 4, 8 for
    // bit 3. Only the first one set in that order counts; a symbol with none of them is tied to a
    // stroke by number.
    OdDbLSSymbolPlacement* placement = nullptr;
    if (symbol.getFlagBit2())
      placement = component->setSymbolAtVertex(made->objectId(), 4);
    else if (symbol.getFlagBit4())
      placement = component->setSymbolAtVertex(made->objectId(), 16);
    else if (symbol.getFlagBit3())
      placement = component->setSymbolAtVertex(made->objectId(), 8);
    else
      placement = component->setSymbolAtStroke(made->objectId(), OdInt32(symbol.getStrokeNumber()));
    placement->symbolComponent = made->objectId();
    // The placement holds bits 8, 9 and 10 negated, while 11, 14 and 15 are copied straight.
    placement->noFlag10 = !symbol.getFlagBit10();
    placement->noFlag9 = !symbol.getFlagBit9();
    placement->noFlag8 = !symbol.getFlagBit8();
    placement->flag11 = symbol.getFlagBit11();
    placement->flag14 = symbol.getFlagBit14();
    placement->flag15 = symbol.getFlagBit15();
    placement->symbolMode = symbol.getStrokePlacement();
    // Bit 6 takes precedence over bit 5 when both are set.
    placement->strokeMode = symbol.getFlagBit6() ? 1 : (symbol.getFlagBit5() ? 2 : 0);
    placement->xOffset = symbol.offsetX * m_componentScale;
    placement->yOffset = symbol.offsetY * m_componentScale;
    placement->angle = symbol.getRotation();
  }
  return storeComponent(component.get(), definition);
}

// The counter lives in the context, so each search starts after the last name given out. Names the
// drawing already holds are skipped: with *A1 and *A2 present, a new context starts at *A3.
OdString OdDgnImportLineStyleContext::nextAnonymousBlockName()
{
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(m_database->getBlockTableId().openObject().get());
  OdString name;
  do
    name.format(L"*A%u", ++m_anonymousBlocks);
  while (!blocks.isNull() && blocks->has(name));
  return name;
}

// Draws the symbol's cell into an anonymous block and makes a component that refers to it. The
// result is recorded by definition alone, so the scales and offsets of the first call are the ones
// that stay. A cell that isn't found leaves the block empty, but the component is still made and
// stored.
OdDbLSComponentPtr OdDgnImportLineStyleContext::importSymbolComponent(const LineStyleDefinitionRef& definition,
                                                                      const OdDgLinePointSymbolInfo& symbol,
                                                                      double scaleX, double scaleY, double offsetX,
                                                                      double offsetY, bool rsc)
{
  if (definition.isNull() || definition.resource->getKind() != OdDgLineStyleResource::kPointSymbol)
    return OdDbLSComponentPtr();
  if (m_components.count(definition.key))
    return findComponent(definition.key);
  const OdDgPointSymbolResource* resource = static_cast<const OdDgPointSymbolResource*>(definition.resource.get());
  OdDbLSSymbolComponentPtr component = OdDbLSSymbolComponent::createObject();
  // A stored scale of 0 would make the geometry infinite: it counts as 1.
  const double symbolScale = differs(resource->getScale(), 0.0) ? resource->getScale() : 1.0;
  // The geometry is divided by the stored scale: with a stored scale of 4 and a requested one of 1
  // the factor is 0.25. A stored scale of 1 changes nothing, and the transform is skipped.
  const double factorX = scaleX / symbolScale, factorY = scaleY / symbolScale;
  const bool transformed =
      differs(factorX, 1.0) || differs(factorY, 1.0) || differs(offsetX, 0.0) || differs(offsetY, 0.0);
  // The product scales first and then moves, so the offsets are not scaled themselves.
  const OdGeMatrix3d transform = OdGeMatrix3d::translation(OdGeVector3d(offsetX, offsetY, 0.0)) *
                                 OdGeMatrix3d::scaling(factorY);

  startComponent(component.get(), 1, resource->getDescription());
  component->setSymbolFlag0(resource->getFlagBit0());
  component->setSymbolScale(resource->getScale());
  component->setSymbolScale2(resource->getScale());

  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(nextAnonymousBlockName());
  OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(m_database->getBlockTableId().safeOpenObject(OdDb::kForWrite).get());
  if (blocks.isNull())
    throw OdError(eNotThatKindOfClass);
  // The block joins the table before it is filled, so it has an object id for the component and
  // belongs to the drawing when the child elements are imported into it.
  blocks->add(block.get());

  const OdDgElementId cellId =
      resource->getSymbolCellId(m_dgn, OdUInt32(symbol.id), symbol.getType() == kLsTypePointSymbolV7, rsc);
  OdDgElementPtr cell = cellId.openObject();
  if (OdDgCellHeader3d* cell3d = OdDgCellHeader3d::cast(cell.get()).get())
    importCellChildren(cell3d->createIterator().get(), block.get());
  else if (OdDgCellHeader2d* cell2d = OdDgCellHeader2d::cast(cell.get()).get())
    importCellChildren(cell2d->createIterator().get(), block.get());

  component->setSymbolBlock(block->objectId());
  // The transform and the recolouring act on the entities already present, so both have to follow
  // the import of the cell.
  if (transformed)
    transformBlockEntities(block.get(), transform);
  setBlockEntitiesColorByBlock(block.get());
  return storeComponent(component.get(), definition, &symbol);
}

// Combines other components, each at its own offset. Parts may be compounds again, so this
// recurses through importComponent; the map of finished components stops cycles and the depth
// limit stops long chains. A part that can't be found or made is skipped and the rest are kept.
OdDbLSComponentPtr OdDgnImportLineStyleContext::importCompoundComponent(const LineStyleDefinitionRef& definition,
                                                                        bool rsc)
{
  if (definition.isNull() || definition.resource->getKind() != OdDgLineStyleResource::kCompound)
    return OdDbLSComponentPtr();
  if (m_components.count(definition.key))
    return findComponent(definition.key);
  // The refusal is not recorded in the map, so the same compound can still be built when it is
  // reached later at a smaller depth.
  if (m_depth >= kMaxComponentDepth)
    return OdDbLSComponentPtr();
  DepthScope depth(m_depth);
  const OdDgCompoundLineStyleResource* parts =
      static_cast<const OdDgCompoundLineStyleResource*>(definition.resource.get());
  OdDbLSCompoundComponentPtr component = OdDbLSCompoundComponent::createObject();
  // Stored before its parts: a part that names this compound again finds
  // it in the map instead of making it once more.
  storeComponent(component.get(), definition);
  startComponent(component.get(), 2, parts->getDescription());
  for (OdUInt32 i = 0; i < parts->getComponentsCount(); ++i)
  {
    OdDgCompoundComponentInfo reference;
    if (!parts->getComponent(i, reference))
      continue;
    const int kind = reference.getType();
    OdDbLSComponentPtr part;
    if (kind != kLsTypeNone)
    {
      const LineStyleDefinitionRef found =
          findLineStyleDefinition(m_dgn, reference.handle, reference.id, kind, rsc);
      if (found.isNull())
        continue;
      part = importComponent(found, rsc);
    }
    else
    {
      // Internal codes are named with the top bit set; anything else is
      // the solid line.
      const OdUInt32 id = OdUInt32(reference.id);
      // 0x80000003 gives code 3; 0x80000009 is out of range and 3 lacks the top bit, so both give
      // code 0.
      const OdUInt32 code = (id & 0x80000000u) && (id & 0x7FFFFFFFu) <= 7 ? (id & 0x7FFFFFFFu) : 0;
      part = getInternalComponent(code, false);
    }
    if (part.isNull())
      continue;
    component->addComponent(part->objectId(), reference.offset * m_componentScale);
  }
  return OdDbLSComponentPtr(component.get());
}

// Returns the component named DGN0 to DGN7 for a line code, making it on first use. It is looked
// up by name in the drawing's dictionary and not in m_components, so it is shared between styles
// and between contexts on the same drawing.
OdDbLSComponentPtr OdDgnImportLineStyleContext::getInternalComponent(OdUInt32 lineCode, bool forDefinition)
{
  OdSmartPtr<OdDbDictionary> dictionary = componentDictionary();
  OdString name;
  name.format(L"DGN%u", lineCode);
  OdDbLSComponentPtr existing = OdDbLSComponent::cast(dictionary->getAt(name).openObject().get());
  if (!existing.isNull())
    return existing;
  // The class has no description until the module that defines it is loaded, so this check gives a
  // clear error before an object is created.
  if (!OdDbLSInternalComponent::desc())
    throw OdError(eNotInitializedYet);
  OdDbLSInternalComponentPtr component = OdDbLSInternalComponent::createObject();
  startComponent(component.get(), 6, forDefinition ? name : OdString());
  component->setLineCode(OdInt32(lineCode));
  const bool hardware = lineCode != 0 && !forDefinition;
  component->setHardwareStyle(hardware);
  // A hardware code carries the top bit, the same marking compound references use: code 3 is
  // stored as 0x80000003. Code 0 and codes made for a definition stay plain.
  component->setHardwareLineCode(hardware ? OdInt32(lineCode | 0x80000000u) : OdInt32(lineCode));
  for (const InternalStroke& s : internalLineCodeStrokes(lineCode))
  {
    OdDbLSStroke* stroke = component->addStroke(0, 0, s.length, 0.0, 0.0);
    stroke->dash = s.dash;
  }
  // Stored only when complete. The id that callers take from the returned component comes from
  // this step.
  dictionary->setAt(name, component.get());
  return OdDbLSComponentPtr(component.get());
}
} // namespace TD_DGN_IMPORT
