#include "cells/DgSmartSolid.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "geometry/DgBSplineSurfaceRecordBytes.h"
#include "database/DgDatabase.h"
#include "elements/DgEditorServices.h"
#include "geometry/DgExplodeCollector.h"
#include "geometry/DgExplodeThroughDrawing.h"
#include "extensions/DgExtensionClasses.h"
#include "cells/DgWiresWorldGeometry.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "cells/DgCellRecord.h"
#include "elements/DgPoolLock.h"
#include "tags/DgTagElements.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgBRepEntityPE, OdRxObject)

namespace
{
constexpr OdUInt16 kBRepLinkage = 0x522E;
constexpr OdUInt16 kFeatureLinkage = 0x5229;
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kFeatureAppId = 10000;
constexpr OdUInt16 kFeatureAppValue = 3;
// A model whose solid size is unknown works in the largest one.
constexpr double kDefaultSolidSize = 4294967295.0;
// Nesting deeper than this is a damaged file, not a drawing.
constexpr int kMaxDepth = 64;

OdDgBRepEntityPE g_extension;

std::mutex g_wiresMutex;
std::set<const OdDgElement*> g_generatingWires;

std::wstring lower(const std::wstring& s)
{
  std::wstring out(s);
  for (wchar_t& c : out)
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return out;
}

bool equalsNoCase(const std::wstring& a, const wchar_t* b) { return lower(a) == lower(b); }

// Names that begin exactly with `prefix` and are longer lose their trailing
// blanks; true when the prefix is all that is left.
bool isPaddedName(std::wstring& name, const std::wstring& prefix)
{
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  std::wstring trimmed = name;
  while (!trimmed.empty() && trimmed.back() == L' ')
    trimmed.pop_back();
  name = trimmed;
  return trimmed == prefix;
}

std::vector<OdDgAttributeLinkagePtr> linkagesOf(const OdDgElement& element, OdUInt16 id)
{
  std::vector<OdDgAttributeLinkagePtr> out;
  if (!element.hasLinkage(id))
    return out;
  for (const OdDgAttributeLinkagePtr& l : element.getLinkageObjects())
    if (!l.isNull() && l->getPrimaryId() == id)
      out.push_back(l);
  return out;
}

// The first B-rep linkage; null without one. `readable` tells whether it
// could be read as one.
OdDgBrepLinkage* firstBRepLinkage(const std::vector<OdDgAttributeLinkagePtr>& links, bool& readable)
{
  readable = false;
  if (links.empty())
    return nullptr;
  OdDgBrepLinkage* b = dynamic_cast<OdDgBrepLinkage*>(links.front().get());
  readable = b != nullptr;
  return b;
}

void writeBytes(OdStreamBuf* stream, const std::vector<OdUInt8>& bytes)
{
  if (stream && !bytes.empty())
    stream->putBytes(bytes.data(), bytes.size());
}

// The stream a store record of type 39 holds: the first, extended part of
// the stream right after its head (and display block), in the layout of a
// DgnStore component, the following parts in its components. The tag
// definition sets of stored bodies are read so; DgnStore headers, written
// the same way, join their pieces themselves. False when the record holds no such part; `data` is empty when the parts
// do not fit together (a length or checksum that does not match).
bool storeRecordData(const OdDgElement& record, std::vector<OdUInt8>& data)
{
  data.clear();
  const OdDgByteArray& bytes = record.recordBytes();
  const std::size_t at =
      record.displayHeader().size();
  const std::size_t end = std::min<std::size_t>(OdDgSurfaceRecordBytes::fieldsEnd(record), bytes.size());
  OdDgDgnStoreComponent::Fields first;
  if (end <= at || !OdDgDgnStoreComponent::parseFields(bytes.data() + at, end - at, first) || first.formWord != 0)
    return false;
  std::vector<OdDgDgnStoreComponent::Fields> parts{first};
  for (const OdDgElementId& id : record.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    const OdDgDgnStoreComponent* c = dynamic_cast<const OdDgDgnStoreComponent*>(child.get());
    if (c && c->hasValidFields())
      parts.push_back(c->fields());
  }
  if (odDgAssembleDgnStoreFields(parts, data) != eOk)
    data.clear();
  return true;
}

// What an element that may hold a body yields: false when it is no such
// element.
bool storeElementData(const OdDgElement& element, std::vector<OdUInt8>& data)
{
  if (element.getElementType() != 39)
    return false;
  const bool header = OdDgDgnStoreHeader::desc() && element.isKindOf(OdDgDgnStoreHeader::desc());
  const bool tagSet = OdDgTagDefinitionSet::desc() && element.isKindOf(OdDgTagDefinitionSet::desc());
  if (!header && !tagSet)
    return false;
  if (header)
  {
    // The header joins its own pieces; a missing or damaged piece (a size
    // or a checksum that does not match the header's words) gives no body
    // rather than bytes no modeler could read.
    const OdDgDgnStoreHeader& h = static_cast<const OdDgDgnStoreHeader&>(element);
    const OdDgDgnStoreHeader::Words words = h.storedWords();
    const OdDgDgnStoreHeader::Data block = h.getData();
    data.clear();
    if (h.isChanged() ||
        (block->size() == words.totalSize && (words.checksum == 0 || odDgXorChecksum32(*block) == words.checksum)))
      data = *block;
    return true;
  }
  return storeRecordData(element, data);
}

// The root handles of the element's feature dependencies, in order.
std::vector<OdUInt64> featureRoots(const OdDgElement& element)
{
  std::vector<OdUInt64> roots;
  for (const OdDgAttributeLinkagePtr& l : linkagesOf(element, kDependencyLinkage))
  {
    const OdDgDepLinkageElementId* dep = dynamic_cast<const OdDgDepLinkageElementId*>(l.get());
    if (!dep || dep->getAppId() != kFeatureAppId || dep->getAppValue() != kFeatureAppValue || dep->getItemCount() != 1)
      continue;
    roots.push_back(dep->getElementHandleAt(0));
  }
  return roots;
}

// First feature dependency that yields a block: eOk and the block, 8 for an
// empty one, eKeyNotFound when none does.
OdResult featureBlock(const OdDgElement& element, std::vector<OdUInt8>& block, bool stopAtEmpty)
{
  OdDgDatabase* db = element.database();
  if (!db)
    return eKeyNotFound;
  for (OdUInt64 handle : featureRoots(element))
  {
    OdDgElementId id = db->getElementId(handle);
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr root = id.openObject();
    std::vector<OdUInt8> data;
    if (root.isNull() || !storeElementData(*root, data))
      continue;
    if (!data.empty())
    {
      block.swap(data);
      return eOk;
    }
    if (stopAtEmpty)
      return kOdDgBRepEmptySource;
  }
  return eKeyNotFound;
}

bool isGraphicLeafBelow(const OdDgElement& element, int depth)
{
  if (depth > kMaxDepth)
    return false;
  for (const OdDgElementId& id : element.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull() || !child->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    if (!dynamic_cast<const OdDgCellHeaderElement*>(child.get()) || isGraphicLeafBelow(*child, depth + 1))
      return true;
  }
  return false;
}

// A 3D cell holds the state itself; any other element drawn as a body is
// noted aside for as long as its wires are made.
struct WiresFlag
{
  explicit WiresFlag(OdDgElement* e) : element(e), cell(dynamic_cast<OdDgCellHeader3d*>(e))
  {
    if (cell)
    {
      was = cell->isRegeneratingWires();
      cell->setRegeneratingWires(true);
      return;
    }
    std::lock_guard<std::mutex> lock(g_wiresMutex);
    g_generatingWires.insert(element);
  }
  ~WiresFlag()
  {
    if (cell)
    {
      cell->setRegeneratingWires(was);
      return;
    }
    std::lock_guard<std::mutex> lock(g_wiresMutex);
    g_generatingWires.erase(element);
  }
  const OdDgElement* element;
  OdDgCellHeader3d* cell;
  bool was = false;
};
// The body bytes the element stores, from the first source that holds
// some; false when it stores none.
bool storedBRepData(const OdDgBRepEntityPE& pe, const OdDgElement* element, std::vector<OdUInt8>& data)
{
  data.clear();
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create(2048);
  if (pe.getBRepStream(element, stream.get()) != eOk || stream->length() == 0)
    return false;
  data.resize(static_cast<std::size_t>(stream->length()));
  stream->seek(0, OdDb::kSeekFromStart);
  stream->getBytes(data.data(), data.size());
  return true;
}

// The leading decimal digits of `text` from `at` (at most nine); false when
// there are none.
bool decimalAt(const std::vector<OdUInt8>& text, std::size_t at, OdUInt32& value)
{
  value = 0;
  std::size_t digits = 0;
  while (at + digits < text.size() && digits < 9 && text[at + digits] >= '0' && text[at + digits] <= '9')
    value = value * 10 + static_cast<OdUInt32>(text[at + digits++] - '0');
  return digits > 0;
}

// Where `word` first occurs within the first `limit` bytes; npos when not.
std::size_t findWithin(const std::vector<OdUInt8>& data, const char* word, std::size_t limit)
{
  const std::string_view w(word);
  const std::size_t end = std::min(limit, data.size());
  for (std::size_t i = 0; i + w.size() <= end; ++i)
    if (std::equal(w.begin(), w.end(), data.begin() + static_cast<std::ptrdiff_t>(i)))
      return i;
  return std::string::npos;
}
} // namespace

