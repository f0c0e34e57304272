#include "elements/DgElement.h"
#include "elements/DgElementRedirection.h"
#include "elements/DgOverruleLookup.h"
#include "elements/DgOverrules.h"
#include "elements/DgPoolLock.h"
#include "record/DgApplicationRecord.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "elements/DgBSplinePolesRecord.h"
#include "elements/DgComplexTree.h"
#include "database/DgDatabase.h"
#include "storage/Dgn8FileController.h"
#include "storage/DgElementIterator.h"
#include "storage/DgFiler.h"
#include "elements/DgElementHooks.h"
#include "elements/DgGradientFill.h"
#include "elements/DgHatchPatterns.h"
#include "record/DgRecordView.h"
#include "tables/DgTables.h"
#include "OdByteWriter.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "elements/DgRecordOnlyElements.h"
#include "elements/DgOwnRecordElements.h"
#include "registry/DgRegistryClasses.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgElement, OdGiDrawable)
// Element classes register in one form, the proxies without custom flags.
#define DG_PROXY_MEMBERS(Name, Parent)                                                            \
  RX_DEFINE_CLASS_MEMBERS_FIRST_FORM(Name, Parent, #Name, true, 0)                                \
  RX_DEFINE_PSEUDOCONSTRUCTOR(Name, Name)
DG_PROXY_MEMBERS(OdDgProxyElement, OdDgElement)
DG_PROXY_MEMBERS(OdDgComplexProxyElement, OdDgElement)
DG_PROXY_MEMBERS(OdDgProxyGraphicsElement, OdDgGraphicsElement)
DG_PROXY_MEMBERS(OdDgComplexProxyGraphicsElement, OdDgGraphicsElement)
#undef DG_PROXY_MEMBERS
// Models are drawn as nested entities: custom flags 3, like the drawable
// classes of the vocabulary.
RX_DEFINE_CLASS_MEMBERS_FIRST_FORM(OdDgModel, OdDgElement, "OdDgModel", true, 3)
RX_DEFINE_PSEUDOCONSTRUCTOR(OdDgModel, OdDgModel)

// A proxy stands for an element no class answers for: it answers the type
// of its record's header and the header's level-or-subtype word, which
// holds the subtype for the non-graphic types.
#define DG_PROXY_ANSWERS(Name)                                                                    \
  OdInt32 Name::getElementType() const { return recordType(); }                                  \
  OdInt32 Name::getElementSubType() const { return static_cast<OdInt32>(getLevelEntryId()); }
DG_PROXY_ANSWERS(OdDgProxyElement)
DG_PROXY_ANSWERS(OdDgComplexProxyElement)
DG_PROXY_ANSWERS(OdDgProxyGraphicsElement)
DG_PROXY_ANSWERS(OdDgComplexProxyGraphicsElement)
#undef DG_PROXY_ANSWERS

// A model is found by its class, not by a type: it has no pair.
OdInt32 OdDgModel::getElementType() const { return -1; }
OdInt32 OdDgModel::getElementSubType() const { return -1; }

// The rows of the vocabulary the element core declares itself (the element
// bases, the record-only classes, the tables); each kind defines its own.
#define DG_CLASS_FAMILY_elements ~, 1
#define DG_CLASS_FAMILY_tables ~, 1
#include "registry/DgClassDefinition.h"
#undef DG_CLASS_FAMILY_tables
#undef DG_CLASS_FAMILY_elements

void OdDgInternalPlotStyle::rxInit(AppNameChangeFuncPtr pAppNameChangeCallback)
{
  if (g_pDesc)
    throw OdError(eExtendedError);
  // No type table entry: the class has no element type to be found by.
  g_pDesc = ::odrxCreateClass(OdString("OdDgInternalPlotStyle"), OdDgElement::desc(),
                              &OdDgInternalPlotStyle::pseudoConstructor, 0, 0, 0, OdString(), OdString(),
                              pAppNameChangeCallback, odDgVocabularyCustomFlags("OdDgInternalPlotStyle"), nullptr,
                              nullptr);
}

// A model's drawing, extents and erasing are the models kind's.
bool OdDgModel::subWorldDraw(OdGiWorldDraw* wd) const
{
  const auto hook = odDgElementHooks().modelWorldDraw;
  return hook ? hook(*this, wd) : OdDgElement::subWorldDraw(wd);
}

OdUInt32 OdDgModel::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const auto hook = odDgElementHooks().modelSetAttributes;
  return hook ? hook(*this, traits) : OdDgElement::subSetAttributes(traits);
}

OdResult OdDgModel::subGetGeomExtents(OdGeExtents3d& extents) const
{
  const auto hook = odDgElementHooks().modelGeomExtents;
  return hook ? hook(*this, extents) : OdDgElement::subGetGeomExtents(extents);
}

OdResult OdDgModel::subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const
{
  const auto hook = odDgElementHooks().modelGeomExtentsForView;
  return hook ? hook(*this, view, extents) : OdDgElement::subGetGeomExtentsForView(view, extents);
}

OdResult OdDgSheetModel::subGetGeomExtents(OdGeExtents3d& extents) const
{
  const OdResult r = OdDgModel::subGetGeomExtents(extents);
  return r == eOk && !extents.isValidExtents() ? eInvalidExtents : r;
}

OdResult OdDgSheetModel::subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const
{
  const OdResult r = OdDgModel::subGetGeomExtentsForView(view, extents);
  return r == eOk && !extents.isValidExtents() ? eInvalidExtents : r;
}

OdResult OdDgModel::subErase(bool erasing)
{
  const auto hook = odDgElementHooks().modelErase;
  return hook ? hook(*this, erasing) : OdDgElement::subErase(erasing);
}

OdResult OdDgModel::subTransformBy(const OdGeMatrix3d& xform)
{
  const auto hook = odDgElementHooks().modelTransformBy;
  return hook ? hook(*this, xform) : OdDgElement::subTransformBy(xform);
}

void OdDgModel::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  // A model's children are its listed elements, which the model's own
  // step takes through their lists.
  OdDgElement::setLevelFromModel(attach, false, modelId);
  if (const auto hook = odDgElementHooks().modelSetLevelFromModel)
    hook(*this, children);
}

void OdDgElement::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  if (!record || size < OdDgRecord::kHeaderSize)
    throw OdError(eInvalidInput);
  // A header whose attribute offset hides the linkages behind the own
  // fields (record/DgRecordView.h) is read, and written back, with the
  // offset at which they lie: otherwise the names they hold are lost.
  OdDgByteArray repaired;
  std::size_t linkagesAt = 0;
  if (OdDgRecordView(record, size).misplacedLinkageStart(linkagesAt))
  {
    repaired.assign(record, record + size);
    OdDgRecordEditor(repaired).setAttributeOffset(static_cast<OdUInt32>((linkagesAt - 4) / 2));
    record = repaired.data();
  }
  CDGDispHeader disp;
  disp.read(OdDgRecordView(record, size));
  m_header = key.header;
  if (!repaired.empty())
    m_header.attributeOffset = disp.attributeOffset;
  m_subtype = key.subtype;
  m_threeD = key.threeD;
  m_formUndecided = false;
  // The cached level belongs to the entry id it was looked up for: a
  // record restored with another entry id is on that entry's level.
  if (m_disp.levelEntryId != disp.levelEntryId)
    m_levelId = OdDgElementId();
  m_disp = disp;
  m_record.assign(record, record + size);
  readLinkages();
  m_linkagesChanged = false;
  // A record put back without a modification linkage (an undo of the
  // change that added one) leaves nothing of it kept.
  if (m_linkages.count(0x79F9) == 0)
    reloadLineStyleModifiers();
  // As stored: the units factor applies only when the linkages change
  // later on.
  m_thickness = storedThickness();
  m_thicknessChanged = false;
  m_transparency = storedTransparency();
  m_fromFile = true;
  // A record read from a file is neither new nor changed, and closed until
  // someone opens it.
  m_recordFlags = static_cast<OdUInt16>(m_recordFlags & OdDgRecordFlags::kKeptOnClose);
}

void OdDgElement::readLinkages()
{
  m_linkages.clear();
  onLinkageChanged(0, true);
  // A record without a linkage area keeps its bytes, written back as read.
  std::size_t start = 0, end = 0;
  if (!OdDgRecordView(m_record).linkageArea(start, end))
    return;
  m_linkages.fromRawArea(m_record.data() + start, end - start);
  // Read with the record, and again when the record is rebuilt around
  // them. Without such a linkage what the element was given is kept.
  if (m_linkages.count(0x79F9) != 0)
    reloadLineStyleModifiers();
}

void OdDgElement::copyRecordFrom(const OdDgElement& other)
{
  // The copy takes the stored form: the source's item types go there first.
  other.saveItemTypeInstances();
  m_header = other.m_header;
  m_subtype = other.m_subtype;
  m_threeD = other.m_threeD;
  m_formUndecided = other.m_formUndecided;
  // The cached level belongs to the entry id it was looked up for: an undo
  // that puts another entry id back must not leave the element on the
  // level it was moved to.
  if (m_disp.levelEntryId != other.m_disp.levelEntryId)
    m_levelId = OdDgElementId();
  m_disp = other.m_disp;
  m_linkages = other.m_linkages;
  m_modelId = other.m_modelId;
  m_thickness = other.m_thickness;
  m_thicknessChanged = other.m_thicknessChanged;
  m_fillColor = other.m_fillColor;
  m_unitsFactor = other.m_unitsFactor;
  setScaleFactor(other.getScaleFactor());
  m_scaleValue = other.m_scaleValue;
  m_transparency = other.m_transparency;
  m_lineStyleScale = other.m_lineStyleScale;
  m_lineStyleChanged = other.m_lineStyleChanged;
  m_linkagesChanged = other.m_linkagesChanged;
  m_fromFile = other.m_fromFile;
  // The layout set-up flag belongs to the element drawn, not to its record.
  m_recordFlags = static_cast<OdUInt16>((other.m_recordFlags & ~OdDgRecordFlags::kLayoutSetup) |
                                        (m_recordFlags & OdDgRecordFlags::kLayoutSetup));
  m_record = other.m_record;
  {
    OdDgByteArray xattr(other.xAttributeSet());
    putXAttributeBytes(xattr);
  }
  // Item types and patterns are read again from what was just taken over.
  forgetXAttributeCaches();
  m_patternsChangedUncached = false;
  if (m_caches)
  {
    m_caches->patterns.clear();
    m_caches->patternsLoaded = false;
    m_caches->patternsChanged = false;
  }
  if (other.m_caches && other.m_caches->gradient)
    caches().gradient = std::make_shared<OdDgGradientFill>(*other.m_caches->gradient);
  // The modifiers were decoded from the linkages just taken over.
  if (other.m_caches || m_caches)
    caches().lineStyleModifiers = other.getLineStyleModifiers();
  m_children = other.m_children;
  ++m_childGeneration;
  m_ownerId = other.m_ownerId;
}

