#include "DgDatabase.h"

#include <algorithm>
#include <type_traits>
#include <cstdio>
#include <fstream>

#include "DgRxEvent.h"
#include "Dgn8FileController.h"
#include "OdAnsiString.h"
#include "OdByteReader.h"
#include "OdError.h"

OdDgDatabase::OdDgDatabase(OdDgHostAppServices* services)
  : m_services(services)
{
  m_mtMode = (services && services->multiThreadedLoad()) ? 1 : 0;
}

void OdDgDatabase::setMultithreadingMode(int mode)
{
  if (mode < 0 || mode > 2)
    throw OdError(eInvalidInput);
  m_mtMode = mode;
}

OdDgDatabase::~OdDgDatabase()
{
  notifyReactors([&](OdDgDatabaseReactor* r) { r->goodbye(this); });
  // The controller keeps chunks that resolvers in the stubs point into.
  m_controller = nullptr;
  m_models.clear();
  for (auto& stub : m_stubs)
    stub->object = nullptr;
}

void OdDgDatabase::warning(const OdString& message) const
{
  if (m_services)
    m_services->warning(message);
}

OdDgModel* OdDgDatabase::findModel(OdUInt32 number) const
{
  for (const OdDgModelPtr& m : m_models)
    if (m->getEntryId() == number)
      return m.get();
  return nullptr;
}

namespace
{
// Where the header data sits in the inflated header stream.
constexpr std::size_t kDefaultModelAt = 312;
constexpr std::size_t kHandleSeedAt = 316;

template <class T>
bool readAt(const OdDgByteArray& bytes, std::size_t at, T& value)
{
  if (at > bytes.size() || bytes.size() - at < sizeof(T))
    return false;
  OdByteReader reader(bytes.data() + at, sizeof(T));
  if (sizeof(T) == 8 && std::is_floating_point<T>::value)
    value = static_cast<T>(reader.readDouble());
  else if (sizeof(T) == 8)
    value = static_cast<T>(reader.readU64());
  else
    value = static_cast<T>(reader.readU32());
  return true;
}
} // namespace

OdUInt32 OdDgDatabase::getDefaultModelEntryId() const
{
  OdUInt32 v = 0;
  readAt(m_header, kDefaultModelAt, v);
  return v;
}

OdUInt64 OdDgDatabase::getHandleSeed() const
{
  OdUInt64 v = 0;
  readAt(m_header, kHandleSeedAt, v);
  return v;
}

OdDgElementId OdDgDatabase::getDefaultModelId() const
{
  if (OdDgModel* m = findModel(getDefaultModelEntryId()))
    return m->elementId();
  for (const OdDgModelPtr& m : m_models)
    if (!m->elementId().isErased())
      return m->elementId();
  return OdDgElementId();
}

OdDgHeaderSettings OdDgDatabase::headerSettings() const
{
  OdDgElementPtr dfh = getDesignFileHeaderId().openObject();
  return OdDgHeaderSettings(dfh.get());
}

OdUInt32 OdDgDatabase::getActiveModelEntryId() const
{
  return static_cast<OdUInt32>(headerSettings().getActiveModelEntryId());
}
OdUInt64 OdDgDatabase::getActiveViewGroupHandle() const { return headerSettings().getActiveViewGroupHandle(); }
OdUInt32 OdDgDatabase::getActiveLevelEntryId() const
{
  return static_cast<OdUInt32>(headerSettings().getActiveLevelEntryId());
}
OdUInt32 OdDgDatabase::getActiveColor() const { return static_cast<OdUInt32>(headerSettings().getActiveColor()); }
double OdDgDatabase::getLineStyleScale() const { return headerSettings().getLineStyleScale(); }

bool OdDgDatabase::setLineStyleScale(double scale)
{
  if (!headerSettings().setLineStyleScale(scale))
    return false;
  notifyReactors([&](OdDgDatabaseReactor* r) { r->lineStyleScaleChanged(this); });
  return true;
}

void OdDgDatabase::addReactor(OdDgDatabaseReactor* reactor)
{
  m_reactors.push_back(reactor);
}

void OdDgDatabase::removeReactor(OdDgDatabaseReactor* reactor)
{
  const auto it = std::find(m_reactors.begin(), m_reactors.end(), reactor);
  if (it != m_reactors.end())
    m_reactors.erase(it);
}

OdDgElementId OdDgDatabase::getActiveModelId() const
{
  OdDgModel* m = findModel(getActiveModelEntryId());
  return m ? m->elementId() : OdDgElementId();
}

