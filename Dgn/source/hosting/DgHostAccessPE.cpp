/*
 * Answers generic questions about layers, blocks, block references, materials and visual styles by
 * testing the object passed in and reading the matching DGN element. Each kind has one static,
 * stateless extension object, and the registration function at the end attaches these objects to
 * element classes, along with the database and layout extensions obtained from elsewhere. Layer
 * methods throw for an object of the wrong class, while the other kinds mostly give a neutral
 * answer such as an empty name, a null id or the identity. Only the layer setters change an
 * element; they patch the flags word in its record and read the record back.
 */
#include "hosting/DgHostAccessPE.h"

#include "levels/DgLevelRecord.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "groups/DgNamedGroup.h"
#include "cells/DgSharedCellElements.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferencedFiles.h"
#include "dimensions/DgDimOptions.h"
#include "displaystyles/DgDisplayStyleRecord.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDbBaseDatabasePE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDbBaseLayoutPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDbBaseBlockPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDbBaseBlockRefPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDbBaseLayerPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDbBaseMaterialPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDbBaseVisualStylePE, OdRxObject)

namespace
{
// Lets null through as null, so callers choose their own answer for it, but throws for a non-null
// object that is not of class T. The result is typed as the base element because the check uses
// the runtime class description and not the C++ type.
template <class T>
const OdDgElement* expect(const OdRxObject* object)
{
  if (!object)
    return nullptr;
  auto* element = dynamic_cast<const OdDgElement*>(object);
  if (!element || !element->isKindOf(T::desc()))
    throw OdError(eNotThatKindOfClass);
  return element;
}

// Where the flags word of a level lies in its record: after the element
// header, the entry id, two kept words.
constexpr std::size_t kLevelFlagsAt = OdDgRecord::kHeaderSize + 10;

// Changes one flag by editing a copy of the level's record bytes and making the element read them
// again, so that the record and what was decoded from it agree. Clearing mask 0x0020 in flags
// 0x0021 gives 0x0001; setting it again gives 0x0021.
void setLevelFlag(OdRxObject* object, OdUInt16 mask, bool on)
{
  auto* level = const_cast<OdDgElement*>(expect<OdDgLevelTableRecord>(object));
  if (!level)
    return;
  OdDgByteArray record = level->recordBytes();
  // The two bytes of the flags word must lie inside the record and also before its attribute data;
  // otherwise the write below would land in attribute bytes or past the end.
  if (record.size() < kLevelFlagsAt + 2 || level->header().attributeStart() < kLevelFlagsAt + 2)
    throw OdError(eEndOfFile);
  const OdUInt16 flags = OdByteReader(record.data(), record.size()).u16At(kLevelFlagsAt);
  const OdUInt16 changed = static_cast<OdUInt16>(on ? (flags | mask) : (flags & ~mask));
  // A flag that already has the wanted value leaves no undo entry and no reread.
  if (changed == flags)
    return;
  // Must come before the element is changed, so that undo has the old state. A level outside a
  // database has nothing to record to.
  if (OdDgDatabase* db = level->elementId().database())
    db->recordChange(level->elementId());
  OdByteWriter(record.data(), record.size()).u16At(kLevelFlagsAt, changed);
  // Reading the record again resets what the element keeps beside it.
  const OdDgByteArray xattr = level->xAttributeSet();
  // Copied by value before the reread, since the element's own list may be reset by it.
  const std::vector<OdDgElementId> children = level->childIds();
  OdDgRecordKey key;
  key.read(record.data(), record.size(), level->recordSubType());
  level->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  level->setXAttributeSet(xattr);
  // The saved children go back only if the reread left none, so they are not listed twice.
  if (level->childIds().empty())
    for (const OdDgElementId& child : children)
      level->appendChildId(child);
}
} // namespace

OdString OdDgBaseLayerPEImpl::getLayerName(const OdRxObject* layer) const
{
  return odDgTableRecordName(expect<OdDgLevelTableRecord>(layer));
}

// The stored flag says displayed, so the answer is its inverse. Null gives false, which means not
// off.
bool OdDgBaseLayerPEImpl::isLayerOff(const OdRxObject* layer) const
{
  const OdDgElement* level = expect<OdDgLevelTableRecord>(layer);
  return level ? !odDgReadLevel(*level).getIsDisplayed() : false;
}