void OdDgElement::writeRecord(OdDgByteArray& record) const
{
  // The thickness lives in its linkage: a cached value that moved away
  // from it would otherwise be lost when the element is stored.
  const bool thicknessStale = isThicknessLinkageStale();
  OdDgByteArray head;
  if (m_record.empty())
  {
    // A new element: its head, and behind it whatever linkages it was
    // given (without them the linkages of a new element were lost).
    // The record names its element by the handle its database gave it: a
    // file read back otherwise hands out a new one, and what was kept
    // under the old one (its X-attributes, references to it) is lost.
    CDGDispHeader disp = m_disp;
    if (m_id.getHandle())
      disp.handle = m_id.getHandle();
    head.reserve(disp.size());
    disp.write(head);
    if (m_linkages.empty() && !thicknessStale)
    {
      record.swap(head);
      return;
    }
  }
  else if (!m_linkagesChanged && !thicknessStale)
  {
    record = m_record;
    return;
  }
  const OdDgByteArray& base = m_record.empty() ? head : m_record;
  // The fixed part as it stands, then the linkage store in its order.
  const std::size_t fixed =
      static_cast<std::size_t>(std::min<OdUInt64>(base.size(), 2ull * m_disp.attributeOffset + 4ull));
  OdDgByteArray area;
  // The changed flags stay: copies, undo images and clones keep them, and
  // only the file loses them (writeRecordForStoring). Without them cleared
  // the store is only read, as a rebuild of the own fields reads it; only a
  // thickness to put in takes a copy of it.
  if (thicknessStale)
  {
    OdDgLinkageMultimap store = m_linkages;
    putThicknessLinkage(store);
    store.toRawArea(area, false);
  }
  else
    m_linkages.toRawArea(area);
  record.assign(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(fixed));
  record.insert(record.end(), area.begin(), area.end());
  if (record.size() & 1)
    record.push_back(0);
  OdDgRecordEditor(record).setWordsToFollow(static_cast<OdUInt32>((record.size() - 4) / 2));
}

void OdDgElement::writeRecordForStoring(OdDgByteArray& record) const
{
  // The X-attributes are stored beside the record: the item types first.
  saveItemTypeInstances();
  writeRecord(record);
  // The changed flag that linkages added here carry does not go into the
  // file; a record as read, with nothing added, keeps its bytes.
  std::size_t begin = 0, end = 0;
  if ((!m_fromFile || (m_recordFlags & OdDgRecordFlags::kLinkagesAdded)) &&
      OdDgRecordView(record).linkageArea(begin, end))
  {
    OdDgLinkageHeader::clearChangedFlags(record.data() + begin, end - begin);
    // Stored, the linkages are no longer changed ones: the element's own
    // copy loses the flag too, so that what is copied after the save says
    // what the file holds.
    OdDgLinkageBytes scratch;
    const_cast<OdDgLinkageMultimap&>(m_linkages).toRawArea(scratch, true);
  }
  // A record read from a file goes back as it was read, byte for byte,
  // changed or not; one made here has no range or counts of its own yet.
  if (!m_fromFile)
    prepareHeadForWrite(record);
}

void OdDgElement::readRecordKeepingRange(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  const CDGDispHeader before = m_disp;
  readRecord(key, record, size);
  m_disp.keepRangeStateOf(before);
}

void OdDgElement::rereadOwnRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  const bool fromFile = m_fromFile;
  readRecordKeepingRange(key, record, size);
  m_fromFile = fromFile;
}

bool OdDgElement::stampHandle(OdUInt64 handle)
{
  if (m_record.size() < OdDgRecord::kHeaderSize)
    return false;
  // The record of an element in a database holds its linkages as they
  // are: those given since the record was made (a changed thickness among
  // them) go into it now, as they go into any record written.
  if (isThicknessLinkageStale())
  {
    putThicknessLinkage(m_linkages);
    m_thicknessChanged = false;
    m_linkagesChanged = true;
  }
  if (m_linkagesChanged)
  {
    OdDgByteArray record;
    OdDgElement::writeRecord(record);
    m_record.swap(record);
    m_disp.wordsToFollow = m_header.wordsToFollow = OdDgRecordView(m_record).wordsToFollow();
    m_linkagesChanged = false;
  }
  OdDgRecordEditor(m_record).setElementId(handle);
  m_disp.handle = m_header.elementId = handle;
  return true;
}

void OdDgElement::prepareHeadForWrite(OdDgByteArray& record) const
{
  if (record.size() < OdDgRecord::kHeaderSize)
    return;
  OdDgRecordEditor edit(record);
  edit.setSizes(edit.view().fieldsEnd());
  if (!m_disp.hasDisplayBlock() || record.size() < OdDgRecord::kHeadWithBlockSize)
    return;
  OdUInt16 flags = edit.view().flags();
  // A cell's children and a text node's texts follow its record: the
  // complex flag says so, or a reader takes them for elements of the
  // model. A record too short for the component count stays as it is.
  if ((recordType() == 2 || recordType() == 7) && record.size() >= OdDgRecord::kHeadWithBlockSize + 4)
    flags = static_cast<OdUInt16>(flags | OdDgRecord::kComplexFlag);
  // Only graphic records: in other records (application data) the bit
  // announces a word of their own fields.
  bool known = false;
  const bool component = complexComponentBit(known);
  if (known)
    flags = static_cast<OdUInt16>(component ? (flags | OdDgRecord::kComponentFlag) : (flags & ~OdDgRecord::kComponentFlag));
  edit.setFlags(flags);
  OdInt64 range[6];
  if (drawnStoredRange(range))
    edit.setRange(range);
}