// ---------------------------------------------------------------------------

OdDgBRepEntityPE::BRepEntityType OdDgBRepEntityPE::getBRepType(const OdDgElement* element) const
{
  if (!element)
    return eNotBRepEntity;
  const bool brep = element->hasLinkage(kBRepLinkage);
  if (brep && element->hasLinkage(kFeatureLinkage))
    return eFeatureSolid;
  BRepEntityType type = brep ? eSmartSolid : eNotBRepEntity;
  std::wstring name = element->getStringLinkageText(1).c_str();
  // The padded forms are compared case by case: "smsurf  " is no surface.
  if (equalsNoCase(name, L"Smart Surface") || equalsNoCase(name, L"SMSURF") || isPaddedName(name, L"SMSURF"))
    type = eSmartSurface;
  if (equalsNoCase(name, L"Smart Solid") || equalsNoCase(name, L"SMSLD") || isPaddedName(name, L"SMSLD"))
    type = eSmartSolid;
  if (equalsNoCase(name, L"Feature Solid"))
    type = eFeatureSolid;
  return type;
}

OdUInt32 OdDgBRepEntityPE::getBRepDataKind(const OdDgElement* element) const
{
  if (!element)
    return 0;
  const std::vector<OdDgAttributeLinkagePtr> links = linkagesOf(*element, kBRepLinkage);
  if (links.empty())
    return 0;
  bool readable = false;
  OdDgBrepLinkage* b = firstBRepLinkage(links, readable);
  if (!b)
    throw OdError_NotThatKindOfClass(links.front()->isA(), OdDgBrepLinkage::desc());
  return (b->getBodyMode() & 2) ? 2u : 1u;
}