bool OdDgBaseLayerPEImpl::getLayerFlagBit14(const OdRxObject* layer) const
{
  const OdDgElement* level = expect<OdDgLevelTableRecord>(layer);
  return level ? odDgReadLevel(*level).getFlag(CDGLevel::kFrozen) : false;
}

// Inverted like the reader: off set to true clears the displayed flag.
void OdDgBaseLayerPEImpl::setLayerOff(OdRxObject* layer, bool off) const
{
  setLevelFlag(layer, CDGLevel::kDisplayed, !off);
}

void OdDgBaseLayerPEImpl::setLayerFlagBit14(OdRxObject* layer, bool on) const
{
  setLevelFlag(layer, CDGLevel::kFrozen, on);
}

// Returns false in every case. For a level it also resets the pattern length, the dashes and the
// two by-layer and by-block flags, leaving other flag bits as they were; for null the caller's
// linetype is not touched.
bool OdDgBaseLayerPEImpl::getLayerLinetype(const OdRxObject* layer, OdDgBaseLinetype& linetype) const
{
  if (expect<OdDgLevelTableRecord>(layer))
  {
    linetype.patternLength = 0.0;
    linetype.flags &= ~(OdDgBaseLinetype::kByLayer | OdDgBaseLinetype::kByBlock);
    linetype.dashes.clear();
  }
  return false;
}

// An element needs both a database and a non-zero handle. Null is treated like any object that is
// no element and gives true.
bool OdDgBaseBlockPEImpl::isBlockDatabaseResident(const OdRxObject* block) const
{
  auto* element = dynamic_cast<const OdDgElement*>(block);
  if (!element)
    return true;
  return element->elementId().database() && element->elementId().getHandle() != 0;
}

// The named group's name is its string linkage of key 43.
constexpr OdUInt32 kNamedGroupNameKey = 43;

// Tries the definition first, then the model, then the named group. Null fails each test and gives
// an empty name.
OdString OdDgBaseBlockPEImpl::getBlockName(const OdRxObject* block) const
{
  if (auto* definition = dynamic_cast<const OdDgSharedCellDefinition*>(block))
    return definition->getName();
  if (auto* model = dynamic_cast<const OdDgModel*>(block))
    return model->getName();
  auto* element = dynamic_cast<const OdDgElement*>(block);
  // The class description is tested first because it is null while the named group class is not
  // registered.
  if (element && OdDgNamedGroupHeader::desc() && element->isKindOf(OdDgNamedGroupHeader::desc()))
    return element->getStringLinkageText(kNamedGroupNameKey);
  return OdString();
}

namespace
{
// The proxy cell option of a dimension in a database that names a cell;
// null otherwise. An option of that type that is no proxy cell option
// throws OdError_NotThatKindOfClass.
OdSmartPtr<OdDgDimOptionProxyCell> proxyCellOf(const OdDgDimension& dimension)
{
  OdSmartPtr<OdDgDimOption> option = dimension.getOption(OdDgDimOption::kProxyCell);
  if (option.isNull())
    return OdSmartPtr<OdDgDimOptionProxyCell>();
  auto* proxy = dynamic_cast<OdDgDimOptionProxyCell*>(option.get());
  if (!proxy)
    throw OdError_NotThatKindOfClass(option->isA(), OdDgDimOptionProxyCell::desc());
  if (!dimension.elementId().database() || proxy->getProxyCellId().getHandle() == 0)
    return OdSmartPtr<OdDgDimOptionProxyCell>();
  return OdSmartPtr<OdDgDimOptionProxyCell>(proxy);
}
} // namespace

// Finds the block by kind of reference: a shared cell looks up its definition, a dimension turns
// the handle of its proxy cell into an id, and an attachment asks the reference code. The id is
// null if the definition is not found, the dimension has no usable proxy cell or the object is of
// another kind.
OdDgElementId OdDgBaseBlockRefPEImpl::getBlockId(const OdRxObject* reference) const
{
  if (auto* shared = dynamic_cast<const OdDgSharedCellReference*>(reference))
  {
    OdDgSharedCellDefinitionPtr definition = shared->findDefinition();
    // The id is returned instead of the definition, so the caller opens it when needed.
    return definition.isNull() ? OdDgElementId() : definition->elementId();
  }
  if (auto* dimension = dynamic_cast<const OdDgDimension*>(reference))
  {
    OdSmartPtr<OdDgDimOptionProxyCell> proxy = proxyCellOf(*dimension);
    if (proxy.isNull())
      return OdDgElementId();
    return dimension->elementId().database()->getElementId(proxy->getProxyCellId().getHandle());
  }
  if (auto* attachment = dynamic_cast<const OdDgReferenceAttachmentHeader*>(reference))
    return odDgReferenceBlockId(*attachment);
  return OdDgElementId();
}