bool OdDgElement::patchRecord(std::size_t offset, const OdUInt8* bytes, std::size_t size)
{
  const std::size_t fieldsEnd = static_cast<std::size_t>(std::min<OdUInt64>(m_record.size(), m_header.attributeStart()));
  if (!bytes || offset < OdDgRecord::kHeaderSize || offset > fieldsEnd || size > fieldsEnd - offset)
    return false;
  std::copy(bytes, bytes + size, m_record.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

OdUInt8* OdDgElement::recordFieldsForWrite(std::size_t offset, std::size_t size)
{
  const std::size_t fieldsEnd = static_cast<std::size_t>(std::min<OdUInt64>(m_record.size(), m_header.attributeStart()));
  if (offset < OdDgRecord::kHeaderSize || offset > fieldsEnd || size > fieldsEnd - offset)
    return nullptr;
  return m_record.data() + offset;
}

void OdDgElement::syncHeaderBytes()
{
  // Kinds that stay a bare head until first changed have no record when
  // they join a database, so nothing stamped their handle then: a record
  // made afterwards names the element by the handle it has there, or the
  // file would give it another when read back.
  if (m_disp.handle == 0 && m_record.empty())
    if (const OdUInt64 handle = elementId().getHandle())
      m_disp.handle = m_header.elementId = handle;
  // Changes made together write the bytes once, when they are done.
  if (m_headerChangesHeld)
  {
    m_headerSyncPending = true;
    return;
  }
  m_headerSyncPending = false;
  // The head's own writer lays the fields down as a plain file filer
  // does; every setter comes here, and a stream and filer per change cost
  // more than the change. The scratch is kept per thread (the writer
  // never comes back here).
  thread_local std::vector<OdUInt8> head;
  head.clear();
  m_disp.write(head);
  if (m_record.size() < head.size())
    m_record.resize(head.size(), 0);
  std::copy(head.begin(), head.end(), m_record.begin());
}

void OdDgElement::changeHeaderFields(const std::function<void()>& changes)
{
  if (m_headerChangesHeld)
  {
    changes();
    return;
  }
  m_headerChangesHeld = true;
  try
  {
    changes();
  }
  catch (...)
  {
    // What was changed before the failure reaches the bytes, as it would
    // one by one.
    m_headerChangesHeld = false;
    if (m_headerSyncPending)
      syncHeaderBytes();
    throw;
  }
  m_headerChangesHeld = false;
  if (m_headerSyncPending)
    syncHeaderBytes();
}

OdResult OdDgElement::rebuildOwnFields(std::size_t at, const std::vector<OdUInt8>& fields)
{
  if (!odDgRebuildOwnFields(m_record, m_disp, m_header, m_linkages, m_linkagesChanged, at, fields))
    return eInvalidInput;
  ownFieldsRebuilt();
  return eOk;
}

OdResult OdDgElement::writeOwnFields(const std::vector<OdUInt8>& fields)
{
  if (m_record.empty())
    syncHeaderBytes();
  const std::size_t at = m_disp.size();
  const bool fits = !m_linkagesChanged && !m_record.empty() && m_record.size() == m_disp.recordSize() &&
                    at + fields.size() == m_disp.attributeStart();
  if (!fits || !patchRecord(at, fields.data(), fields.size()))
    return rebuildOwnFields(at, fields);
  syncHeaderBytes();
  setModified(true);
  return eOk;
}

void OdDgElement::ownFieldsRebuilt()
{
  syncHeaderBytes();
  // The rebuilt area holds every linkage the store had: read back, the
  // store matches the record again. A pattern list changed since it was
  // read (scaled with the element, say) is not in those linkages yet: it
  // stays, with its changed state, as the linkages it came from are the
  // same ones.
  std::vector<OdDgHatchPatternEntry> pending;
  const bool keepPatterns = m_caches && m_caches->patternsLoaded && m_caches->patternsChanged;
  if (keepPatterns)
    pending.swap(m_caches->patterns);
  const bool changedUncached = m_patternsChangedUncached;
  readLinkages();
  m_patternsChangedUncached = changedUncached;
  if (keepPatterns)
  {
    m_caches->patterns.swap(pending);
    m_caches->patternsLoaded = true;
    m_caches->patternsChanged = true;
  }
  m_linkagesChanged = false;
  setModified(true);
}

void OdDgElement::initNewRecord(int type, int column, bool graphic)
{
  m_disp = CDGDispHeader();
  m_disp.type = static_cast<OdInt16>(type);
  m_header.type = static_cast<OdInt16>(type);
  const bool byDimension = odDgElementColumn(type, 0, true) == 1;
  m_subtype = byDimension ? 0u : static_cast<OdUInt32>(column);
  m_threeD = false;
  // The same dimension record serves a 2D and a 3D dimension until it is
  // told which it is.
  m_formUndecided = graphic && type == 33;
  if (graphic)
  {
    m_disp.createDisplayBlock();
    m_threeD = byDimension && column == 1;
    m_disp.setPropertyBit(11, m_threeD);
    // New 2D vertex lists (line strings, shapes, curves, conics and point
    // strings) carry bit 9 of the properties word, as those the drawing
    // programs write do.
    if (!m_threeD && (type == 4 || type == 6 || type == 11 || type == 13 || type == 22))
      m_disp.setPropertyBit(9, true);
    // Complex strings and shapes, dimensions, shared cell instances,
    // multilines, tags, raster headers, components and frames, and mesh
    // headers mark their new display block; lines and the other kinds leave
    // the mark clear.
    switch (type)
    {
    case 12: case 14: case 33: case 35: case 36: case 37: case 87: case 88: case 94: case 105:
      m_disp.setBlockMarker(1);
      break;
    default:
      break;
    }
  }
  else
  {
    m_disp.levelEntryId = m_subtype;
    m_disp.wordsToFollow = m_disp.attributeOffset = (CDGDispHeader::kHeaderSize - 4) / 2;
  }
  // A raster attachment component starts with 1 in the 3-bit field of
  // header flag bits 6 to 8, as every component a file holds does.
  if (type == 91)
    m_disp.flags = static_cast<OdUInt16>((m_disp.flags & ~0x01C0u) | 0x0040u);
  m_header.flags = m_disp.flags;
  m_header.wordsToFollow = m_disp.wordsToFollow;
  m_header.attributeOffset = m_disp.attributeOffset;
  m_header.levelOrSubtype = m_disp.levelEntryId;
  m_record.clear();
  m_linkages.clear();
  // A table made by its class starts as the database's own new tables do:
  // a complex record with its component count and the table's initial
  // bytes, so that it can be written at once. It stays a new record.
  if (type == 96 && !graphic)
  {
    const OdUInt16 flags = m_recordFlags;
    const OdDgByteArray r = odDgNewTableRecordBytes(static_cast<OdUInt32>(column), 0);
    OdDgRecordKey key;
    key.read(r.data(), r.size(), 0);
    readRecordKeepingRange(key, r.data(), static_cast<OdUInt32>(r.size()));
    m_recordFlags = flags;
  }
}

void OdDgElement::setOpenMode(OdDgOpenMode mode)
{
  using namespace OdDgRecordFlags;
  m_recordFlags = static_cast<OdUInt16>(m_recordFlags & ~(kOpenForRead | kOpenForWrite | kOpenForNotify));
  switch (mode)
  {
  case kDgForRead:
    m_recordFlags |= kOpenForRead;
    break;
  case kDgForWrite:
    m_recordFlags |= kOpenForRead | kOpenForWrite;
    break;
  case kDgForNotify:
    m_recordFlags |= kOpenForRead | kOpenForWrite | kOpenForNotify;
    break;
  default:
    break;
  }
}

OdDgOpenMode OdDgElement::getOpenMode() const
{
  using namespace OdDgRecordFlags;
  if (m_recordFlags & kOpenForWrite)
    return kDgForWrite;
  if (m_recordFlags & kOpenForRead)
    return kDgForRead;
  if (m_recordFlags & kOpenForNotify)
    return kDgForNotify;
  return kDgNotOpen;
}

void OdDgElement::closeRecord()
{
  m_recordFlags = static_cast<OdUInt16>(m_recordFlags & OdDgRecordFlags::kKeptOnClose);
  // The first change after the next opening is recorded again.
  m_undoDepth = -1;
  m_transactionDepth = -1;
  m_noUndo = 0;
}

namespace
{
// The database holds its models itself besides their ids: a user's
// release of a model is the last one a reference later.
bool heldByItsDatabase(const OdDgElement& element, const OdDgDatabase& db)
{
  if (!element.isKindOf(OdDgModel::desc()))
    return false;
  for (const OdDgModelPtr& model : db.models())
    if (model.get() == &element)
      return true;
  return false;
}

// The count of an element whose last reference went while its reactors
// hear that it goes.
constexpr OdInt32 kReleasedCount = -(1 << 30);

// Which thread is inside the release or the open of which element under
// that element's pool lock, and which element such a thread waits for.
// A release's close runs reactors, and a reactor may open and release
// another element: two threads closing two elements whose reactors open
// each other would each hold one lock and wait for the other's. Before it
// takes an element's lock a thread claims the element here; a claim that
// would close a circle of waiting threads is refused instead of waited for.
class ElementClaims
{
public:
  static ElementClaims& instance()
  {
    static ElementClaims claims;
    return claims;
  }

  // Claims the key for this thread (again, when it holds it already),
  // waiting while another thread holds it. False, without a claim, when
  // the holder waits, directly or through others, for a key this thread
  // holds: then waiting would never end. A refused claim is remembered on
  // the held key, for its holder to judge what the refused caller left.
  bool claim(const void* key)
  {
    const std::thread::id me = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(m_mutex);
    for (;;)
    {
      auto it = m_claims.find(key);
      if (it == m_claims.end() || it->second.owner == me)
      {
        m_waiting.erase(me);
        Claim& c = m_claims[key];
        c.owner = me;
        ++c.depth;
        return true;
      }
      if (waitsFor(it->second.owner, me))
      {
        m_waiting.erase(me);
        it->second.refused = true;
        m_changed.notify_all();
        return false;
      }
      m_waiting[me] = key;
      m_changed.notify_all();
      // A bounded wait: a circle that closes while this thread waits is
      // seen at the next look.
      m_changed.wait_for(guard, std::chrono::milliseconds(5));
    }
  }

  void unclaim(const void* key)
  {
    const std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_claims.find(key);
    if (it != m_claims.end() && --it->second.depth <= 0)
      m_claims.erase(it);
    m_changed.notify_all();
  }

  // Whether a claim of the key was refused since the last question.
  bool takeRefused(const void* key)
  {
    const std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_claims.find(key);
    if (it == m_claims.end() || !it->second.refused)
      return false;
    it->second.refused = false;
    return true;
  }

private:
  struct Claim
  {
    std::thread::id owner;
    int depth = 0;
    bool refused = false;
  };

  // Whether thread `from` waits, through a chain of holders, for a key
  // that `target` holds. Called under the mutex.
  bool waitsFor(std::thread::id from, std::thread::id target) const
  {
    for (std::size_t steps = 0; steps <= m_waiting.size(); ++steps)
    {
      auto w = m_waiting.find(from);
      if (w == m_waiting.end())
        return false;
      auto c = m_claims.find(w->second);
      if (c == m_claims.end())
        return false;
      if (c->second.owner == target)
        return true;
      from = c->second.owner;
    }
    return false;
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::unordered_map<const void*, Claim> m_claims;
  std::unordered_map<std::thread::id, const void*> m_waiting;
};

// Whether the pool lock of the id would be taken (the conditions of
// OdDgElementPoolLock).
bool takesPoolLock(const OdDgElementId& id, OdDgDatabase* db)
{
  const OdDgElementStub* stub = id.stub();
  return stub && db && !stub->hasFlag(OdDgStubFlags::kHeldCompanion) && odRunningThreadCount() > 1 &&
         db->getMultithreadingMode() == 2;
}

// A claim held for a scope; an empty key claims nothing and is held.
class ScopedClaim
{
public:
  explicit ScopedClaim(const void* key)
    : m_key(key)
    , m_held(!key || ElementClaims::instance().claim(key))
  {
  }
  ~ScopedClaim()
  {
    if (m_key && m_held)
      ElementClaims::instance().unclaim(m_key);
  }
  ScopedClaim(const ScopedClaim&) = delete;
  ScopedClaim& operator=(const ScopedClaim&) = delete;
  bool held() const { return m_held; }

private:
  const void* m_key;
  bool m_held;
};
} // namespace

bool OdDgElement::releaseReference(std::atomic<OdInt32>& count)
{
  // With several threads on the database a resident element's release runs
  // whole under its stub's element mutex: two threads dropping the last two
  // outside references then cannot both read a count above the threshold
  // and both miss the close, and the close never overlaps the delete.
  const OdInt32 t = releaseThreshold();
  OdInt32 n = count.load();
  // Far above the threshold nobody's release is the last outside one: the
  // count goes down without the id being looked at (its stub may already
  // have gone with a database that held this element through another's
  // stub). The exchange fails when another release came between, and the
  // count is judged again.
  while (n > t + 1)
    if (count.compare_exchange_weak(n, n - 1))
      return false;
  OdDgDatabase* lockDb = nullptr;
  if (n >= t)
    if (OdDgDatabase* own = m_id.database())
      if (own->getMultithreadingMode() == 2 && (isDBRO() || needsPinListing()))
        lockDb = own;
  const void* key = lockDb && takesPoolLock(m_id, lockDb) ? static_cast<const void*>(m_id.stub()) : nullptr;
  const ScopedClaim claim(key);
  // The element's lock is held by a thread that waits for one this thread
  // holds: that thread is inside this element's release and judges the
  // close once its own reference has gone. This reference only goes (the
  // holder keeps one, so it is never the last).
  if (!claim.held())
    return count.fetch_sub(1) == 1;
  const OdDgElementPoolLock lock(m_id, lockDb);
  // Whether the element closes when the count, before this release, is n.
  // The id is looked at only near the threshold: most releases pass by.
  // A database that goes lets its elements go unclosed: nobody is left
  // to tell, and it drops its own references before the ids forget it.
  const auto closesAt = [&](OdInt32 n) {
    OdDgDatabase* db = (n == t || n == t + 1) ? m_id.database() : nullptr;
    return db && (isDBRO() || needsPinListing()) && !db->isDestroying() &&
           n == t + (heldByItsDatabase(*this, *db) ? 1 : 0);
  };
  const auto closeOnRelease = [&] {
    // Closing is the last thing the element's users see of this opening:
    // the close hook and the close-time notices, then the record is closed.
    try
    {
      downgradeOpen();
    }
    catch (...)
    {
      // A release cannot pass an error on (the pointers that release run
      // in destructors): the element is closed all the same.
    }
    m_recordFlags = static_cast<OdUInt16>(m_recordFlags & ~OdDgRecordFlags::kNew);
    closeRecord();
  };
  n = count.load();
  if (closesAt(n))
    closeOnRelease();
  if (count.fetch_sub(1) != 1)
  {
    // A release refused while this one ran left its close to this one:
    // when the reference it dropped was the last outside one, and the
    // element was opened again, the element closes now.
    if (key && ElementClaims::instance().takeRefused(key) && openMode() != kDgNotOpen && closesAt(count.load() + 1))
      closeOnRelease();
    return false;
  }
  // The last reference: the reactors still attached hear that the element
  // goes, reading it as open for read. Only the element's own reactors are
  // told, which it holds itself, so this is safe while a database goes too.
  if (!m_reactors.empty())
  {
    // Far below zero while they run: a reactor that takes and drops a
    // pointer to the element neither closes it nor deletes it a second time.
    count.store(kReleasedCount);
    setOpenMode(kDgForRead);
    try
    {
      OdDgElementBeingDeletedBroadcast(*this);
    }
    catch (...)
    {
      // As above: the element goes all the same.
    }
    closeRecord();
  }
  return true;
}

bool OdDgElement::isChangedSinceLoad() const
{
  const OdDgElementStub* stub = m_id.stub();
  return isModified() || (stub && !stub->hasFlag(OdDgStubFlags::kLoaded));
}

void OdDgElement::setModified(bool modified)
{
  if (modified)
    noteModified();
  OdUInt16 bits = OdDgRecordFlags::kModified;
  if (m_disp.hasDisplayBlock())
    bits |= OdDgRecordFlags::kGraphicsChanged;
  m_recordFlags = static_cast<OdUInt16>(modified ? (m_recordFlags | bits) : (m_recordFlags & ~bits));
}

namespace
{
// Runs a display-header setter; a success marks the element changed and
// reaches the record bytes.
template <class F>
OdResult changeHeader(OdDgElement& element, CDGDispHeader& disp, F setter)
{
  const OdResult r = setter(disp);
  if (r == eOk)
    element.setModified(true);
  return r;
}
} // namespace

OdResult OdDgElement::setColorIndex(OdUInt32 color)
{
  assertWriteEnabled(false, false);
  const OdResult r = changeHeader(*this, m_disp, [&](CDGDispHeader& d) { return d.setColor(color); });
  if (r == eOk)
    syncHeaderBytes();
  return r;
}

OdResult OdDgElement::setLineWeight(OdInt32 weight)
{
  assertWriteEnabled(false, false);
  const OdResult r = changeHeader(*this, m_disp, [&](CDGDispHeader& d) { return d.setLineWeight(weight); });
  if (r == eOk)
    syncHeaderBytes();
  return r;
}

OdResult OdDgElement::setLineStyleEntryId(OdInt32 style)
{
  assertWriteEnabled(false, false);
  const OdResult r = changeHeader(*this, m_disp, [&](CDGDispHeader& d) { return d.setLineStyle(style); });
  if (r == eOk)
    syncHeaderBytes();
  return r;
}

OdResult OdDgElement::setElementClass(OdUInt32 cls)
{
  assertWriteEnabled(false, false);
  const OdResult r = changeHeader(*this, m_disp, [&](CDGDispHeader& d) { return d.setElementClass(cls); });
  if (r == eOk)
    syncHeaderBytes();
  return r;
}

OdResult OdDgElement::setGroupValue(OdUInt32 value)
{
  assertWriteEnabled(false, false);
  const OdResult r = changeHeader(*this, m_disp, [&](CDGDispHeader& d) { return d.setGroupValue(value); });
  if (r == eOk)
    syncHeaderBytes();
  return r;
}

OdResult OdDgElement::setRange(const OdInt64 lowAndSizes[6], bool validate)
{
  assertWriteEnabled(false, false);
  const OdResult r = changeHeader(*this, m_disp, [&](CDGDispHeader& d) { return d.setRange(lowAndSizes, validate); });
  if (r == eOk)
    syncHeaderBytes();
  return r;
}

OdResult OdDgElement::setLevelEntryId(OdUInt32 level)
{
  assertWriteEnabled(false, false);
  if (!m_disp.hasDisplayBlock())
    return eInvalidInput;
  // The cached level belongs to the entry id it was looked up for.
  if (m_disp.levelEntryId != level)
    m_levelId = OdDgElementId();
  m_disp.levelEntryId = level;
  m_header.levelOrSubtype = level;
  setModified(true);
  syncHeaderBytes();
  return eOk;
}

void OdDgElement::setStoredLevelEntryId(OdUInt32 level)
{
  // Without a display block the header word is the record's subtype.
  if (!m_disp.hasDisplayBlock())
    return;
  if (m_disp.levelEntryId != level)
    m_levelId = OdDgElementId();
  m_disp.levelEntryId = level;
  m_header.levelOrSubtype = level;
  syncHeaderBytes();
}

void OdDgElement::setThickness(double thickness)
{
  assertWriteEnabled(false, false);
  const int type = recordType();
  if (thickness != 0.0 && (type == 7 || type == 33 || type == 35))
    return;
  if (!(thickness == m_thickness))
    m_thicknessChanged = true;
  m_thickness = thickness;
}

void OdDgElement::setLineStyleScale(double scale)
{
  assertWriteEnabled(false, false);
  if (std::fabs(scale - m_lineStyleScale) <= 1e-10)
    return;
  m_lineStyleScale = scale;
  m_lineStyleChanged = true;
}

void OdDgElement::scaleProperties(double factor)
{
  assertWriteEnabled(false, false);
  if (const OdDgPatternLinkageCodec* codec = odDgPatternLinkageCodec())
  {
    if (getHatchPatternCount() > 0)
      for (OdDgHatchPatternEntry& p : m_caches->patterns)
        if (!p.pattern.isNull())
          codec->scale(p, factor);
  }
  // The list now differs from the linkages it was read from, whether or
  // not it holds a pattern.
  if (m_caches)
    m_caches->patternsChanged = true;
  else
    m_patternsChangedUncached = true;
  scaleThickness(factor);
  m_unitsFactor *= factor;
  if (std::fabs(m_lineStyleScale - 1.0) > 1e-10)
  {
    m_lineStyleScale *= factor;
    m_lineStyleChanged = true;
  }
}

bool OdDgElement::isThicknessKind() const
{
  switch (recordType())
  {
  case -1: case 0: case 2: case 6: case 13: case 14: case 15: case 17: case 18: case 19: case 23: case 24:
  case 27: case 105: case 106:
    return true;
  default:
    return false;
  }
}

bool OdDgElement::isAreaKind() const
{
  switch (recordType())
  {
  case 2: case 6: case 14: case 15: case 36: case 106:
    return true;
  case 27:
    // A B-spline curve encloses an area only while its record says it is
    // closed.
    if (const OdDgGraphicsElement* graphic = dynamic_cast<const OdDgGraphicsElement*>(this))
      if (const auto closedCurve = odDgElementHooks().isClosedCurve)
        return closedCurve(*graphic);
    return false;
  default:
    return false;
  }
}


OdResult OdDgElement::addRawLinkage(OdUInt16 id, const OdUInt8* data, std::size_t size, bool notify)
{
  assertWriteEnabled(false, false);
  if (size && !data)
    return eInvalidInput;
  OdDgLinkageBytes bytes;
  if (id == 0)
  {
    // The header-only form: one word, then exactly six data bytes.
    if (size != 6)
      return eInvalidInput;
    bytes.assign(8, 0);
    std::copy(data, data + size, bytes.begin() + 2);
  }
  else
  {
    if (size > 0xFFFFu * 2u)
      return eInvalidInput;
    const OdUInt16 word =
        static_cast<OdUInt16>(OdDgLinkageHeader::forSize(static_cast<OdUInt32>(size + 4), true) | OdDgLinkageHeader::kChanged);
    bytes.assign(OdDgLinkageHeader::encodedSize(word), 0);
    OdByteWriter w(bytes.data(), bytes.size());
    w.u16At(0, word);
    w.u16At(2, static_cast<OdUInt16>(id));
    std::copy(data, data + size, bytes.begin() + 4);
  }
  m_linkages.insertRaw(bytes.data(), bytes.size());
  m_linkagesChanged = true;
  m_recordFlags |= OdDgRecordFlags::kLinkagesAdded;
  if (notify && id != 0)
    onLinkageChanged(id, true);
  setModified(true);
  return eOk;
}

OdResult OdDgElement::replaceRawLinkage(OdUInt16 id, std::size_t n, const OdDgLinkageBytes& whole)
{
  assertWriteEnabled(false, false);
  try
  {
    if (!m_linkages.replace(id, n, whole))
      return eInvalidInput;
  }
  catch (const OdError&)
  {
    return eInvalidInput;
  }
  m_linkagesChanged = true;
  onLinkageChanged(id, true);
  setModified(true);
  return eOk;
}

std::size_t OdDgElement::removeLinkages(OdUInt16 id)
{
  assertWriteEnabled(false, false);
  const std::size_t n = m_linkages.remove(id);
  if (n)
  {
    onLinkageChanged(id, false);
    m_linkagesChanged = true;
    setModified(true);
  }
  return n;
}

bool OdDgElement::listHasChild(const std::vector<OdDgElementId>& ids, const OdDgElementId& id)
{
  for (std::size_t i = 0; i < ids.size(); ++i)
  {
    const OdDgElementId& child = ids[i];
    if (i > 0 && (child.isNull() || child.isErased()))
      continue;
    if (child == id)
      return true;
  }
  return false;
}

namespace
{
// The array position of the component counted `index`, or npos.
std::size_t arrayPosition(const std::vector<OdDgElementId>& ids, int index, bool skipErased)
{
  if (index < 0)
    return std::string::npos;
  int counted = 0;
  for (std::size_t i = 0; i < ids.size(); ++i)
  {
    if (skipErased && ids[i].isErased())
      continue;
    if (counted++ == index)
      return i;
  }
  return std::string::npos;
}
} // namespace

std::vector<OdDgElementId>& OdDgElement::childIdArrayInUse()
{
  const std::vector<OdDgElementId>& ids = getChildIdArray();
  if (&ids == &m_pendingChildren)
    refreshHeldErasedState();
  return const_cast<std::vector<OdDgElementId>&>(ids);
}

int OdDgElement::indexOfChild(const OdDgElementId& id, bool skipErased) const
{
  int counted = 0;
  for (const OdDgElementId& c : const_cast<OdDgElement*>(this)->childIdArrayInUse())
  {
    if (skipErased && c.isErased())
      continue;
    if (c == id)
      return counted;
    ++counted;
  }
  return -1;
}

OdDgElementId OdDgElement::childAt(int index, bool skipErased) const
{
  const std::vector<OdDgElementId>& ids = const_cast<OdDgElement*>(this)->childIdArrayInUse();
  const std::size_t at = arrayPosition(ids, index, skipErased);
  return at == std::string::npos ? OdDgElementId() : ids[at];
}

OdDgElementId OdDgElement::getFirstListItem(OdUInt32 index) const
{
  if (index >= m_children.size())
    throw OdError(eInvalidIndex);
  return m_children[index];
}

bool OdDgElement::acceptsChildClass(const OdRxClass*) const
{
  return true;
}

void OdDgElement::letChildGo(const OdDgElementId& id)
{
  // A held element leaves with its stub: it answers to no id of ours any
  // more. A resident one stays in the database, owned by nobody.
  if (releasePendingChild(id))
    return;
  if (id.isNull())
    return;
  OdDgElementPtr child = id.openObject(true);
  if (!child.isNull())
    child->storeOwnerId(OdDgElementId());
  // Its stub stops naming us as well: a restore or a clone that reads the
  // owner from there would give the child back to us.
  if (OdDgElementStub* stub = id.stub())
    stub->owner = nullptr;
}

bool OdDgElement::removeChildAt(int index, bool skipErased)
{
  std::vector<OdDgElementId>& ids = childIdArrayInUse();
  const std::size_t at = arrayPosition(ids, index, skipErased);
  if (at == std::string::npos)
    return false;
  const OdDgElementId gone = ids[at];
  ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(at));
  ++m_childGeneration;
  letChildGo(gone);
  return true;
}

void OdDgElement::insertChildAt(int index, const OdDgElementId& id, bool skipErased)
{
  std::vector<OdDgElementId>& ids = childIdArrayInUse();
  std::size_t at = arrayPosition(ids, index, skipErased);
  if (at == std::string::npos)
    at = ids.size();
  // A new id at the end is appended in place: copying the list for each
  // one would make a list filled one at a time cost the square of its size.
  if (at == ids.size() && std::find(ids.begin(), ids.end(), id) == ids.end())
  {
    ids.push_back(id);
    ++m_childGeneration;
    return;
  }
  // Other occurrences go; the place is kept as it was counted.
  std::vector<OdDgElementId> kept;
  kept.reserve(ids.size() + 1);
  for (std::size_t i = 0; i <= ids.size(); ++i)
  {
    if (i == at)
      kept.push_back(id);
    if (i < ids.size() && ids[i] != id)
      kept.push_back(ids[i]);
  }
  ids.swap(kept);
  ++m_childGeneration;
}

bool OdDgElement::replaceChildAt(int index, const OdDgElementId& id, bool skipErased)
{
  std::vector<OdDgElementId>& ids = childIdArrayInUse();
  const std::size_t at = arrayPosition(ids, index, skipErased);
  if (at == std::string::npos)
    return false;
  const OdDgElementId old = ids[at];
  std::vector<OdDgElementId> kept;
  kept.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i)
  {
    if (i == at)
      kept.push_back(id);
    else if (ids[i] != id)
      kept.push_back(ids[i]);
  }
  ids.swap(kept);
  ++m_childGeneration;
  if (old != id)
    letChildGo(old);
  return true;
}

namespace
{
// The element's stored set; false for a damaged one.
bool readXAttributeSet(const OdDgByteArray& bytes, OdDgRawXAttributeSet& set)
{
  if (bytes.empty())
    return true;
  return set.parse(bytes.data(), bytes.size());
}
} // namespace

bool OdDgElement::hasXAttribute(OdUInt32 handlerId) const
{
  OdDgRawXAttributeSet set;
  return readXAttributeSet(xAttributeSet(), set) && set.has(handlerId);
}

std::vector<OdDgXAttributeEntry> OdDgElement::getXAttributes(OdUInt32 handlerId) const
{
  std::vector<OdDgXAttributeEntry> out;
  OdDgRawXAttributeSet set;
  if (readXAttributeSet(xAttributeSet(), set))
    for (const OdDgXAttributeEntry* e : set.find(handlerId))
      out.push_back(*e);
  return out;
}

std::vector<OdDgXAttributeEntry> OdDgElement::getAllXAttributes() const
{
  OdDgRawXAttributeSet set;
  if (!readXAttributeSet(xAttributeSet(), set))
    return {};
  return set.entries();
}

namespace
{
// Adding and removing single X-attributes keeps the item-type cache: that
// cache writes its instances back that way. Only a change of the geometry
// cache's own X-attributes drops what was read from them: held actions may
// carry edits not yet written.
template <class Caches> void forgetGeometryCache(Caches* caches, OdUInt32 handlerId)
{
  if (!caches || handlerId != kOdDgGeometryCacheHandlerId)
    return;
  caches->geometryCache.release();
  caches->geometryCacheBuilt = false;
  caches->geometryCacheActions.clear();
  caches->geometryCacheActionsHeld = false;
}

// A record without X-attributes makes its set through the registered class
// on first use: before the module starts, or with the class replaced by one
// of another kind, that is an error and not a set nobody can read back.
OdDgRawXAttributeSet firstXAttributeSet(OdUInt32 ownerHandle)
{
  OdDgXAttributeSetPtr made = OdDgXAttributeSet::createObject();
  made->setOwnerHandle(ownerHandle);
  return static_cast<const OdDgRawXAttributeSet&>(*made);
}
} // namespace

OdUInt32 OdDgElement::addXAttribute(OdUInt32 handlerId, OdUInt32 xAttributeId, const OdDgByteArray& data)
{
  assertWriteEnabled(false, false);
  OdDgRawXAttributeSet set;
  if (!readXAttributeSet(xAttributeSet(), set))
    throw OdError(eInvalidInput);
  if (xAttributeSet().empty())
    set = firstXAttributeSet(m_id.getHandle() ? m_id.getHandle() : m_disp.handle);
  OdDgXAttributeEntry entry;
  entry.handlerId = handlerId;
  entry.xAttributeId = xAttributeId;
  entry.data = data;
  set.add(entry);
  // Built whole before it replaces the stored set.
  OdDgByteArray bytes = set.toBytes();
  putXAttributeBytes(bytes);
  forgetGeometryCache(m_caches.get(), handlerId);
  setModified(true);
  return set.entries().back().xAttributeId;
}

void OdDgElement::replaceXAttributes(const std::vector<OdUInt32>& removed,
                                     const std::vector<OdDgXAttributeEntry>& added)
{
  assertWriteEnabled(false, false);
  OdDgRawXAttributeSet set;
  if (!readXAttributeSet(xAttributeSet(), set))
    throw OdError(eInvalidInput);
  if (xAttributeSet().empty())
    set = firstXAttributeSet(m_id.getHandle() ? m_id.getHandle() : m_disp.handle);
  for (OdUInt32 handler : removed)
  {
    set.removeByHandler(handler);
    set.forgetHandler(handler);
  }
  for (const OdDgXAttributeEntry& entry : added)
  {
    set.append(entry);
    if (entry.xAttributeId)
      set.recordXAttrId(entry.handlerId, entry.xAttributeId);
  }
  OdDgByteArray bytes = set.toBytes();
  putXAttributeBytes(bytes);
  for (OdUInt32 handler : removed)
    forgetGeometryCache(m_caches.get(), handler);
  for (const OdDgXAttributeEntry& entry : added)
    forgetGeometryCache(m_caches.get(), entry.handlerId);
  setModified(true);
}

std::size_t OdDgElement::removeXAttributes(OdUInt32 handlerId)
{
  assertWriteEnabled(false, false);
  OdDgRawXAttributeSet set;
  if (xAttributeSet().empty() || !readXAttributeSet(xAttributeSet(), set))
    return 0;
  const std::size_t n = set.removeByHandler(handlerId);
  if (n)
  {
    OdDgByteArray bytes = set.toBytes();
    putXAttributeBytes(bytes);
    forgetGeometryCache(m_caches.get(), handlerId);
    setModified(true);
  }
  return n;
}

bool OdDgElement::setXAttributeData(OdUInt32 handlerId, OdUInt32 xAttributeId, const OdDgByteArray& data)
{
  assertWriteEnabled(false, false);
  OdDgRawXAttributeSet set;
  if (xAttributeSet().empty() || !readXAttributeSet(xAttributeSet(), set))
    return false;
  const std::vector<OdDgXAttributeEntry>& entries = set.entries();
  for (std::size_t i = 0; i < entries.size(); ++i)
  {
    if (entries[i].handlerId != handlerId || entries[i].xAttributeId != xAttributeId)
      continue;
    set.setDataAt(i, OdDgXAttributeBytes(data.begin(), data.end()));
    OdDgByteArray bytes = set.toBytes();
    putXAttributeBytes(bytes);
    forgetGeometryCache(m_caches.get(), handlerId);
    setModified(true);
    return true;
  }
  return false;
}

void OdDgElement::removeChildId(const OdDgElementId& id)
{
  m_children.erase(std::remove(m_children.begin(), m_children.end(), id), m_children.end());
  ++m_childGeneration;
}

namespace
{
// The text of a string linkage: an optional FF FE 01 00 mark, then UTF-8
// text up to the first zero byte.
OdString linkageText(const OdUInt8* bytes, std::size_t n)
{
  if (n >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0x01 && bytes[3] == 0x00)
  {
    bytes += 4;
    n -= 4;
  }
  std::size_t len = 0;
  while (len < n && bytes[len])
    ++len;
  return OdString(std::string(reinterpret_cast<const char*>(bytes), len), CP_UTF_8);
}
} // namespace

// The units snapshot is made by the model's class above; any writer of the
// header drops it here, below, where every writer passes.
void OdDgModel::forgetUnits() const
{
  std::atomic_store(&m_units, std::shared_ptr<const UnitsSnapshot>());
}

void OdDgModel::setHeaderData(const OdDgByteArray& data)
{
  m_headerData = data;
  m_flags.word.store(0, std::memory_order_relaxed);
  forgetUnits();
  m_headerNameKnown.store(false, std::memory_order_release);
  // The linkage head is a word count and flag byte 0x10, id 0x56D2 and key
  // 1; the rest of the header has no such run of bytes in any known file.
  for (std::size_t i = 0; i + 12 <= data.size(); ++i)
  {
    if (data[i + 1] != 0x10 || data[i + 2] != 0xD2 || data[i + 3] != 0x56 || data[i + 4] != 1 || data[i + 5] ||
        data[i + 6] || data[i + 7])
      continue;
    const std::size_t linkageSize = 2u * (static_cast<std::size_t>(data[i]) + 1u);
    OdByteReader reader(data.data() + i + 8, data.size() - i - 8);
    const OdUInt32 textSize = reader.readU32();
    if (linkageSize < 12 || textSize > linkageSize - 12 || i + linkageSize > data.size())
      continue;
    m_name = linkageText(data.data() + i + 12, textSize);
    return;
  }
}

void OdDgModel::preWriteFields(OdDgFiler* filer) const
{
  const auto hook = odDgElementHooks().modelWriteUndoForm;
  if (!filer || filer->filerType() != OdDgFiler::kUndoFiler || !hook)
  {
    OdDgElement::preWriteFields(filer);
    return;
  }
  hook(*this, *filer);
}

void OdDgModel::postReadFields(OdDgFiler* filer)
{
  const OdDgElementHooks& hooks = odDgElementHooks();
  if (!filer || filer->filerType() != OdDgFiler::kUndoFiler || !hooks.modelReadUndoForm)
  {
    OdDgElement::postReadFields(filer);
    return;
  }
  // The form is read whole before the model takes any of it.
  OdDgModelFilerForm form;
  hooks.modelReadUndoForm(*filer, form);
  const OdDgByteArray oldHeader = m_headerData;
  setHeaderData(form.header);
  m_name = form.name;
  m_description = form.description;
  m_workingUnitKind = form.workingUnitKind;
  if (form.listsRead)
  {
    m_graphic = form.graphic;
    m_control = form.control;
  }
  if (hooks.modelTookUndoForm)
    hooks.modelTookUndoForm(*this, oldHeader, form.listsRead);
}

void OdDgModel::takeUndoStateFrom(const OdDgElement& scratch)
{
  const OdDgModel* from = dynamic_cast<const OdDgModel*>(&scratch);
  if (!from)
    return;
  const OdDgByteArray oldHeader = m_headerData;
  setHeaderData(from->m_headerData);
  m_name = from->m_name;
  m_description = from->m_description;
  m_workingUnitKind = from->m_workingUnitKind;
  // The lists are the image's to put back.
  if (const auto hook = odDgElementHooks().modelTookUndoForm)
    hook(*this, oldHeader, false);
}

OdResult OdDgModel::restoreFromUndo(OdDgFiler* filer)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  if (!elementId().isNull())
    assertWriteEnabled();
  else if (!isWriteEnabled())
    throw OdError(eNotOpenForWrite);
  postReadFields(filer);
  return eOk;
}