OdUInt32 OdDgBRepEntityPE::getBRepDataVersion(const OdDgElement* element) const
{
  std::vector<OdUInt8> data;
  if (!storedBRepData(*this, element, data))
    return 0;
  return odDgBRepDataVersion(data);
}

OdResult OdDgBRepEntityPE::getBRepStream(const OdDgElement* element, OdStreamBuf* stream) const
{
  const BRepEntityType type = getBRepType(element);
  if (type == eNotBRepEntity)
    return eNotApplicable;
  OdResult r = odDgGetFeatureBRepStream(element, stream);
  if (r == kOdDgBRepEmptySource || r == eKeyNotFound)
    r = odDgGetChildBRepStream(element, stream);
  if (r == kOdDgBRepEmptySource || r == eKeyNotFound)
    r = odDgGetRecordBRepStream(element, stream);
  return r;
}

OdResult OdDgBRepEntityPE::getBRepStreams(const OdDgElement* element, OdStreamBuf* feature, OdStreamBuf* own) const
{
  if (getBRepType(element) == eNotBRepEntity)
    return eNotApplicable;
  odDgGetFeatureBRepStream(element, feature);
  OdResult r = odDgGetChildBRepStream(element, own);
  if (r == kOdDgBRepEmptySource || r == eKeyNotFound)
    r = odDgGetRecordBRepStream(element, own);
  const bool any = (feature && feature->length() > 0) || (own && own->length() > 0);
  return any ? eOk : r;
}

OdResult OdDgBRepEntityPE::writeBRepData(const OdDgElement* element, OdUInt32 version, OdStreamBuf* stream) const
{
  // The stored bytes are written as they are: no modeler is needed to copy
  // a body, only to build one, and a body asked for in another version
  // than its own would need one to convert it.
  std::vector<OdUInt8> data;
  const bool stored = storedBRepData(*this, element, data);
  if ((stored ? odDgBRepDataVersion(data) : 0u) != version)
    return eNotImplementedYet;
  if (!stored)
    return eInvalidInput;
  if (!stream)
    return eNullPtr;
  writeBytes(stream, data);
  return eOk;
}

void OdDgBRepEntityPE::setBRepStream(OdDgElement* element, OdStreamBuf* stream) const
{
  odDgStoreSmartSolidBRep(element, stream, false, false, 0.0);
}

double OdDgBRepEntityPE::getBRepScale(const OdDgElement* element, double base) const
{
  if (!element)
    return 1.0;
  if (std::fabs(base) <= 1e-15)
    base = element->getScaleFactor();
  double s = 1.0;
  bool readable = false;
  // The linkage objects are held while the first is in use.
  const std::vector<OdDgAttributeLinkagePtr> held = linkagesOf(*element, kBRepLinkage);
  if (OdDgBrepLinkage* b = firstBRepLinkage(held, readable))
    s = b->getValue();
  if (!(s > 0.0))
    s = 1.0;
  OdDgDatabase* db = element->database();
  if (!db)
    return s;
  OdDgElementId modelId = element->getRootModelId();
  if (modelId.isNull())
    modelId = db->getDefaultModelId();
  if (modelId.isNull() || modelId.isErased())
    return s;
  OdDgElementPtr opened = modelId.openObject();
  const OdDgModel* model = dynamic_cast<const OdDgModel*>(opened.get());
  if (!model)
    return s;
  double v = model->getSolidSize();
  if (!(v > 0.0))
    v = kDefaultSolidSize;
  return v / 1000.0 * base * s;
}

