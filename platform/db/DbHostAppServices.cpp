// Host services: reading and recovering drawings from files, creating
// databases, finding the files a drawing names, progress.

#include "OdDbHostAppServices.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DbDxfReader.h"
#include "DbDxfText.h"
#include "OdDbDictionary.h"
#include "OdDbFontServices.h"
#include "OdDbPlotSettingsValidator.h"
#include "OdError.h"
#include "OdFileStream.h"

namespace
{
// Both hooks are process-wide, shared by all host services objects. A null reader means DWG files
// cannot be read, and readFile and recoverFile test for that before calling it.
OdDbHostAppServices::DwgReaderFn g_dwgReader = nullptr;
OdDbHostAppServices::DwgWriterFn g_dwgWriter = nullptr;

// Files larger than this are not drawings this system reads into memory.
const std::size_t kMaxFileBytes = std::size_t(4) << 30;

// A file's bytes, mapped read-only: the reader parses straight from the
// page cache, without a copy, and the file itself can never be changed
// through the mapping.
class MappedFile
{
public:
  // Either completes or throws OdError, so a finished object holds a whole mapping or, for an
  // empty file, a null pointer with size 0.
  explicit MappedFile(const OdString& path);
  ~MappedFile()
  {
    if (m_data && m_size)
      ::munmap(m_data, m_size);
  }
  // A copy would hold the same address, and the second destructor would unmap it again.
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  const char* data() const { return static_cast<const char*>(m_data); }
  std::size_t size() const { return m_size; }
  bool startsWith(const char* text) const
  {
    const std::size_t n = std::strlen(text);
    // The size test must come first: it keeps memcmp from running past a short file or touching
    // the null pointer of an empty one.
    return m_size >= n && std::memcmp(m_data, text, n) == 0;
  }

private:
  void* m_data = nullptr;
  std::size_t m_size = 0;
};

MappedFile::MappedFile(const OdString& path)
{
  const std::string narrow = odDbDxfUtf8(path);
  struct stat st;
  if (::stat(narrow.c_str(), &st) != 0)
    throw OdError(eFileNotFound, OdString(("Cannot find the file " + narrow).c_str()));
  if (S_ISDIR(st.st_mode))
    throw OdError(eFileAccessErr, OdString((narrow + " is a folder").c_str()));
  // The limit is inclusive: a file of exactly 4 GiB passes, one byte more is refused.
  if (std::size_t(st.st_size) > kMaxFileBytes)
    throw OdError(eFileAccessErr, OdString((narrow + " is too large").c_str()));
  const int fd = ::open(narrow.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw OdError(eFileAccessErr, OdString(("Cannot open the file " + narrow).c_str()));
  m_size = std::size_t(st.st_size);
  // mmap rejects a length of zero, so an empty file skips this block and keeps its null pointer.
  if (m_size > 0)
  {
    // A small file is read whole at once: mapping it in one call costs less
    // than taking a page fault for each of its pages. Large ones are paged
    // in as the reader goes, so that it can give back what it has passed.
    const std::size_t kPopulateBytes = std::size_t(16) << 20;
    // Up to and including 16 MiB the pages are filled in during this call. The mapping stays valid
    // after the descriptor is closed, so no descriptor has to be kept in the object.
    m_data = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | (m_size <= kPopulateBytes ? MAP_POPULATE : 0), fd, 0);
    if (m_data == MAP_FAILED)
    {
      // MAP_FAILED is not a null pointer. The destructor does not run when a constructor throws,
      // so the descriptor has to be closed by hand here.
      m_data = nullptr;
      ::close(fd);
      throw OdError(eFileAccessErr, OdString(("Cannot read the file " + narrow).c_str()));
    }
    ::madvise(m_data, m_size, MADV_SEQUENTIAL);
  }
  ::close(fd);
}

// Decides by content, not by file extension: "AC1015" passes, since a digit follows "AC". The
// callers treat whatever fails this test as DXF. The length check guards the direct access to the
// third byte.
bool isDwg(const MappedFile& bytes)
{
  return bytes.size() >= 6 && bytes.startsWith("AC") && bytes.data()[2] >= '0' && bytes.data()[2] <= '9';
}

bool exists(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Keeps the trailing slash so that a name can be appended directly: "/p/a.dwg" gives "/p/", while
// a bare "a.dwg" gives an empty string.
std::string folderOf(const std::string& path)
{
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Accepts both kinds of separator: "fonts\txt.shx" gives "txt.shx".
std::string fileNameOf(const std::string& path)
{
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

OdDbHostAppProgressMeter::~OdDbHostAppProgressMeter() = default;
// The base meter accepts its calls and shows nothing, so code that reports progress needs no
// special case for a host without a display.
void OdDbHostAppProgressMeter::start(const OdString&) {}
void OdDbHostAppProgressMeter::stop() {}
void OdDbHostAppProgressMeter::meterProgress() {}
void OdDbHostAppProgressMeter::setLimit(int) {}

// The DWG reader lives in this library but nothing else refers to it, so a
// static initialiser there would be dropped by the linker: host services
// switch it on themselves, once, unless a reader was installed already.
void odDbInstallDwgReader();

// The first construction in the process installs the built-in DWG reader, even if several threads
// get here together. A reader set earlier through setDwgReader is kept. The font services call is
// outside the once flag and runs for each object.
OdDbHostAppServices::OdDbHostAppServices()
{
  static std::once_flag installed;
  std::call_once(installed, [] {
    if (!g_dwgReader)
      odDbInstallDwgReader();
  });
  odDbRegisterFontServices();
}
OdDbHostAppServices::~OdDbHostAppServices() = default;

void OdDbHostAppServices::warning(const OdString&) {}

OdString OdDbHostAppServices::getErrorDescription(OdResult code)
{
  return OdString(odResultDescription(code));
}

void OdDbHostAppServices::setDwgReader(DwgReaderFn reader) { g_dwgReader = reader; }
void OdDbHostAppServices::setDwgWriter(DwgWriterFn writer) { g_dwgWriter = writer; }
OdDbHostAppServices::DwgReaderFn OdDbHostAppServices::dwgReader() { return g_dwgReader; }
OdDbHostAppServices::DwgWriterFn OdDbHostAppServices::dwgWriter() { return g_dwgWriter; }

// The mapping serves to tell the format and to feed the DXF reader; the DWG reader is given the
// path instead. The null audit argument is what separates this from recoverFile. The unnamed
// parameters have no effect.
OdDbDatabasePtr OdDbHostAppServices::readFile(const OdString& path, bool, bool, OdUInt32, const OdString&)
{
  const MappedFile bytes(path);
  OdDbDatabasePtr pDb;
  if (isDwg(bytes))
  {
    if (!g_dwgReader)
      throw OdError(eNotImplementedYet, OdString("DWG reading is not available"));
    pDb = g_dwgReader(this, path, nullptr);
  }
  else
    pDb = odDbReadDxfMapping(bytes.data(), bytes.size(), nullptr, this);
  pDb->m_fileName = path;
  pDb->setAppServices(this);
  return pDb;
}

OdDbDatabasePtr OdDbHostAppServices::recoverFile(const OdString& path, OdDbAuditInfo* pAudit, const OdString&)
{
  const MappedFile bytes(path);
  // Stands in when the caller wants no audit report, so the readers get a non-null audit object in
  // either case.
  OdDbAuditInfo silent;
  OdDbAuditInfo* pInfo = pAudit ? pAudit : &silent;
  OdDbDatabasePtr pDb;
  if (isDwg(bytes))
  {
    if (!g_dwgReader)
      throw OdError(eNotImplementedYet, OdString("DWG reading is not available"));
    pDb = g_dwgReader(this, path, pInfo);
  }
  else
    pDb = odDbReadDxfMapping(bytes.data(), bytes.size(), pInfo, this);
  pDb->m_fileName = path;
  pDb->setAppServices(this);
  return pDb;
}

// The measurement applies only with default contents; an empty database ignores it.
OdDbDatabasePtr OdDbHostAppServices::createDatabase(bool defaultContents, OdDb::MeasurementValue measurement)
{
  OdDbDatabasePtr pDb = defaultContents ? OdDbDatabase::createObject() : OdDbDatabase::createEmpty();
  if (defaultContents)
    pDb->setMEASUREMENT(measurement);
  pDb->setAppServices(this);
  return pDb;
}

// Returns the first existing file, or an empty string. For "fonts\txt" as a font file and a
// drawing in "/p/", the order is "fonts/txt", "fonts/txt.shx", "/p/fonts/txt", "/p/txt",
// "/p/fonts/txt.shx", "/p/txt.shx".
OdString OdDbHostAppServices::findFile(const OdString& fileName, OdDbDatabase* pDb,
                                       OdDbBaseHostAppServices::FindFileHint hint)
{
  if (fileName.isEmpty())
    return OdString();
  std::string name = odDbDxfUtf8(fileName);
  for (char& c : name)
    if (c == '\\')
      c = '/';
  std::vector<std::string> candidates{name};
  const std::string base = fileNameOf(name);
  // Only the last path component is searched for a dot, so "v1.2/txt" still counts as having no
  // extension.
  const bool hasExtension = base.find('.') != std::string::npos;
  if (!hasExtension)
  {
    if (hint == OdDbBaseHostAppServices::kFontFile || hint == OdDbBaseHostAppServices::kCompiledShapeFile)
      candidates.push_back(name + ".shx");
    else if (hint == OdDbBaseHostAppServices::kTrueTypeFontFile)
      candidates.push_back(name + ".ttf");
    else if (hint == OdDbBaseHostAppServices::kXRefDrawing)
      candidates.push_back(name + ".dwg");
    else if (hint == OdDbBaseHostAppServices::kPatternFile)
      candidates.push_back(name + ".pat");
  }
  const std::string folder = pDb ? folderOf(odDbDxfUtf8(pDb->getFilename())) : std::string();
  std::vector<std::string> tries = candidates;
  if (!folder.empty())
    for (const std::string& c : candidates)
    {
      tries.push_back(folder + c);
      // Dropping the name's own folders finds a file that lies beside the drawing although the
      // stored path no longer exists.
      tries.push_back(folder + fileNameOf(c));
    }
  for (const std::string& t : tries)
    if (exists(t))
      return OdString(t, CP_UTF_8);
  return OdString();
}

// Each call allocates a new meter that the caller must hand back through releaseProgressMeter,
// which deletes it.
OdDbHostAppProgressMeter* OdDbHostAppServices::newProgressMeter()
{
  return new OdDbHostAppProgressMeter();
}

void OdDbHostAppServices::releaseProgressMeter(OdDbHostAppProgressMeter* pMeter)
{
  delete pMeter;
}

void OdDbDatabase::writeFile(const OdString& path, OdDb::SaveType type, OdDb::DwgVersion version, bool saveThumbnail,
                             int dxfPrecision)
{
  // The drawing goes to a file beside the target first, which then takes
  // its place: a write that fails half-way leaves what was there untouched.
  const std::string target = path.toUtf8();
  // Being in the target's own folder keeps both names on one file system, which rename needs.
  const std::string part = target + ".vt-part";
  try
  {
    OdSmartPtr<OdFileStream> pFile = OdFileStream::create(OdString(part, CP_UTF_8), OdFileMode::kFileWrite,
                                                          OdFileMode::kShareDenyNo, OdFileMode::kCreateAlways);
    writeFile(pFile.get(), type, version, saveThumbnail, dxfPrecision);
    // Closing inside the try block means that an error thrown here also removes the partial file,
    // and the rename sees a finished one.
    pFile->close();
  }
  catch (...)
  {
    std::remove(part.c_str());
    throw;
  }
  if (std::rename(part.c_str(), target.c_str()) != 0)
  {
    std::remove(part.c_str());
    throw OdError(eFileAccessErr, OdString("cannot replace " + target));
  }
}

// ---------------------------------------------------------------------------
// Layout manager

OdDbLayoutManager::~OdDbLayoutManager() = default;

// Points to a member of this object: callers must not delete it or use it after the host services
// are gone.
OdDbLayoutManager* OdDbHostAppServices::layoutManager()
{
  return &m_layoutManager;
}

OdDbPlotSettingsValidator* OdDbHostAppServices::plotSettingsValidator()
{
  return odDbCurrentPlotSettingsValidator();
}

OdDbObjectId OdDbLayoutManager::createLayout(OdDbDatabase* pDb, const OdString& name, OdDbObjectId* pBlockId)
{
  if (!pDb)
    throw OdError(eNoDatabase);
  return pDb->createLayout(name, pBlockId);
}

// Lookups answer a null database with an empty result, whereas the calls that change layouts throw
// eNoDatabase.
OdDbObjectId OdDbLayoutManager::findLayoutNamed(OdDbDatabase* pDb, const OdString& name) const
{
  return pDb ? pDb->findLayoutNamed(name) : OdDbObjectId();
}

void OdDbLayoutManager::setCurrentLayout(OdDbDatabase* pDb, const OdString& name)
{
  if (!pDb)
    throw OdError(eNoDatabase);
  pDb->setCurrentLayout(name);
}

OdString OdDbLayoutManager::getActiveLayoutName(OdDbDatabase* pDb) const
{
  if (!pDb)
    return OdString();
  OdDbLayoutPtr pLayout = OdDbLayout::cast(pDb->currentLayoutId().openObject().get());
  return pLayout.isNull() ? OdString() : pLayout->getLayoutName();
}

void OdDbLayoutManager::renameLayout(OdDbDatabase* pDb, const OdString& oldName, const OdString& newName)
{
  if (!pDb)
    throw OdError(eNoDatabase);
  const OdDbObjectId id = pDb->findLayoutNamed(oldName);
  if (id.isNull())
    throw OdError(eKeyNotFound);
  if (newName.isEmpty())
    throw OdError(eInvalidInput);
  // Finding the same layout under the new name is no conflict, so renaming a layout to its present
  // name passes.
  if (!pDb->findLayoutNamed(newName).isNull() && pDb->findLayoutNamed(newName) != id)
    throw OdError(eDuplicateKey);
  OdDbLayoutPtr pLayout = id.safeOpenObject(OdDb::kForWrite);
  OdDbDictionaryPtr pLayouts = pDb->getLayoutDictionaryId().safeOpenObject(OdDb::kForWrite);
  // The dictionary key and the layout's own name must change together, or lookups by key and
  // getLayoutName would disagree. All checks come before this, so a refused rename alters nothing.
  pLayouts->setName(pLayouts->nameAt(id), newName);
  pLayout->setLayoutName(newName);
}

void OdDbLayoutManager::deleteLayout(OdDbDatabase* pDb, const OdString& name)
{
  if (!pDb)
    throw OdError(eNoDatabase);
  const OdDbObjectId id = pDb->findLayoutNamed(name);
  if (id.isNull())
    throw OdError(eKeyNotFound);
  OdDbLayoutPtr pLayout = id.safeOpenObject(OdDb::kForWrite);
  // Read before anything is erased, because the block is still needed in the last step.
  const OdDbObjectId blockId = pLayout->getBlockTableRecordId();
  // Model space can't be deleted, and neither can a layout when only two entries remain. With
  // three entries, deleting a paper space layout goes ahead.
  if (blockId == pDb->getModelSpaceId() || countLayouts(pDb) <= 2)
    throw OdError(eNotApplicable);
  if (blockId == pDb->getPaperSpaceId())
  {
    // Another paper space layout becomes the active one first.
    OdDbDictionaryPtr pLayouts = pDb->getLayoutDictionaryId().safeOpenObject();
    for (OdDbDictionaryIteratorPtr it = pLayouts->newIterator(); !it->done(); it->next())
      if (it->objectId() != id)
      {
        OdDbLayoutPtr pOther = OdDbLayout::cast(it->getObject().get());
        if (!pOther.isNull() && pOther->getBlockTableRecordId() != pDb->getModelSpaceId())
        {
          // Has to happen while the old layout is still intact. The first other paper space layout
          // in dictionary order is taken, and the loop ends at once.
          pDb->setCurrentLayout(pOther->getLayoutName());
          break;
        }
      }
  }
  OdDbDictionaryPtr pLayouts = pDb->getLayoutDictionaryId().safeOpenObject(OdDb::kForWrite);
  // Takes the key from the id, then removes the entry before erasing the layout, so the dictionary
  // never lists an erased object. The layout's block goes last.
  pLayouts->remove(pLayouts->nameAt(id));
  pLayout->erase();
  if (OdDbObjectPtr pBlock = blockId.openObject(OdDb::kForWrite))
    pBlock->erase();
}

// Counts the dictionary's entries without filtering out model space, which deleteLayout relies on
// for its limit of two.
int OdDbLayoutManager::countLayouts(OdDbDatabase* pDb) const
{
  if (!pDb)
    return 0;
  OdDbDictionaryPtr pLayouts = OdDbDictionary::cast(pDb->getLayoutDictionaryId().openObject().get());
  return pLayouts.isNull() ? 0 : int(pLayouts->numEntries());
}