OdDgElementId OdDgDatabase::findNonModelElement(const OdRxClass* cls) const
{
  if (!cls)
    return OdDgElementId();
  for (const OdDgElementId& id : m_nonModel)
  {
    OdDgElementPtr e = id.openObject();
    if (e.get() && e->isKindOf(cls))
      return id;
  }
  return OdDgElementId();
}

const std::vector<OdDgElementId>& OdDgDatabase::collection(OdDgNonModelCollection kind) const
{
  static const std::vector<OdDgElementId> none;
  return kind >= 0 && kind < kDgNonModelCollectionCount ? m_collections[kind] : none;
}

void OdDgDatabase::fileNonModelElements()
{
  for (auto& c : m_collections)
    c.clear();
  for (const OdDgElementId& id : m_nonModel)
  {
    if (id.isErased())
      continue;
    OdDgNonModelCollection kind = kDgOtherNonModelElements;
    if (!id.isLoaded())
    {
      // Filed by the type its resolver knows, without loading it.
      if (auto* r = dynamic_cast<OdDgElementResolver*>(id.stub()->object.get()))
      {
        if (r->elementType == 34)
          kind = kDgSharedCellDefinitions;
        else if (r->elementType == 98)
          kind = kDgNamedViews;
        else if (r->elementType == 66 || r->elementType == 107)
          kind = kDgOtherNonModelElements;
        else
          r = nullptr;
        if (r)
        {
          m_collections[kind].push_back(id);
          continue;
        }
      }
    }
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    const OdInt32 type = e->getElementType();
    const OdUInt32 subtype = e->getElementSubType();
    if (type == 9 || (type == 5 && subtype == 1))
      continue;                                      // reached by their getters
    if (type == 96)
    {
      if (subtype == 9)
        kind = kDgDictionaries;
      else if (subtype == 1 || subtype == 2 || subtype == 3 || subtype == 4 || subtype == 5 || subtype == 6 ||
               subtype == 7 || subtype == 8 || subtype == 10 || subtype == 18 || subtype == 19)
        continue;                                    // tables are reached by their getters
    }
    else if (type == 97)
      kind = kDgViewGroups;
    else if (type == 98)
      kind = kDgNamedViews;
    else if (type == 34)
      kind = kDgSharedCellDefinitions;
    else if (type == 39 && (subtype == 0 || (subtype >= 235 && subtype <= 238)))
      kind = kDgTagDefinitionSets;
    else if (e->isKindOf(OdDgElementTemplate::desc()))
      kind = kDgElementTemplates;
    else if (e->isKindOf(OdDgLinkSet::desc()))
      kind = kDgLinkSets;
    else if (e->isKindOf(OdDgPrintStyleTableRecord::desc()))
      kind = kDgPrintStyles;
    else if (e->isKindOf(OdDgColorBook::desc()))
      kind = kDgColorBooks;
    else if (e->isKindOf(OdDgPrototypeElement::desc()))
      kind = kDgPrototypeElements;
    m_collections[kind].push_back(id);
  }
}

OdDgElementId OdDgDatabase::getElementId(OdUInt64 handle) const
{
  std::lock_guard<std::mutex> lock(m_stubMutex);
  auto it = m_byHandle.find(handle);
  return it == m_byHandle.end() ? OdDgElementId() : OdDgElementId(it->second);
}

OdUInt64 OdDgDatabase::numStubs() const
{
  std::lock_guard<std::mutex> lock(m_stubMutex);
  return m_stubs.size();
}

OdDgElementStub* OdDgDatabase::createStub(OdUInt64 handle, OdRxObject* object, bool inTree)
{
  std::lock_guard<std::mutex> lock(m_stubMutex);
  m_stubs.emplace_back(new OdDgElementStub());
  OdDgElementStub* stub = m_stubs.back().get();
  stub->database = this;
  stub->object = object;
  if (!inTree)
  {
    m_pending.push_back(stub);
    return stub;
  }
  // A handle already taken (or none) is replaced by the next free one.
  if (handle == 0 || m_byHandle.count(handle))
  {
    while (m_byHandle.count(m_nextHandle))
      ++m_nextHandle;
    handle = m_nextHandle++;
  }
  else if (handle >= m_nextHandle && handle < ~0ull)
    m_nextHandle = handle + 1;
  stub->handle = handle;
  m_byHandle.emplace(handle, stub);
  return stub;
}