void OdDgModel::removeElementId(const OdDgElementId& id)
{
  m_graphic.erase(std::remove(m_graphic.begin(), m_graphic.end(), id), m_graphic.end());
  m_control.erase(std::remove(m_control.begin(), m_control.end(), id), m_control.end());
}

void OdDgElement::forwardToChildren(const std::function<void(OdDgElement*)>& operation)
{
  if (!operation || !keepsComponents())
    return;
  // Components hear what their complex element hears. A component still
  // waiting for its record is not loaded for it: it is read as it is now
  // when it comes. A tree that runs back into itself, or deeper than any
  // file holds, is not followed for ever.
  thread_local int depth = 0;
  if (depth > OdDgComplexTree::kMaxDepth)
    return;
  struct Deeper
  {
    Deeper() { ++depth; }
    ~Deeper() { --depth; }
  } deeper;
  // A copy: the operation may change the list. A free element's members
  // are the ones it holds.
  const std::vector<OdDgElementId> ids = getChildIdArray();
  for (const OdDgElementId& id : ids)
  {
    OdDgElementStub* stub = id.stub();
    if (!stub || stub->hasFlag(OdDgStubFlags::kRestorePending) || !stub->object.get())
      continue;
    OdDgElementPtr element = id.openObject();
    if (element.isNull() || element.get() == this)
      continue;
    operation(element.get());
    element->forwardToChildren(operation);
  }
}