bool OdDgBRepEntityPE::checkFeatureSolidExtents(const OdDgElement* element, const OdGeMatrix3d&, const OdDgElementId&,
                                                OdStreamBuf* stream, const OdGiCommonDraw*) const
{
  if (getBRepType(element) != eFeatureSolid)
    return true;
  // Without a modeler nothing reads the body to measure it: the stored body
  // is taken as it is (and then cannot be drawn, so the children are).
  (void)stream;
  return true;
}

// ---------------------------------------------------------------------------

OdDgBRepEntityPEPtr odDgBRepEntityPE(const OdDgElement* element)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  OdRxObjectPtr x;
  if (OdDgBRepEntityPE::desc() && element->isA())
    x = element->isA()->getX(OdDgBRepEntityPE::desc());
  OdDgBRepEntityPE* pe = dynamic_cast<OdDgBRepEntityPE*>(x.get());
  if (!pe)
    throw OdError_NotThatKindOfClass(element->isA(), OdDgBRepEntityPE::desc());
  return OdDgBRepEntityPEPtr(pe);
}

OdUInt32 odDgBRepDataVersion(const std::vector<OdUInt8>& data)
{
  // A header is looked for only near the start: a body is not searched.
  constexpr std::size_t kHeaderSpan = 256;
  OdUInt32 release = 0;
  // Text modeler data opens with its release number ("700 0 1 0"): major
  // release in the hundreds, minor in the units.
  if (decimalAt(data, 0, release) && data.size() > 1)
    return ((release / 100) << 8) | (release % 100);
  // Transmit files name their schema, "SCH_1200000_12006": the first number
  // counts the major release in hundred thousands, the minor in thousands.
  const std::size_t schema = findWithin(data, "SCH_", kHeaderSpan);
  if (schema != std::string::npos && decimalAt(data, schema + 4, release))
    return ((release / 100000) << 8) | ((release / 1000) % 100);
  return 0;
}

void odDgRegisterSmartSolidExtensions(std::vector<std::function<void()>>& undo)
{
  OdDgBRepEntityPE::rxInit();
  undo.push_back([] { OdDgBRepEntityPE::rxUninit(); });
  OdDgCellHeader3d::desc()->addX(OdDgBRepEntityPE::desc(), &g_extension);
  undo.push_back([] {
    if (OdDgCellHeader3d::desc() && OdDgBRepEntityPE::desc())
      OdDgCellHeader3d::desc()->delX(OdDgBRepEntityPE::desc());
  });
}

OdResult odDgGetFeatureBRepStream(const OdDgElement* element, OdStreamBuf* stream)
{
  if (!element)
    return eKeyNotFound;
  std::vector<OdUInt8> block;
  const OdResult r = featureBlock(*element, block, true);
  if (r == eOk)
    writeBytes(stream, block);
  return r;
}

OdResult odDgGetChildBRepStream(const OdDgElement* element, OdStreamBuf* stream)
{
  if (!element)
    return eKeyNotFound;
  OdResult r = eKeyNotFound;
  for (const OdDgElementId& id : element->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    std::vector<OdUInt8> data;
    if (child.isNull() || !storeElementData(*child, data))
      continue;
    if (!data.empty())
    {
      writeBytes(stream, data);
      return eOk;
    }
    r = kOdDgBRepEmptySource;
  }
  return r;
}

bool odDgGetRecordBRepBytes(const OdDgElement& element, std::vector<OdUInt8>& bytes)
{
  // A cell keeps its joined data; only a change of the cell joins again.
  if (const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&element))
  {
    std::shared_ptr<const std::vector<OdUInt8>> kept;
    try
    {
      cell->getBRepData(kept);
    }
    catch (const OdError&)
    {
      return false;
    }
    if (kept->empty())
      return false;
    bytes = *kept;
    return true;
  }
  std::vector<OdDgElementPtr> held;
  std::vector<const OdDgDgnStoreComponent*> parts;
  for (const OdDgElementId& id : element.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    const OdDgDgnStoreComponent* c = dynamic_cast<const OdDgDgnStoreComponent*>(child.get());
    if (!c)
      continue;
    held.push_back(child);
    parts.push_back(c);
  }
  if (parts.empty())
    return false;
  std::vector<OdUInt8> out;
  if (odDgAssembleDgnStoreStream(parts, out) != eOk)
    return false;
  bytes.swap(out);
  return true;
}

OdResult odDgGetRecordBRepStream(const OdDgElement* element, OdStreamBuf* stream)
{
  if (!element)
    return kOdDgBRepEmptySource;
  std::vector<OdUInt8> bytes;
  if (!odDgGetRecordBRepBytes(*element, bytes) || bytes.empty())
    return kOdDgBRepEmptySource;
  writeBytes(stream, bytes);
  return eOk;
}