// In the products below the rightmost matrix acts on a point first.
OdGeMatrix3d OdDgBaseBlockRefPEImpl::getBlockTransform(const OdRxObject* reference) const
{
  // The cell's own transformation is applied around its origin and the result is then moved to the
  // reference's origin; the other order would also transform the origin.
  if (auto* shared = dynamic_cast<const OdDgSharedCellReference*>(reference))
    return OdGeMatrix3d::translation(shared->getOrigin().asVector()) * shared->getTransformation();
  if (auto* dimension = dynamic_cast<const OdDgDimension*>(reference))
  {
    OdSmartPtr<OdDgDimOptionProxyCell> proxy = proxyCellOf(*dimension);
    if (proxy.isNull())
      return OdGeMatrix3d();
    // The proxy cell is placed in design units; the block's host works in
    // the dimension's model's working units.
    double m = 1.0;
    const OdDgElementId modelId = dimension->getRootModelId();
    // The factor stays 1.0 if the dimension has no model, the model is erased or it does not open
    // as a model, so the placement is then left in design units.
    if (!modelId.isNull() && !modelId.isErased())
    {
      OdDgElementPtr model = modelId.openObject();
      if (auto* owner = dynamic_cast<const OdDgModel*>(model.get()))
        m = owner->convertUORsToWorkingUnits(1.0);
    }
    OdGeMatrix3d rotation = proxy->getTransformation();
    // Drops any translation in the option's transformation, so that the position comes from
    // getOrigin alone and is not added twice.
    rotation.setTranslation(OdGeVector3d());
    // Rotates, moves to the origin, then scales, so the origin is converted to working units too.
    // With m = 0.001, no rotation and origin (5000, 0, 0), the cell point (1000, 0, 0) moves to
    // 6000 and ends at 6.
    return OdGeMatrix3d::scaling(m) * OdGeMatrix3d::translation(proxy->getOrigin().asVector()) * rotation;
  }
  if (auto* attachment = dynamic_cast<const OdDgReferenceAttachmentHeader*>(reference))
    return odDgReferenceToMasterTransform(*attachment);
  return OdGeMatrix3d();
}

// A dimension is decided by its proxy cell alone, before the class tests. It can therefore throw
// for a dimension whose proxy cell option has the wrong type.
bool OdDgBaseBlockRefPEImpl::isBlockReference(const OdRxObject* reference) const
{
  auto* element = dynamic_cast<const OdDgElement*>(reference);
  if (!element)
    return false;
  if (auto* dimension = dynamic_cast<const OdDgDimension*>(element))
    return !proxyCellOf(*dimension).isNull();
  return element->isKindOf(OdDgSharedCellReference::desc()) ||
         element->isKindOf(OdDgReferenceAttachmentHeader::desc());
}

// Looks at the class only, so a dimension without a proxy cell gives true here and false in
// isBlockReference.
bool OdDgBaseBlockRefPEImpl::isReferenceKind(const OdRxObject* reference) const
{
  auto* element = dynamic_cast<const OdDgElement*>(reference);
  return element && (element->isKindOf(OdDgSharedCellReference::desc()) ||
                     element->isKindOf(OdDgDimension::desc()) ||
                     element->isKindOf(OdDgReferenceAttachmentHeader::desc()));
}

// An object of another class gives an empty name and no exception, unlike getLayerName.
OdString OdDgBaseMaterialPEImpl::getMaterialName(const OdRxObject* material) const
{
  auto* element = dynamic_cast<const OdDgElement*>(material);
  if (!element || !element->isKindOf(OdDgMaterialTableRecord::desc()))
    return OdString();
  return odDgTableRecordName(element);
}

// Decided by class, not by name, so a material record that merely has the same name does not
// count.
bool OdDgBaseMaterialPEImpl::isDefaultMaterial(const OdRxObject* material) const
{
  auto* element = dynamic_cast<const OdDgElement*>(material);
  return element && element->isKindOf(OdDgWhiteMaterial::desc());
}