void OdDgModel::forwardToChildren(const std::function<void(OdDgElement*)>& operation)
{
  if (!operation)
    return;
  // A copy: the operation may add or take out elements of the model.
  const std::vector<OdDgElementId> ids = m_graphic;
  for (const OdDgElementId& id : ids)
  {
    OdDgElementStub* stub = id.stub();
    if (!stub || stub->hasFlag(OdDgStubFlags::kRestorePending) || !stub->object.get())
      continue;
    OdDgElementPtr element = OdDgElement::cast(stub->object.get());
    if (element.get() == nullptr || element.get() == this)
      continue;
    operation(element.get());
    element->forwardToChildren(operation);
  }
}

void OdDgElement::setDatabase(OdDgDatabase* database)
{
  if (m_id.database() && m_id.getHandle() != 0)
    throw OdError(eAlreadyInDb);
  m_keptDatabase = database;
}

void OdDgElement::setDatabaseFrom(const OdDgElement& other, bool)
{
  OdDgDatabase* database = other.database();
  if (!database)
    return;
  setDatabase(database);
}

void odDgSetElementScaleFactor(OdDgElement* element, double factor)
{
  if (!element || !dynamic_cast<OdDgGraphicsElement*>(element) || element->elementId().database())
    return;
  element->setScaleFactor(factor);
}