void odDgWriteDgnStoreChunks(OdDgElement* record, const std::vector<OdUInt8>& block, OdUInt32 tag1, OdUInt32 tag2)
{
  if (!record)
    throw OdError(eNullObjectPointer);
  OdDgDatabase* db = record->elementId().database();
  OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(record);
  // A cell outside a database (one a geometry cache converts to) takes the
  // components as members; it cannot let go of old ones, so it must hold
  // none yet.
  if (!db && !cell)
    throw OdError(eNotInDatabase);
  if (!db)
    for (const OdDgElementPtr& member : cell->members(false))
      if (!member.isNull() && member->getElementType() == 38)
        throw OdError(eInvalidInput);
  // The chunk count goes into a 32-bit word and the total into another.
  if (block.size() > 0xFFFFFFFFull)
    throw OdError(eInvalidInput);
  record->assertWriteEnabled();
  // Components are made before the old ones go, so that a refused one
  // leaves the stored body as it was.
  const std::size_t n = (block.size() + kOdDgBRepChunkSize - 1) / kOdDgBRepChunkSize;
  const OdUInt32 checksum = n > 1 ? odDgXorChecksum32(block) : 0u;
  std::vector<OdSmartPtr<OdDgDgnStoreComponent>> made;
  for (std::size_t i = 0; i < n; ++i)
  {
    const std::size_t at = i * kOdDgBRepChunkSize;
    const std::size_t size = std::min(kOdDgBRepChunkSize, block.size() - at);
    OdSmartPtr<OdDgDgnStoreComponent> c = odDgCreateRegistered<OdDgDgnStoreComponent>();
    auto check = [](OdResult r) {
      if (r != eOk)
        throw OdError(r);
    };
    check(c->setFormWord(static_cast<OdUInt32>(i)));
    if (i == 0)
    {
      check(c->setSizeWord(static_cast<OdUInt32>(n - 1)));
      check(c->setExtWord1(tag1));
      check(c->setExtWord2(tag2));
      check(c->setExtWord3(checksum));
      check(c->setExtWord4(static_cast<OdUInt32>(block.size())));
    }
    check(c->setData(block.data() + at, static_cast<OdUInt32>(size)));
    made.push_back(c);
  }
  for (const OdDgElementId& id : db ? std::vector<OdDgElementId>(record->childIds()) : std::vector<OdDgElementId>())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    const bool tagSet = OdDgTagDefinitionSet::desc() && child->isKindOf(OdDgTagDefinitionSet::desc());
    if (child->getElementType() == 38 || tagSet)
      db->eraseElement(id, true);
  }
  for (const OdSmartPtr<OdDgDgnStoreComponent>& c : made)
  {
    if (cell)
      cell->add(c.get());
    else
      record->appendChildId(db->addElement(c.get(), 0, record->elementId()));
  }
}

void odDgStoreSmartSolidBRep(OdDgElement* element, OdStreamBuf* stream, bool solid, bool surfaceName, double scale)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  element->assertWriteEnabled();
  // Outside a database only a cell can hold the body (as members).
  if (!element->elementId().database() && !dynamic_cast<OdDgCellHeaderElement*>(element))
    throw OdError(eNotInDatabase);
  std::vector<OdUInt8> bytes;
  if (stream)
  {
    const OdUInt64 length = stream->length();
    if (length > 0xFFFFFFFFull)
      throw OdError(eInvalidInput);
    bytes.resize(static_cast<std::size_t>(length));
    stream->seek(0, OdDb::kSeekFromStart);
    if (!bytes.empty())
      stream->getBytes(bytes.data(), bytes.size());
  }
  // The first B-rep linkage and the first name decide what the cell is: a
  // new body takes their place rather than queueing behind old ones.
  OdSmartPtr<OdDgBrepLinkage> link = OdDgBrepLinkage::createObject(4, solid ? 2 : 0, scale);
  if (link.isNull())
    throw OdError(eNotInitializedYet);
  OdDgLinkageBytes data;
  link->getData(data);
  element->removeLinkages(kBRepLinkage);
  const OdResult r = element->addRawLinkage(kBRepLinkage, data.data(), data.size());
  if (r != eOk)
    throw OdError(r);
  element->setStringLinkageText(1, OdString(surfaceName ? L"Smart Surface" : L"Smart Solid"));
  odDgWriteDgnStoreChunks(element, bytes, kOdDgBRepTag1, kOdDgBRepTag2);
  OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(element);
  if (!cell)
    return;
  // The wires are drawn from the body: a host that asked for wire display
  // would otherwise have the cell draw its (still missing) wire children.
  struct WireDisplayOff
  {
    OdDgHostAppServices* host;
    bool was;
    explicit WireDisplayOff(OdDgHostAppServices* h) : host(h), was(h && h->getSmartSolidWireDisplay())
    {
      if (host)
        host->setSmartSolidWireDisplay(false);
    }
    ~WireDisplayOff()
    {
      if (host)
        host->setSmartSolidWireDisplay(was);
    }
  } wireDisplayOff(element->database() ? element->database()->appServices() : nullptr);
  WiresFlag generating(element);
  OdWiresWorldGeometry_dgn wires(cell);
  element->worldDraw(&wires);
}

