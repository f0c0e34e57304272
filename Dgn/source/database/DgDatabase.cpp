#include "DgDatabase.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "DgRxEvent.h"
#include "Dgn8FileController.h"
#include "OdAnsiString.h"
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
  std::lock_guard<std::mutex> lock(m_stubMutex);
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

void OdDgDatabase::clearContents()
{
  m_controller = nullptr;
  m_header.clear();
  m_settings1.clear();
  m_settings2.clear();
  m_summary.clear();
  m_docSummary.clear();
  m_summaryInfo = OdDgSummaryInformation();
  m_docSummaryInfo = OdDgDocumentSummaryInformation();
  m_modelIndex.clear();
  m_stamp.clear();
  m_models.clear();
  m_nonModel.clear();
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
  scope.done = true;
  if (OdDgRxEventPtr events = odDgRxEvent())
    events->fire([&](OdDgRxEventReactor* r) { r->loadCompleted(this); });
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