double odDgGetElementScaleFactor(const OdDgElement* element)
{
  if (!element || !dynamic_cast<const OdDgGraphicsElement*>(element))
    return 1.0;
  const OdDgElementId modelId = element->getRootModelId();
  if (!modelId.isNull())
  {
    OdDgElementPtr e = modelId.openObject();
    const auto uorsPerWorkingUnit = odDgElementHooks().modelUorsPerWorkingUnit;
    if (const OdDgModel* model = e.isNull() ? nullptr : dynamic_cast<const OdDgModel*>(e.get()))
      if (uorsPerWorkingUnit)
        return uorsPerWorkingUnit(*model);
  }
  return element->getScaleFactor();
}

void odDgCopyElementScaleFactor(const OdDgElement* source, OdDgElement* target)
{
  if (!target || target->elementId().database())
    return;
  odDgSetElementScaleFactor(target, odDgGetElementScaleFactor(source));
}

void odDgForwardToChildren(OdDgDatabase* database, const std::function<void(OdDgElement*)>& operation)
{
  if (!database || !operation)
    return;
  // A copy: the operation may add or remove models.
  const std::vector<OdDgModelPtr> models = database->models();
  for (const OdDgModelPtr& model : models)
  {
    if (model.isNull() || model->isErased())
      continue;
    operation(model.get());
    model->forwardToChildren(operation);
  }
}