void OdDgDatabase::assignPendingHandles()
{
  // Handles the file handed out once are not handed out again.
  const OdUInt64 seed = getHandleSeed();
  std::lock_guard<std::mutex> lock(m_stubMutex);
  if (seed < ~0ull && seed + 1 > m_nextHandle)
    m_nextHandle = seed + 1;
  for (OdDgElementStub* stub : m_pending)
  {
    while (m_byHandle.count(m_nextHandle))
      ++m_nextHandle;
    stub->handle = m_nextHandle++;
    m_byHandle.emplace(stub->handle, stub);
  }
  m_pending.clear();
}

OdDgElementId OdDgDatabase::addElement(OdDgElement* element, OdUInt64 handle)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  OdDgElementStub* stub = createStub(handle, element, true);
  stub->setFlag(OdDgStubFlags::kLoaded);
  element->setElementId(OdDgElementId(stub));
  return element->elementId();
}

void OdDgDatabase::forEachStub(const std::function<void(OdDgElementStub&)>& visit) const
{
  std::vector<OdDgElementStub*> stubs;
  {
    std::lock_guard<std::mutex> lock(m_stubMutex);
    for (const auto& kv : m_byHandle)
      stubs.push_back(kv.second);
  }
  std::sort(stubs.begin(), stubs.end(),
            [](const OdDgElementStub* a, const OdDgElementStub* b) { return a->handle < b->handle; });
  for (OdDgElementStub* s : stubs)
    visit(*s);
}

void OdDgDatabase::setFileController(OdDgn8FileController* controller)
{
  m_controller = controller;
}

void OdDgDatabase::removeNonModelId(const OdDgElementId& id)
{
  m_nonModel.erase(std::remove(m_nonModel.begin(), m_nonModel.end(), id), m_nonModel.end());
}

bool OdDgDatabase::setParentDatabase(OdDgDatabase* parent, bool force)
{
  if (force)
  {
    m_parent = parent;
    return true;
  }
  if (m_parent)
    return false;
  if (!parent)
    return true;
  // The chain of parents above `parent` must not reach this database. A
  // chain is finite as long as every link was made here; the bound guards
  // against one that was forced into a loop.
  std::size_t steps = 0;
  for (const OdDgDatabase* p = parent; p; p = p->m_parent)
    if (p == this || ++steps > 100000)
      return false;
  m_parent = parent;
  return true;
}

bool OdDgDatabase::getThumbnail(OdDgByteArray& bitmap) const
{
  bitmap = m_summaryInfo.getThumbnailBitmap();
  return !bitmap.empty();
}

bool OdDgDatabase::setThumbnail(const OdDgByteArray& bitmap)
{
  m_summaryInfo.setThumbnailBitmap(bitmap);
  return true;
}

bool OdDgDatabase::readThumbnailFromFile(const OdString& fileName, OdDgByteArray& bitmap)
{
  return odDgReadThumbnailFromFile(fileName, bitmap);
}

bool OdDgDatabase::writeThumbnailToFile(const OdString& fileName, const OdDgByteArray& bitmap)
{
  return odDgWriteThumbnailToFile(fileName, bitmap);
}

void OdDgDatabase::clearContents()
{
  m_controller = nullptr;
  m_header.clear();
  m_settings1.clear();
  m_settings2.clear();
  m_summaryInfo = OdDgSummaryInformation();
  m_docSummaryInfo = OdDgDocumentSummaryInformation();
  m_modelIndex.clear();
  m_stamp.clear();
  m_models.clear();
  m_nonModel.clear();
  for (auto& c : m_collections)
    c.clear();
  std::lock_guard<std::mutex> lock(m_stubMutex);
  for (auto& stub : m_stubs)
    stub->object = nullptr;
  m_stubs.clear();
  m_byHandle.clear();
  m_pending.clear();
  m_nextHandle = 1;
}

namespace
{
// The road of files that are no compound file: DGN V7 (ISFF) files start
// with a type-9 header element (bytes 08 09 or C8 09 with the 0x800 words
// marker in byte 2 and 3).
bool looksLikeV7(const OdString& fileName)
{
  std::FILE* f = std::fopen(OdAnsiString(fileName).c_str(), "rb");
  if (!f)
    return false;
  unsigned char b[4] = {0, 0, 0, 0};
  const std::size_t n = std::fread(b, 1, 4, f);
  std::fclose(f);
  return n == 4 && (b[0] == 0x08 || b[0] == 0xC8) && b[1] == 0x09 && b[2] == 0xFE && b[3] == 0x02;
}

} // namespace