namespace
{
// The creator the modeler module publishes; null without the module, or
// when something else stands under the service's name. The load of the
// module taken for it is given back when the holder goes (the creator
// first): a draw or a read leaves the module's load count as it found it,
// and a module nobody else holds is unloaded again.
class ModelerCreator
{
public:
  ModelerCreator()
  {
    m_module = odrxDynamicLinker()->loadModule(OdString("TG_ModelerGeometry"), true);
    if (m_module.isNull())
      return;
    const OdRxObjectPtr service = odrxServiceDictionary()->getAt(OdString("OdDgModelerGeometryCreator"));
    OdRxClass* cls = dynamic_cast<OdRxClass*>(service.get());
    if (!cls)
      return;
    OdRxObjectPtr made;
    try
    {
      made = cls->create();
    }
    catch (const OdError&)
    {
      return;
    }
    m_creator = OdSmartPtr<OdDgModelerGeometryCreator>(dynamic_cast<OdDgModelerGeometryCreator*>(made.get()));
  }
  ~ModelerCreator()
  {
    m_creator.release();
    if (m_module.isNull())
      return;
    m_module.release();
    odrxDynamicLinker()->unloadModule(OdString("TG_ModelerGeometry"));
  }
  ModelerCreator(const ModelerCreator&) = delete;
  ModelerCreator& operator=(const ModelerCreator&) = delete;

  bool isNull() const { return m_creator.isNull(); }
  OdDgModelerGeometryCreator* operator->() const { return m_creator.get(); }

private:
  OdRxModulePtr m_module;
  OdSmartPtr<OdDgModelerGeometryCreator> m_creator;
};
} // namespace

OdRxObjectPtr odDgCreateModelerGeometry(const std::vector<OdUInt8>& bytes)
{
  if (bytes.empty())
    return OdRxObjectPtr();
  const ModelerCreator creator;
  if (creator.isNull())
    return OdRxObjectPtr();
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  stream->putBytes(bytes.data(), bytes.size());
  stream->seek(0, OdDb::kSeekFromStart);
  OdDgModelerGeometryPtrArray bodies;
  // Bytes alone do not say which modeler wrote the body: XT first, as the
  // import asks.
  if (creator->createModelerGeometries(bodies, stream.get(), nullptr, false) != eOk || bodies.isEmpty())
    return OdRxObjectPtr();
  return OdRxObjectPtr(bodies[0].get());
}

OdRxObjectPtr odDgGetModelerGeometry(const OdDgElement* element)
{
  if (!element)
    return OdRxObjectPtr();
  const OdDgBRepEntityPE::BRepEntityType type = g_extension.getBRepType(element);
  if (type == OdDgBRepEntityPE::eNotBRepEntity)
    return OdRxObjectPtr();
  std::vector<OdUInt8> bytes;
  const bool stored = odDgGetRecordBRepBytes(*element, bytes) && !bytes.empty();
  if (type != OdDgBRepEntityPE::eFeatureSolid)
  {
    bool readable = false;
    // The linkage objects are held while the first is in use.
    const std::vector<OdDgAttributeLinkagePtr> held = linkagesOf(*element, kBRepLinkage);
    OdDgBrepLinkage* b = firstBRepLinkage(held, readable);
    const OdUInt32 bodyType = b ? b->getBodyType() : 0x7FFFFFFFu;
    if (bodyType > 1 || !stored)
      return OdRxObjectPtr();
    return odDgCreateModelerGeometry(bytes);
  }
  if (!stored && featureBlock(*element, bytes, false) != eOk)
    return OdRxObjectPtr();
  return odDgCreateModelerGeometry(bytes);
}

bool odDgIsGeneratingBRepWires(const OdDgElement* element)
{
  if (const OdDgCellHeader3d* cell = dynamic_cast<const OdDgCellHeader3d*>(element))
    return cell->isRegeneratingWires();
  std::lock_guard<std::mutex> lock(g_wiresMutex);
  return g_generatingWires.count(element) != 0;
}

namespace
{
// Where the body lies: the cell's origin and transformation, scaled by
// its body scale about (0, 0, 0).
OdGeMatrix3d brepPlacement(const OdDgElement& element)
{
  const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&element);
  if (!cell)
    return OdGeMatrix3d();
  const double s = g_extension.getBRepScale(&element, element.getScaleFactor());
  return OdGeMatrix3d::translation(cell->getOrigin().asVector()) * cell->getTransformation() *
         OdGeMatrix3d::scaling(s);
}
} // namespace