// ---------------------------------------------------------------------------

bool OdDgElementIdHandleLess::operator()(const OdDgElementId& a, const OdDgElementId& b) const
{
  if (a.database() != b.database())
    return std::less<const OdDgDatabase*>()(a.database(), b.database());
  if (a.getHandle() != b.getHandle() || a.getHandle() != 0)
    return a.getHandle() < b.getHandle();
  // Ids without handle (the children a variables list makes) are distinct
  // elements all the same: maps keyed by them must keep them apart.
  return std::less<const OdDgElementStub*>()(a.stub(), b.stub());
}

// ---------------------------------------------------------------------------
// Stubs

namespace
{
// One value of a stub's extension chain.
struct ExtensionNode
{
  void* value;
  ExtensionNode* next;
};
} // namespace

OdDgElementStub::~OdDgElementStub()
{
  odDgDetachElementFromStub(this);
  freeExtensions();
}

void* OdDgElementStub::extensionValue(OdUInt32 kind) const
{
  const OdUInt32 f = flags.load();
  if (!(f & kind & OdDgStubFlags::kExtensionKinds))
    return nullptr;
  if (f & OdDgStubFlags::kInlineExtension)
    return extension;
  // One node per present kind below this one comes first.
  const ExtensionNode* node = static_cast<const ExtensionNode*>(extension);
  for (OdUInt32 below = f & OdDgStubFlags::kExtensionKinds & (kind - 1); below && node; below &= below - 1)
    node = node->next;
  return node ? node->value : nullptr;
}

void OdDgElementStub::freeExtensions()
{
  if (!hasFlag(OdDgStubFlags::kInlineExtension))
    for (ExtensionNode* node = static_cast<ExtensionNode*>(extension); node;)
    {
      ExtensionNode* next = node->next;
      delete node;
      node = next;
    }
  extension = nullptr;
  clearFlag(OdDgStubFlags::kExtensionKinds | OdDgStubFlags::kInlineExtension);
}

void OdDgElementStub::setExtensionValue(OdUInt32 kind, void* value)
{
  kind &= OdDgStubFlags::kExtensionKinds;
  if (!kind || (kind & (kind - 1)))
    return;
  // Rebuilt whole: values are few and change rarely.
  std::vector<std::pair<OdUInt32, void*>> values;
  for (OdUInt32 k = OdDgStubFlags::kFirstExtension; k & OdDgStubFlags::kExtensionKinds; k <<= 1)
    if (k == kind ? value != nullptr : hasFlag(k))
      values.emplace_back(k, k == kind ? value : extensionValue(k));
  freeExtensions();
  if (values.empty())
    return;
  if (values.size() == 1)
  {
    extension = values.front().second;
    setFlag(values.front().first | OdDgStubFlags::kInlineExtension);
    return;
  }
  ExtensionNode* head = nullptr;
  OdUInt32 present = 0;
  for (auto it = values.rbegin(); it != values.rend(); ++it)
  {
    head = new ExtensionNode{it->second, head};
    present |= it->first;
  }
  extension = head;
  setFlag(present);
}

void OdDgElementStub::setObject(OdDgElement* element)
{
  object = element;
  clearFlag(OdDgStubFlags::kNoElement | OdDgStubFlags::kErased);
  if (element)
    element->setElementId(OdDgElementId(this));
}

void odDgDetachElementFromStub(OdDgElementStub* stub)
{
  // Only an element that somebody besides the stub keeps can outlive it.
  if (!stub || stub->object.isNull() || stub->object->numRefs() <= 1 ||
      stub->hasFlag(OdDgStubFlags::kPlaceholderMask))
    return;
  OdDgElement* element = dynamic_cast<OdDgElement*>(stub->object.get());
  if (!element)
    return;
  if (element->elementId() == OdDgElementId(stub))
  {
    element->setElementId(OdDgElementId());
    element->setDatabase(nullptr);
  }
  stub->object = nullptr;
}

void odDgInvalidateStub(OdDgElementStub* stub)
{
  if (!stub)
    return;
  stub->setFlag(OdDgStubFlags::kNoElement);
  odDgDetachElementFromStub(stub);
}

bool odDgDropResidentElement(const OdDgElementId& id)
{
  OdDgElementStub* stub = id.stub();
  if (!stub || stub->hasFlag(OdDgStubFlags::kRedirected | OdDgStubFlags::kPlaceholderMask | OdDgStubFlags::kHeld))
    return false;
  OdDgElement* element = dynamic_cast<OdDgElement*>(stub->object.get());
  if (!element || stub->object->numRefs() != 1 || element->elementId() != id)
    return false;
  for (const OdDgElementId& child : element->childIds())
    odDgDropResidentElement(child);
  stub->object = nullptr;
  return true;
}

void odDgResolveRedirectedId(OdDgElementId& id)
{
  OdDgElementStub* stub = id.stub();
  if (stub && stub->hasFlag(OdDgStubFlags::kRedirected))
    id = OdDgElementId(stub->redirectTarget());
}

void odDgRedirectElementId(const OdDgElementId& id, const OdDgElementId& target)
{
  OdDgElementStub* stub = id.stub();
  if (!stub)
    return;
  if (target.isNull() || target.stub() == stub)
  {
    stub->clearFlag(OdDgStubFlags::kRedirected);
    stub->setExtensionValue(OdDgStubFlags::kRedirectTarget, nullptr);
    return;
  }
  stub->setExtensionValue(OdDgStubFlags::kRedirectTarget, target.stub());
  stub->setFlag(OdDgStubFlags::kRedirected);
}

OdDgElementId odDgElementIdRedirection(const OdDgElementId& id)
{
  OdDgElementStub* stub = id.stub();
  if (!stub || !stub->hasFlag(OdDgStubFlags::kRedirected))
    return OdDgElementId();
  return OdDgElementId(stub->redirectTarget());
}

bool odDgIsSameElementId(const OdDgElementId& a, const OdDgElementId& b)
{
  return a == b;
}

// ---------------------------------------------------------------------------
// Opening

namespace
{
// The element a stub's object is, or null when it is something else (a
// resolver still waiting). A cast from the root class walks the element's
// class chain, hundreds of instructions for the deep ones, on every open;
// its outcome depends on nothing but the object's dynamic type and which
// of its root subobjects the pointer names, so each thread keeps it per
// (type, subobject) and casts again only for a pair it has not seen.
OdDgElement* elementOf(OdRxObject* object)
{
  if (!object)
    return nullptr;
  struct Cast
  {
    const std::type_info* type = nullptr;
    std::ptrdiff_t top = 0;   // the root subobject's place in the object
    std::ptrdiff_t shift = 0; // the element's place from the root subobject
    bool element = false;
  };
  thread_local Cast known[64];
  const std::type_info& type = typeid(*object);
  char* const at = reinterpret_cast<char*>(object);
  const std::ptrdiff_t top = at - static_cast<char*>(dynamic_cast<void*>(object));
  const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(&type);
  Cast& c = known[((key >> 4) ^ (key >> 10)) & 63];
  if (c.type == &type && c.top == top)
    return c.element ? reinterpret_cast<OdDgElement*>(at + c.shift) : nullptr;
  OdDgElement* const e = dynamic_cast<OdDgElement*>(object);
  c.type = &type;
  c.top = top;
  c.element = e != nullptr;
  c.shift = e ? reinterpret_cast<char*>(e) - at : 0;
  return e;
}

// Longer chains of redirections than this are taken for a loop.
constexpr int kMaxRedirections = 64;

// The stub that opening `stub` opens: redirections followed to the end. A
// redirect without target, or a loop, opens nothing; a stub redirected to
// itself opens as it is.
OdDgElementStub* openedStub(OdDgElementStub* stub)
{
  for (int hops = 0; stub && stub->hasFlag(OdDgStubFlags::kRedirected); ++hops)
  {
    OdDgElementStub* target = stub->redirectTarget();
    if (target == stub)
      break;
    if (hops == kMaxRedirections)
      return nullptr;
    stub = target;
  }
  return stub;
}


// The element in the stub, restored from its record first when it still
// waits for it. A stub whose object is no element is marked as having none,
// so that later opens give up at once; the database's own id keeps its
// database, which no element pointer can carry. A stub without object is
// left unmarked: undo and the loader fill stubs after they were made.
OdDgElement* stubElement(OdDgElementStub* stub)
{
  if (stub->hasFlag(OdDgStubFlags::kRestorePending))
  {
    // Left unloaded by a partial read: restored from the kept file now.
    OdDgDatabase* db = stub->database;
    OdDgn8FileController* controller = db ? db->fileController() : nullptr;
    if (!controller)
      return nullptr;
    std::lock_guard<std::recursive_mutex> lock(db->onDemandMutex());
    // A record that fails leaves its id, erased, in its owner's list: the
    // caller, or a reader on another thread, may be walking that list.
    controller->restoreElement(stub, true);
    // Opened by several threads at once, it must not go away between them.
    if (db->getMultithreadingMode() == 2)
      db->holdStub(stub);
    if (stub->hasFlag(OdDgStubFlags::kRestorePending))
      return nullptr;
  }
  if (OdDgElement* element = elementOf(stub->object.get()))
    return element;
  if (stub->object.get() && !dynamic_cast<OdDgDatabase*>(stub->object.get()))
  {
    stub->setFlag(OdDgStubFlags::kNoElement);
    stub->object = nullptr;
  }
  return nullptr;
}
} // namespace

OdDgElementPtr OdDgElementId::openObject() const
{
  return open(kDgForRead, false, nullptr, true);
}

OdDgElementPtr OdDgElementId::openObject(bool openErased) const
{
  return open(kDgForRead, openErased, nullptr, true);
}

OdDgElementPtr OdDgElementId::openForCaller(OdDgOpenMode mode, bool openErased, OdDgOpenMode* previousMode) const
{
  return open(mode, openErased, previousMode, true);
}