// Sets the loading state of a read and takes it back on every way out: a
// failed read leaves no loading flag set and no controller attached.
struct OdDgLoadScope
{
  OdDgDatabase* db;
  bool done = false;
  OdDgLoadScope(OdDgDatabase* database, bool partial)
    : db(database)
  {
    db->m_loading = true;
    db->m_partialLoading = partial;
  }
  ~OdDgLoadScope()
  {
    db->m_loading = false;
    db->m_partialLoading = false;
    if (!done)
      db->setFileController(nullptr);
  }
};

void OdDgDatabase::readFile(const OdString& fileName, bool partial)
{
  clearContents();
  m_fileName = fileName;
  OdDgLoadScope scope(this, partial);
  const bool defer = partial || multiThreadedLoad();
  OdDgFilePtr file = OdDgFile::open(fileName, false, defer, partial);
  if (file.isNull())
  {
    if (looksLikeV7(fileName))
      throw OdError(eNotImplementedYet, OdString("DGN V7 is not supported yet"));
    throw OdError(eUnknownFileType, OdString("The file is not a DGN file: ") + fileName);
  }
  OdDgn8FileControllerPtr controller = OdDgn8FileController::create(this);
  controller->loadFile(file.get(), partial);
  assignPendingHandles();
  fileNonModelElements();
  scope.done = true;
  if (OdDgRxEventPtr events = odDgRxEvent())
  {
    events->fire([&](OdDgRxEventReactor* r) { r->fileRead(this, fileName); });
    events->fire([&](OdDgRxEventReactor* r) { r->loadCompleted(this); });
  }
}

void OdDgDatabase::readFile(OdStreamBuf* stream)
{
  if (!stream)
    throw OdError(eNullObjectPointer);
  clearContents();
  m_fileName = OdString();
  OdDgLoadScope scope(this, false);
  const OdUInt64 length = stream->length();
  if (length > 0x7FFFFFFFull)
    throw OdError(eOutOfRange, OdString("The DGN stream is too large"));
  OdDgByteArray bytes(static_cast<std::size_t>(length));
  stream->rewind();
  if (length)
    stream->getBytes(bytes.data(), length);
  OdDgFilePtr file = OdDgFile::openBytes(bytes, multiThreadedLoad(), false);
  if (file.isNull())
  {
    const bool v7 = bytes.size() >= 4 && (bytes[0] == 0x08 || bytes[0] == 0xC8) && bytes[1] == 0x09 &&
                    bytes[2] == 0xFE && bytes[3] == 0x02;
    if (v7)
      throw OdError(eNotImplementedYet, OdString("DGN V7 is not supported yet"));
    throw OdError(eUnknownFileType, OdString("The stream is not a DGN file"));
  }
  OdDgn8FileControllerPtr controller = OdDgn8FileController::create(this);
  controller->loadFile(file.get(), false);
  assignPendingHandles();
  fileNonModelElements();
  scope.done = true;
  if (OdDgRxEventPtr events = odDgRxEvent())
    events->fire([&](OdDgRxEventReactor* r) { r->loadCompleted(this); });
}

void OdDgDatabase::writeFile(OdStreamBuf* stream)
{
  if (!stream)
    throw OdError(eNullObjectPointer);
  const OdString name = stream->fileName();
  OdDgRxEventPtr events = odDgRxEvent();
  if (events)
    events->fire([&](OdDgRxEventReactor* r) { r->saveStarting(this, name); });
  try
  {
    OdDgFilePtr file = OdDgn8FileController::saveFile(this, name);
    file->saveTo(stream);
  }
  catch (...)
  {
    if (events)
      events->fire([&](OdDgRxEventReactor* r) { r->saveAborted(this); });
    throw;
  }
  if (events)
    events->fire([&](OdDgRxEventReactor* r) { r->saveCompleted(this, name); });
}

void OdDgDatabase::writeFile(const OdString& fileName)
{
  OdDgRxEventPtr events = odDgRxEvent();
  if (events)
    events->fire([&](OdDgRxEventReactor* r) { r->saveStarting(this, fileName); });
  try
  {
    OdDgFilePtr file = OdDgn8FileController::saveFile(this, fileName);
    file->saveAs(fileName);
  }
  catch (...)
  {
    if (events)
      events->fire([&](OdDgRxEventReactor* r) { r->saveAborted(this); });
    throw;
  }
  m_fileName = fileName;
  if (events)
    events->fire([&](OdDgRxEventReactor* r) { r->saveCompleted(this, fileName); });
}