OdDgBRepDrawOutcome odDgDrawBRepCell(const OdDgElement* cell, OdGiWorldDraw* wd)
{
  if (!cell || !wd)
    return OdDgBRepDrawOutcome::kFallBack;
  // A host that asks for wire display has standard display draw the
  // children; other regenerations still draw the body.
  const OdDgDatabase* db = cell->database();
  const OdDgHostAppServices* host = db ? db->appServices() : nullptr;
  if (host && host->getSmartSolidWireDisplay() && wd->regenType() == kOdGiStandardDisplay)
    return OdDgBRepDrawOutcome::kFallBack;
  if (g_extension.getBRepType(cell) == OdDgBRepEntityPE::eNotBRepEntity)
    return OdDgBRepDrawOutcome::kFallBack;
  if (!isGraphicLeafBelow(*cell, 0) && !odDgIsGeneratingBRepWires(cell))
    return OdDgBRepDrawOutcome::kNothing;
  // A modeler whose bodies cannot draw would only have both streams read
  // for nothing: the wire children stand for the body at once.
  const ModelerCreator creator;
  if (creator.isNull() || !creator->drawsBodies())
    return OdDgBRepDrawOutcome::kFallBack;
  OdSmartPtr<OdMemoryStream> feature = OdMemoryStream::create(2048);
  OdSmartPtr<OdMemoryStream> own = OdMemoryStream::create(2048);
  if (g_extension.getBRepStreams(cell, feature.get(), own.get()) != eOk)
    return OdDgBRepDrawOutcome::kFallBack;
  bool readable = false;
  // The linkage objects are held while the first is in use.
  const std::vector<OdDgAttributeLinkagePtr> held = linkagesOf(*cell, kBRepLinkage);
  OdDgBrepLinkage* b = firstBRepLinkage(held, readable);
  if (!b || b->getBodyType() > 1)
    return OdDgBRepDrawOutcome::kFallBack;
  // The body kind says which reader to try first: a solid's is the text
  // or binary body format.
  const bool solid = b->getBodyType() == 1;
  const OdGeMatrix3d placement = brepPlacement(*cell);
  for (OdMemoryStream* stream : {feature.get(), own.get()})
  {
    if (stream->length() == 0)
      continue;
    stream->seek(0, OdDb::kSeekFromStart);
    if (!g_extension.checkFeatureSolidExtents(cell, placement, OdDgElementId(), stream, wd))
      continue;
    OdDgModelerGeometryPtrArray bodies;
    if (creator->createModelerGeometries(bodies, stream, const_cast<OdDgDatabase*>(db), solid) != eOk ||
        bodies.isEmpty())
      continue;
    // The bodies lie in the cell's placement; the transform comes off
    // however a body's drawing ends.
    struct Placed
    {
      OdGiWorldGeometry& geometry;
      Placed(OdGiWorldGeometry& g, const OdGeMatrix3d& m) : geometry(g) { geometry.pushModelTransform(m); }
      ~Placed() { geometry.popModelTransform(); }
    } placed(wd->geometry(), placement);
    for (const OdDgModelerGeometryPtr& body : bodies)
      if (!body.isNull())
        body->drawBody(wd);
    return OdDgBRepDrawOutcome::kBodyDrawn;
  }
  return OdDgBRepDrawOutcome::kFallBack;
}

OdResult odDgExplodeBRepCell(const OdDgElement* cell, OdDgObjectArray& pieces)
{
  if (!cell)
    return eNullObjectPointer;
  if (g_extension.getBRepType(cell) == OdDgBRepEntityPE::eNotBRepEntity)
    return eNotApplicable;
  OdStaticRxObject<OdGiDrawBrepDgnElementForExplodeGeometry> collector;
  return odDgExplodeWithCollector(collector, *cell, pieces);
}

// ---------------------------------------------------------------------------
// The B-rep data a cell keeps

OdDgCellHeaderElement::BRepState& OdDgCellHeaderElement::brepState() const
{
  // Hashing the children's bytes costs one read of them, far less than
  // opening their fields, joining and checking them again.
  std::vector<BRepState::Child> now;
  // A cell outside a database (one a geometry cache converts to) holds its
  // children itself.
  const bool resident = elementId().database() != nullptr;
  const std::vector<OdDgElementId>& ids = resident ? childIds() : pendingChildren();
  now.reserve(ids.size());
  for (const OdDgElementId& id : ids)
  {
    BRepState::Child c;
    c.id = id;
    OdDgElement* held = resident ? nullptr : heldPendingChild(id);
    c.erased = !held && (id.isNull() || id.isErased());
    if (!c.erased)
    {
      OdDgElementPtr child = held ? OdDgElementPtr(held) : id.openObject();
      if (!child.isNull())
      {
        const OdDgByteArray& bytes = child->recordBytes();
        c.size = bytes.size();
        c.hash = std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      }
    }
    now.push_back(c);
  }
  OdDgCellEmbeddedBRep found;
  const OdUInt32 detected = OdDgCellEmbeddedBRep::read(*this, found);
  if (!m_brep.keyed || m_brep.detected != detected || m_brep.record != recordBytes() ||
      !(m_brep.children == now))
  {
    m_brep.kind = static_cast<OdInt32>(detected);
    m_brep.detected = detected;
    m_brep.loaded = false;
    m_brep.data = std::make_shared<std::vector<OdUInt8>>();
    m_brep.record = recordBytes();
    m_brep.children = std::move(now);
    m_brep.keyed = true;
  }
  return m_brep;
}