OdString OdDgBaseVisualStylePEImpl::getVisualStyleName(const OdRxObject* style) const
{
  auto* display = dynamic_cast<const OdDgDisplayStyleTableRecord*>(style);
  return display ? display->getName() : OdString();
}

// The true for null or a foreign object has the effect of keeping it out of a style picker.
bool OdDgBaseVisualStylePEImpl::getVisualStyleSwitch(const OdRxObject* style) const
{
  auto* display = dynamic_cast<const OdDgDisplayStyleTableRecord*>(style);
  return display ? display->getHideInPickerFlag() : true;
}

// This accessor and the four below it hand out function-level statics, created at the first call.
// Their addRef and release do nothing, so callers must not delete them and a class that holds one
// cannot free it.
OdDbBaseLayerPE* odDgLayerPE()
{
  static OdDgBaseLayerPEImpl instance;
  return &instance;
}

OdDbBaseBlockPE* odDgBlockPE()
{
  static OdDgBaseBlockPEImpl instance;
  return &instance;
}

OdDbBaseBlockRefPE* odDgBlockRefPE()
{
  static OdDgBaseBlockRefPEImpl instance;
  return &instance;
}

OdDbBaseMaterialPE* odDgMaterialPE()
{
  static OdDgBaseMaterialPEImpl instance;
  return &instance;
}

OdDbBaseVisualStylePE* odDgVisualStylePE()
{
  static OdDgBaseVisualStylePEImpl instance;
  return &instance;
}

namespace
{
// Registers the class unless someone has done so already. The undo step is added only for a
// registration made here, so a class registered by the host outlives this module.
template <class PE> void registerExtensionClass(std::vector<std::function<void()>>& undo)
{
  if (PE::desc())
    return;
  PE::rxInit();
  undo.push_back([] { PE::rxUninit(); });
}

// Attaches the extension to one class and adds the matching removal. A class that is not
// registered, on either side, is skipped without an error.
template <class PE> void attach(OdRxClass* cls, OdRxObject* extension, std::vector<std::function<void()>>& undo)
{
  if (!cls || !PE::desc())
    return;
  cls->addX(PE::desc(), extension);
  undo.push_back([cls] {
    // Tested again when the step runs, since the extension class may have been unregistered by
    // then.
    if (PE::desc())
      cls->delX(PE::desc());
  });
}
} // namespace

void odDgRegisterHostAccessExtensions(std::vector<std::function<void()>>& undo)
{
  // The extension classes are registered before anything is attached, because attach skips an
  // extension whose class has no description yet.
  registerExtensionClass<OdDbBaseDatabasePE>(undo);
  registerExtensionClass<OdDbBaseLayoutPE>(undo);
  registerExtensionClass<OdDbBaseBlockPE>(undo);
  registerExtensionClass<OdDbBaseBlockRefPE>(undo);
  registerExtensionClass<OdDbBaseLayerPE>(undo);
  registerExtensionClass<OdDbBaseMaterialPE>(undo);
  registerExtensionClass<OdDbBaseVisualStylePE>(undo);
  attach<OdDbBaseDatabasePE>(OdDgDatabase::desc(), odDgDatabasePE(), undo);
  attach<OdDbBaseLayoutPE>(OdDgModel::desc(), odDgLayoutPE(), undo);
  // One shared instance serves several classes; each attachment gets its own undo step.
  for (OdRxClass* cls : {OdDgSharedCellDefinition::desc(), OdDgModel::desc(), OdDgNamedGroupHeader::desc()})
    attach<OdDbBaseBlockPE>(cls, odDgBlockPE(), undo);
  // The general graphics class is included, so the extension is also asked about elements that are
  // no block references. It answers those with a null id and the identity matrix.
  for (OdRxClass* cls : {OdDgGraphicsElement::desc(), OdDgSharedCellReference::desc(),
                         OdDgReferenceAttachmentHeader::desc()})
    attach<OdDbBaseBlockRefPE>(cls, odDgBlockRefPE(), undo);
  attach<OdDbBaseLayerPE>(OdDgLevelTableRecord::desc(), odDgLayerPE(), undo);
  for (OdRxClass* cls : {OdDgMaterialTableRecord::desc(), OdDgWhiteMaterial::desc()})
    attach<OdDbBaseMaterialPE>(cls, odDgMaterialPE(), undo);
  attach<OdDbBaseVisualStylePE>(OdDgDisplayStyleTableRecord::desc(), odDgVisualStylePE(), undo);
}