OdDgElementPtr OdDgElementId::openObject(OdDgOpenMode mode, bool openErased, OdDgOpenMode* previousMode) const
{
  return open(mode, openErased, previousMode, false);
}

namespace
{
constexpr OdUInt16 kOpenBits =
  OdDgRecordFlags::kOpenForRead | OdDgRecordFlags::kOpenForWrite | OdDgRecordFlags::kOpenForNotify;

// The open mode the record's flags say, as OdDgElement::openMode answers
// it; read here from the flags, as every open asks it.
OdDgOpenMode modeOfFlags(OdUInt16 flags)
{
  if (flags & OdDgRecordFlags::kOpenForWrite)
    return kDgForWrite;
  if (flags & OdDgRecordFlags::kOpenForRead)
    return kDgForRead;
  if (flags & OdDgRecordFlags::kOpenForNotify)
    return kDgForNotify;
  return kDgNotOpen;
}

// The open proper on the stub that the id opens: the element, with the
// record put in `mode` through its open hook, or null. With `lasting` a
// closed record is left closed and an open one keeps the higher of its
// mode and the one asked.
OdDgElementPtr openStubObject(OdDgElementStub* stub, OdDgOpenMode mode, OdDgOpenMode& before, bool lasting)
{
  OdDgElementPtr element(stubElement(stub));
  if (element.isNull())
    return element;
  const OdUInt16 was = element->recordFlags() & kOpenBits;
  before = modeOfFlags(was);
  // A closed record that opens learns here whether its id is erased. One
  // a lasting open leaves closed keeps the state its reactors were last
  // told: an erase or unerase not yet announced (undo replay) is still
  // to be told at its close-time notice.
  if (before == kDgNotOpen && !lasting)
    element->setRecordFlags(OdDgRecordFlags::kErased, stub->hasFlag(OdDgStubFlags::kErasedMask));
  // The open hook puts the record in the mode (OdDgElement::subOpen); an
  // overrule of it has the first say.
  OdResult r;
  if (OdDgElementOverrule* o = odDgOverruleFor<OdDgElementOverrule>(element.get()))
    r = o->open(element.get(), mode);
  else
    r = element->subOpen(mode);
  if (r != eOk)
    return OdDgElementPtr();
  if (lasting && (before == kDgNotOpen || mode <= before) && (element->recordFlags() & kOpenBits) != was)
  {
    element->setRecordFlags(kOpenBits, false);
    element->setRecordFlags(was, true);
  }
  return element;
}
} // namespace

OdDgElementPtr OdDgElementId::open(OdDgOpenMode mode, bool openErased, OdDgOpenMode* previousMode, bool lasting) const
{
  if (previousMode)
    *previousMode = kDgNotOpen;
  OdDgElementStub* stub = openedStub(m_stub);
  if (!stub || (!openErased && stub->hasFlag(OdDgStubFlags::kErasedMask)))
    return OdDgElementPtr();
  OdDgDatabase* db = stub->database;
  OdDgOpenMode before = kDgNotOpen;
  OdDgElementPtr element;
  if (!db || db->getMultithreadingMode() != 2)
    element = openStubObject(stub, mode, before, lasting);
  else
  {
    // Several threads open the database's elements: a held element opened
    // for read is handed out as it is, anything else is opened under the
    // stub's lock.
    if (mode == kDgForRead && stub->hasFlag(OdDgStubFlags::kHeld))
      if (OdDgElement* held = elementOf(stub->object.get()))
      {
        if (previousMode)
          *previousMode = held->openMode();
        return OdDgElementPtr(held);
      }
    // The restore comes first, outside the stub's lock: it takes the
    // database's restore lock, which a restore on another thread holds
    // while it opens this stub.
    if (stub->hasFlag(OdDgStubFlags::kRestorePending))
      stubElement(stub);
    // Opening from inside another element's close, on a thread that holds
    // that element while this one's holder waits for it, would wait for
    // ever: the element does not open then.
    const ScopedClaim claim(takesPoolLock(OdDgElementId(stub), db) ? stub : nullptr);
    if (!claim.held())
      return OdDgElementPtr();
    OdDgElementPoolLock lock(OdDgElementId(stub), db);
    element = openStubObject(stub, mode, before, lasting);
    // A change drops the hold; a first read takes it, so that readers on
    // other threads skip the open from now on.
    if (element.get())
    {
      if (mode != kDgForRead)
        db->releaseHeldStub(stub);
      else if (before == kDgNotOpen)
        db->holdStub(stub);
    }
  }
  if (previousMode)
    *previousMode = before;
  // An element whose restore is still pending (its record did not come)
  // is not handed out.
  if (stub->hasFlag(OdDgStubFlags::kRestorePending))
    return OdDgElementPtr();
  return element;
}

OdDgElementPtr OdDgElementId::safeOpenObject(bool openErased) const
{
  if (!m_stub)
    throw OdError(eNullObjectId);
  OdDgElementPtr element = openObject(openErased);
  if (element.isNull())
    throw OdError(openErased ? ePermanentlyErased : eWasErased);
  return element;
}

OdDgElementPtr OdDgElementId::safeOpenObject(OdDgOpenMode mode, bool openErased) const
{
  if (!m_stub)
    throw OdError(eNullObjectId);
  OdDgElementPtr element = openObject(mode, openErased);
  if (element.isNull())
    throw OdError(openErased ? ePermanentlyErased : eWasErased);
  return element;
}

// ---------------------------------------------------------------------------

OdDgApplicationData::OdDgApplicationData()
{
  initNewRecord(66, 20, false);
  rebuild(0, OdDgByteArray());
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

OdUInt16 OdDgApplicationData::getSignature() const
{
  const std::size_t at = odDgApplicationSignatureAt(m_header);
  if (m_record.size() < at + 2)
    return 0;
  OdByteReader r(m_record.data() + at, 2);
  return r.readU16();
}

void OdDgApplicationData::setSignature(OdUInt16 signature)
{
  assertWriteEnabled(false, false);
  rebuild(signature, getData());
}

OdDgByteArray OdDgApplicationData::getData() const
{
  const std::size_t start = odDgApplicationSignatureAt(m_header) + 2;
  const std::size_t end = static_cast<std::size_t>(std::min<OdUInt64>(m_record.size(), 2ull * m_disp.attributeOffset + 4ull));
  if (end <= start)
    return OdDgByteArray();
  return OdDgByteArray(m_record.begin() + static_cast<std::ptrdiff_t>(start),
                       m_record.begin() + static_cast<std::ptrdiff_t>(end));
}

OdResult OdDgApplicationData::setData(const OdDgByteArray& data)
{
  assertWriteEnabled(false, false);
  return rebuild(getSignature(), data);
}

OdResult OdDgApplicationData::rebuild(OdUInt16 signature, const OdDgByteArray& data)
{
  // The signature word opens the own fields: what lies between the header
  // and it stays as it is, the linkages follow the new fields.
  std::vector<OdUInt8> fields(2 + data.size(), 0);
  OdByteWriter(fields.data(), fields.size()).u16At(0, signature);
  std::copy(data.begin(), data.end(), fields.begin() + 2);
  return rebuildOwnFields(odDgApplicationSignatureAt(m_header), fields);
}

OdDgElementIdPath::OdDgElementIdPath()
{
  initNewRecord(66, 237, false);
  rebuild(kSignature, OdDgByteArray());
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

bool OdDgElementIdPath::pathValues(std::vector<OdUInt64>& ids) const
{
  const auto values = odDgElementHooks().idPathValues;
  return values && values(*this, ids);
}

void OdDgElementIdPath::storePath(const std::vector<OdUInt64>& ids)
{
  const auto store = odDgElementHooks().setIdPathValues;
  if (!store)
    throw OdError(eNotInitializedYet);
  assertWriteEnabled();
  store(*this, ids);
}

OdUInt32 OdDgElementIdPath::getCount() const
{
  std::vector<OdUInt64> ids;
  return pathValues(ids) ? static_cast<OdUInt32>(ids.size()) : 0;
}

OdUInt32 OdDgElementIdPath::getAt(OdUInt32 index) const
{
  std::vector<OdUInt64> ids;
  if (!pathValues(ids) || index >= ids.size())
    return 0;
  return static_cast<OdUInt32>(ids[index] & 0xFFFFFFFFu);
}

void OdDgElementIdPath::setAt(OdUInt64 value, OdUInt32 index)
{
  std::vector<OdUInt64> ids;
  if (!pathValues(ids) || index >= ids.size())
    return;
  ids[index] = value;
  storePath(ids);
}

void OdDgElementIdPath::removeAt(OdUInt32 index)
{
  std::vector<OdUInt64> ids;
  if (!pathValues(ids) || index >= ids.size())
    return;
  ids.erase(ids.begin() + index);
  storePath(ids);
}

void OdDgElementIdPath::append(OdUInt64 value)
{
  std::vector<OdUInt64> ids;
  pathValues(ids);
  ids.push_back(value);
  storePath(ids);
}

void OdDgElement::onLinkageChanged(OdUInt16 id, bool added)
{
  // The pattern list is built from three kinds of linkage; when one of them
  // changes behind the list's back it is read again on next use.
  if (id == 0 || id == 0x7D28 || id == 0x56D0 || id == 0x56D2)
    m_patternsChangedUncached = false;
  if (m_caches && (id == 0 || id == 0x7D28 || id == 0x56D0 || id == 0x56D2))
  {
    m_caches->patterns.clear();
    m_caches->patternsLoaded = false;
    m_caches->patternsChanged = false;
  }
  // The transparency is the fill family's first transparency linkage.
  if (id == 0x41)
    m_transparency = storedTransparency();
  if (id == 0x56D4)
    reloadThickness(!added && m_linkages.count(0x56D4) == 0);
  if (id == 0x79F9)
    reloadLineStyleModifiers();
}