OdResult OdDgCellHeaderElement::loadBRepData() const
{
  OdDgElementPoolLock lock(elementId(), database());
  BRepState& st = brepState();
  if (st.loaded || st.kind == 0)
    return eOk;
  OdDgCellEmbeddedBRep found;
  if (const OdUInt32 k = OdDgCellEmbeddedBRep::read(*this, found))
    st.kind = static_cast<OdInt32>(k);
  // The components in the order of their form words, equal words in child
  // order; the objects are held while their bytes are copied.
  std::vector<OdSmartPtr<OdDgDgnStoreComponent>> parts;
  std::size_t total = 0;
  const bool resident = elementId().database() != nullptr;
  for (const OdDgElementId& id : resident ? childIds() : pendingChildren())
  {
    OdDgElement* held = resident ? nullptr : heldPendingChild(id);
    if (!held && (id.isNull() || id.isErased()))
      continue;
    OdDgElementPtr child = held ? OdDgElementPtr(held) : id.openObject();
    if (child.isNull())
      continue;
    if (OdDgDgnStoreComponent* c = dynamic_cast<OdDgDgnStoreComponent*>(child.get()))
    {
      total += c->getDataSize();
      const OdUInt32 word = c->getFormWord();
      auto at = std::upper_bound(parts.begin(), parts.end(), word,
                                 [](OdUInt32 w, const OdSmartPtr<OdDgDgnStoreComponent>& p) {
                                   return w < p->getFormWord();
                                 });
      parts.insert(at, OdSmartPtr<OdDgDgnStoreComponent>(c));
      continue;
    }
    const OdDgTagDefinitionSet* set = dynamic_cast<const OdDgTagDefinitionSet*>(child.get());
    if (!set)
      continue;
    std::vector<OdUInt8> stored;
    if (storeRecordData(*set, stored))
    {
      st.data = std::make_shared<std::vector<OdUInt8>>(std::move(stored));
      st.loaded = true;
      return eOk;
    }
    // A set of plain definitions holds no body.
    if (set->isStandardSet() && set->getCount() > 0)
      throw OdError_NotThatKindOfClass(set->isA(), OdDgDgnStoreHeader::desc());
  }
  // The chunks join only when they fit together (numbered without a gap,
  // the length and checksum the first one states): a missing or damaged
  // chunk gives no body rather than bytes no modeler could read.
  auto data = std::make_shared<std::vector<OdUInt8>>();
  data->reserve(total);
  std::vector<const OdDgDgnStoreComponent*> ordered;
  for (const OdSmartPtr<OdDgDgnStoreComponent>& c : parts)
    ordered.push_back(c.get());
  if (!ordered.empty() && odDgAssembleDgnStoreStream(ordered, *data) != eOk)
    data->clear();
  st.data = data;
  st.loaded = true;
  return eOk;
}

OdInt32 OdDgCellHeaderElement::getBRepKind() const
{
  {
    OdDgElementPoolLock lock(elementId(), database());
    BRepState& st = brepState();
    if (!st.loaded && st.kind == 0)
      st.kind = kBRepKindAsked;
  }
  loadBRepData();
  return m_brep.kind;
}

void OdDgCellHeaderElement::setBRepKind(OdInt32 kind)
{
  BRepState& st = brepState();
  st.kind = kind;
  st.loaded = false;
}

OdResult OdDgCellHeaderElement::getBRepData(std::shared_ptr<const std::vector<OdUInt8>>& bytes) const
{
  getBRepKind();
  bytes = m_brep.data;
  return eOk;
}

OdUInt32 OdDgCellHeaderElement::getBRepDataSize() const
{
  loadBRepData();
  return static_cast<OdUInt32>(m_brep.data->size());
}

OdUInt8* OdDgCellHeaderElement::getBRepDataPointer()
{
  loadBRepData();
  if (m_brep.data.use_count() > 1)
    m_brep.data = std::make_shared<std::vector<OdUInt8>>(*m_brep.data);
  return m_brep.data->empty() ? nullptr : m_brep.data->data();
}

OdResult OdDgCellHeaderElement::setBRepData(const OdUInt8* bytes, OdUInt32 length)
{
  loadBRepData();
  if (!bytes && length != 0)
    return eInvalidInput;
  m_brep.data = std::make_shared<std::vector<OdUInt8>>(bytes, bytes + length);
  m_brep.loaded = true;
  return eOk;
}
