/*
 * Creates and reads databases bound to a host's services, finds the files a drawing names,
 * collects warnings and stores the host's settings. Every read goes through createDatabase, which
 * first brings the process-wide fonts, line styles and palette in line with these services and
 * tells the event reactors. File searches reduce a stored name to a contained one, join it to a
 * folder and test the result; an empty string means failure at each stage. Warnings are guarded by
 * a mutex, while the settings are plain members without a lock. Graphics and modeler support is
 * looked up at run time, so both can be absent.
 */
#include "database/DgHostAppServices.h"

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "database/DgDatabaseHooks.h"
#include "tables/DgColorTable.h"
#include "database/DgDatabase.h"
#include "elements/DgEditorServices.h"
#include "database/DgRxEvent.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxSystemServices.h"
#include "OdAnsiString.h"
#include "OdGsBitmapDevice.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"

// An interface: the host makes its services itself.
RX_NO_CONS_DEFINE_MEMBERS(OdDgHostAppServices, OdDbBaseHostAppServices)

OdDgDatabasePtr OdDgHostAppServices::createDatabase()
{
  return createDatabase(0);
}

OdRxClass* OdDgHostAppServices::databaseClass() const
{
  return OdDgDatabase::desc();
}

// The steps run in a fixed order: make, bind, initialise, load shared resources, then notify.
// Reactors therefore get a bound database, but for readFile they hear of it before any file
// content is in it.
OdDgDatabasePtr OdDgHostAppServices::createDatabase(int contentsMode)
{
  OdDgDatabasePtr db;
  if (OdRxClass* cls = databaseClass())
  {
    OdRxObjectPtr made = cls->create();
    db = OdDgDatabase::cast(made.get());
    if (db.isNull())
      throw OdError_NotThatKindOfClass(made.isNull() ? cls : made->isA(), OdDgDatabase::desc());
    // An object made through its run-time class has not been given any services yet, whereas the
    // direct constructor below receives them as its argument.
    db->bindServices(this);
  }
  else
    db = OdDgDatabasePtr(new OdDgDatabase(this), kOdRxAttach);
  // Mode 1 calls initialize(true) and mode 2 calls initialize(false); zero and negative modes both
  // leave the database empty.
  if (contentsMode > 0)
    db->initialize(contentsMode == 1);
  // The process-wide resources follow the settings of the services the
  // newest database is made by.
  if (auto load = odDgDatabaseHooks().loadResources)
    load(*this);
  odDgLoadColorPalette(this);
  if (OdDgRxEventPtr events = odDgRxEvent())
    events->fire([&](OdDgRxEventReactor* r) { r->databaseCreated(db.get()); });
  return db;
}

OdDgDatabasePtr OdDgHostAppServices::readFile(const OdString& fileName, bool partial)
{
  OdDgDatabasePtr db = createDatabase(0);
  // Set before the read starts, since the mode is meant to govern that read.
  db->setMultithreadingMode(multiThreadedLoad() ? 1 : 0);
  db->readFile(fileName, partial);
  return db;
}

bool OdDgHostAppServices::readThumbnail(const OdString& fileName, OdDgByteArray& bitmap) const
{
  return OdDgDatabase::readThumbnailFromFile(fileName, bitmap);
}

bool OdDgHostAppServices::writeThumbnail(const OdString& fileName, const OdDgByteArray& bitmap) const
{
  return OdDgDatabase::writeThumbnailToFile(fileName, bitmap);
}

// Costs a full load of the file, including the shared resource refresh that createDatabase does;
// readThumbnail avoids both. Only OdError is turned into false, so other exceptions still reach
// the caller.
bool OdDgHostAppServices::loadThumbnail(const OdString& fileName, OdDgByteArray& bitmap)
{
  OdDgDatabasePtr db;
  try
  {
    db = readFile(fileName, false);
  }
  catch (const OdError&)
  {
    return false;
  }
  return db.get() && db->getThumbnail(bitmap);
}

OdString OdDgHostAppServices::formatMessage(unsigned int code, const OdString& argument) const
{
  // The platform's messages take no argument here, so `argument` is dropped for these codes.
  if (code <= 900)
    return odrxSystemServices()->formatMessage(code);
  switch (code)
  {
  case 901:
    return OdString("Saving to ") + argument + OdString(" ... ");
  case 902:
    return OdString("Auditing...");
  case 903:
    return OdString("Loading DGN file...");
  default:
    return OdString("Unknown message (code: " + std::to_string(code) + ")");
  }
}

void OdDgHostAppServices::getPathList(int n, std::vector<OdString>& paths) const
{
  // Lists are numbered from 2, so 2 to 5 map to slots 0 to 3 of m_pathLists. Other numbers append
  // nothing, which the caller can't tell from an empty list.
  if (n >= 2 && n <= 5)
    paths.insert(paths.end(), m_pathLists[n - 2].begin(), m_pathLists[n - 2].end());
}

void OdDgHostAppServices::setPathList(int n, const std::vector<OdString>& paths)
{
  if (n >= 2 && n <= 5)
    m_pathLists[n - 2] = paths;
}

void OdDgHostAppServices::warning(const OdString& message)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // A damaged file can say the same thing for every record: the list keeps
  // a bounded number and counts the rest in its last entry.
  if (m_warnings.size() < kMaxWarnings)
    m_warnings.push_back(message);
  else
  {
    // The entry being overwritten was a real message, so it is counted too. With 10000 entries
    // kept, the next warning makes the dropped count 1 and the last entry reads "2 further
    // warnings".
    ++m_droppedWarnings;
    m_warnings.back() = OdString(std::to_string(m_droppedWarnings + 1) + " further warnings", CP_UTF_8);
  }
}

std::vector<OdString> OdDgHostAppServices::warnings() const
{
  // The copy is made under the lock, so the caller can walk it while other threads go on
  // reporting.
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_warnings;
}

void OdDgHostAppServices::clearWarnings()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_warnings.clear();
  // Reset together with the list; otherwise the next overflow would go on from the old count.
  m_droppedWarnings = 0;
}

void OdDgHostAppServices::setOption(OdUInt16 mask, bool on)
{
  // A zero mask stands for "no options", matching isOptionSet(0): switching it on clears the whole
  // word, switching it off changes nothing. With options 3, setOption(1, false) leaves 2.
  if (mask)
    m_options = on ? static_cast<OdUInt16>(m_options | mask) : static_cast<OdUInt16>(m_options & ~mask);
  else if (on)
    m_options = 0;
}

int OdDgHostAppServices::numThreads(int purpose) const
{
  return purpose == kLoading ? m_loadThreads : purpose == kDisplay ? m_displayThreads : 0;
}

void OdDgHostAppServices::setNumThreads(int purpose, int count)
{
  // Negative counts become 0, the value that leaves the number to the processor count.
  if (count < 0)
    count = 0;
  if (purpose == kLoading)
    m_loadThreads = count;
  else if (purpose == kDisplay)
    m_displayThreads = count;
}

namespace
{
// Splits at "/" and keeps the name only when every segment is a plain
// name: no empty segment (which an absolute start or "//" makes), no "."
// and no "..".
bool isContained(const std::wstring& name)
{
  // An embedded null would end the C string handed to the file system early, so the path tested
  // would differ from the name checked here.
  if (name.empty() || name.find(L'\0') != std::wstring::npos)
    return false;
  std::size_t start = 0;
  for (;;)
  {
    const std::size_t end = name.find(L'/', start);
    const std::wstring seg = name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    // "a/b" passes, while "a/../b", "a//b" and "a/" fail; the last one because the text after its
    // final slash is an empty segment.
    if (seg.empty() || seg == L"." || seg == L"..")
      return false;
    if (end == std::wstring::npos)
      return true;
    start = end + 1;
  }
}

bool readable(const std::wstring& path)
{
  // Empty is how join reports a refused folder or name, so callers can pass its result on
  // unchecked.
  if (path.empty())
    return false;
  const OdAnsiString narrow{OdString(path)};
  struct stat st;
  return ::stat(narrow.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::access(narrow.c_str(), R_OK) == 0;
}

// folder + "/" + name, for a non-empty folder and a contained name.
std::wstring join(std::wstring folder, const std::wstring& name)
{
  if (folder.empty() || !isContained(name))
    return std::wstring();
  if (folder.back() != L'/')
    folder += L'/';
  return folder + name;
}
} // namespace

OdString OdDgHostAppServices::findFile(const OdString& fileName, const OdDgDatabase* database, FindFileHint hint) const
{
  std::wstring name = fileName.toStdWString();
  if (name.empty())
    return OdString();
  for (wchar_t& ch : name)
    if (ch == L'\\')
      ch = L'/';
  // Only a dot exactly four characters from the end counts as an extension: "romans" becomes
  // "romans.shx" for an SHX hint, while "romans.shx" stays as it is.
  if (name.size() < 4 || name[name.size() - 4] != L'.')
  {
    if (hint == kTrueTypeFont)
      name += L".ttf";
    else if (hint == kSHXFont || hint == kSHXFile)
      name += L".shx";
  }
  // Runs after the backslashes are converted, so "C:\fonts\a.shx" is "C:/fonts/a.shx" here, then
  // "/fonts/a.shx", and ends as full "fonts/a.shx" and bare "a.shx".
  if (name.size() > 1 && name[1] == L':')
    name = name.substr(2);
  // The name as stored may carry the folders of the machine that wrote the
  // file; beside the bare name only a relative path inside a searched
  // folder is tried.
  while (!name.empty() && name[0] == L'/')
    name = name.substr(1);
  const std::size_t slash = name.find_last_of(L'/');
  const std::wstring bare = slash == std::wstring::npos ? name : name.substr(slash + 1);
  const std::wstring full = name;
  // Refuses names that end in a slash or in "..". The longer `full` is not checked here, but join
  // checks it before it is used.
  if (!isContained(bare))
    return OdString();

  std::wstring dgnFolder;
  if (database)
  {
    std::wstring dgn = database->getFilename().toStdWString();
    for (wchar_t& ch : dgn)
      if (ch == L'\\')
        ch = L'/';
    const std::size_t cut = dgn.find_last_of(L'/');
    dgnFolder = cut == std::wstring::npos ? std::wstring() : dgn.substr(0, cut + 1);
  }
  auto found = [](const std::wstring& candidate) { return readable(candidate); };

  // With a known DGN folder, images and references are looked for there and nowhere else. Without
  // one they fall through to the environment folders.
  if (!dgnFolder.empty() && (hint == kImageFile || hint == kReferenceFile))
  {
    // The bare name goes before the relative path. For reference "sub/part" the order is "part",
    // "part.dgn", "sub/part", "sub/part.dgn", each inside the DGN folder.
    std::vector<std::wstring> candidates = {join(dgnFolder, bare)};
    if (hint == kReferenceFile)
      candidates.push_back(join(dgnFolder, bare + L".dgn"));
    candidates.push_back(join(dgnFolder, full));
    if (hint == kReferenceFile)
      candidates.push_back(join(dgnFolder, full + L".dgn"));
    for (const std::wstring& c : candidates)
      if (found(c))
        return OdString(c);
    return OdString();
  }

  if (const char* env = std::getenv("ZIV_DG"))
  {
    const std::wstring value = OdString(env).toStdWString();
    std::size_t start = 0;
    for (;;)
    {
      // Folders are separated by colons and tried in order: "/a:/b/" with "x.shx" gives
      // "/a/x.shx", then "/b/x.shx". These come before the DGN folder for the hints that reach
      // both.
      const std::size_t end = value.find(L':', start);
      const std::wstring segment = value.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
      // An empty segment would make "/" + name: the root is no search folder.
      const std::wstring c = join(segment, bare);
      if (found(c))
        return OdString(c);
      if (end == std::wstring::npos)
        break;
      start = end + 1;
    }
  }

  // The font search list as the host answers it.
  std::vector<OdString> fontPaths;
  if (hint == kTrueTypeFont || hint == kSHXFont)
    getFontPaths(fontPaths);
  if (hint == kTrueTypeFont)
  {
    for (const OdString& p : fontPaths)
    {
      const std::wstring c = join(p.toStdWString(), bare);
      if (found(c))
        return OdString(c);
    }
    return OdString();
  }

  if (!dgnFolder.empty())
  {
    const std::wstring c = join(dgnFolder, bare);
    if (found(c))
      return OdString(c);
  }

  // The size test keeps the subtraction below from wrapping on names shorter than four characters.
  // The font paths serve only names ending in ".shx" in any letter case.
  if (hint == kSHXFont && bare.size() > 3)
  {
    std::wstring ext = bare.substr(bare.size() - 4);
    for (wchar_t& ch : ext)
      ch = static_cast<wchar_t>(std::towupper(ch));
    if (ext == L".SHX")
      for (const OdString& p : fontPaths)
      {
        const std::wstring c = join(p.toStdWString(), bare);
        if (found(c))
          return OdString(c);
      }
  }
  return OdString();
}

// The order of `folders` decides which of several files with the same name wins. Unlike findFile,
// no extension is added, and a name without a usable last part yields empty because join refuses
// it.
OdString OdDgHostAppServices::findInFolders(const OdString& fileName, const std::vector<OdString>& folders)
{
  std::wstring name = fileName.toStdWString();
  for (wchar_t& ch : name)
    if (ch == L'\\')
      ch = L'/';
  const std::size_t slash = name.find_last_of(L'/');
  const std::wstring bare = slash == std::wstring::npos ? name : name.substr(slash + 1);
  for (const OdString& folder : folders)
  {
    const std::wstring c = join(folder.toStdWString(), bare);
    if (readable(c))
      return OdString(c);
  }
  return OdString();
}

namespace
{
class LibraryInfo : public OdDgLibraryInfo
{
public:
  OdString getLibName() const override { return OdString("RIR AVU ZEV"); }
  OdString getLibVersion() const override { return m_version; }
  OdString getCompanyName() const override { return OdString("Rure Roradu Vizuvaru"); }
  OdString getCopyright() const override { return OdString("Copyright (C) the authors of the platform kit"); }
  OdString getBuildComments() const override { return OdString("RIR AVU ZEV 22.12.0.0"); }

private:
  static OdString versionText()
  {
    char text[16];
    // The precision pads the second number to two digits; 22 and 12 give "22.12".
    std::snprintf(text, sizeof text, "%d.%2.2d", 22, 12);
    return OdString(text);
  }
  OdString m_version = versionText();
};
} // namespace

const OdDgLibraryInfo* oddgGetLibraryInfo()
{
  // Built on the first call, once even if threads race, and owned by the function: callers must
  // not delete the pointer.
  static const LibraryInfo info;
  return &info;
}

OdString OdDgHostAppServices::product() const
{
  return oddgGetLibraryInfo()->getLibName();
}

OdString OdDgHostAppServices::companyName() const
{
  return oddgGetLibraryInfo()->getCompanyName();
}

OdString OdDgHostAppServices::versionString() const
{
  return oddgGetLibraryInfo()->getLibVersion();
}

OdGsDevicePtr OdDgHostAppServices::createBitmapDevice(OdRxObject*, OdDgDatabase*, OdUInt32 flags)
{
  // Both bits must be set, so flags of 6 or 7 give no device, while 2 or 4 alone goes on to the
  // modules.
  if ((flags & (kBitmapNoOpenGL | kBitmapNoGdi)) == (kBitmapNoOpenGL | kBitmapNoGdi))
    return OdGsDevicePtr();
  OdRxModulePtr module;
  for (const char* name : {"WinOpenGL.txv", "WinGDI.txv", "WinBitmap.txv"})
  {
    module = odrxDynamicLinker()->loadModule(OdString(name), true);
    if (!module.isNull())
      break;
  }
  if (module.isNull())
    return OdGsDevicePtr();
  // The first module that loads is final: if it is no graphics module this throws rather than
  // trying the next name. `module` keeps it referenced while the raw pointer is in use.
  OdGsBaseModule* gs = dynamic_cast<OdGsBaseModule*>(module.get());
  if (!gs)
    throw OdError(eNotThatKindOfClass);
  return gs->createDevice();
}

// Having no modeler is an ordinary result, returned as eNoInterface; a registered class whose
// objects are of the wrong type throws instead.
int OdDgHostAppServices::createBrepBuilder(OdRxObject* builder, int brepKind)
{
  OdRxClass* cls = nullptr;
  if (OdRxDictionaryPtr classes = odrxClassDictionary())
    cls = dynamic_cast<OdRxClass*>(classes->getAt(OdString("OdDgModelerGeometryCreator")).get());
  if (!cls)
    return eNoInterface;
  OdRxObjectPtr made;
  try
  {
    made = cls->create();
  }
  catch (const OdError&)
  {
    // An abstract class makes no object: no modeler answers.
    return eNoInterface;
  }
  if (made.isNull())
    return eNoInterface;
  // A modeler module may enter its own creator class under the service's
  // name: what counts is that its objects are creators.
  OdDgModelerGeometryCreator* creator = dynamic_cast<OdDgModelerGeometryCreator*>(made.get());
  if (!creator)
    throw OdError(eNotThatKindOfClass);
  // `made` holds the creator only until this returns, so the creator lasts for this one call.
  return creator->initBrepBuilder(builder, brepKind);
}

bool OdDgHostAppServices::getFlagSetting(int n) const
{
  // Settings count from 1, so n = 6 reads m_flags[5]. The array is read directly, so a host's
  // override of a named getter such as getScaleLineStylesWithElement does not show here.
  return n >= 1 && n <= kFlagSettings && m_flags[n - 1];
}

void OdDgHostAppServices::setFlagSetting(int n, bool on)
{
  if (n >= 1 && n <= kFlagSettings)
    m_flags[n - 1] = on;
}

OdInt16 OdDgHostAppServices::getShortSetting(int n) const
{
  // By default n = 4 reads m_shorts[3], which is 119. A stored 0 looks the same as a number out of
  // range.
  return n >= 1 && n <= kShortSettings ? m_shorts[n - 1] : OdInt16(0);
}

void OdDgHostAppServices::setShortSetting(int n, OdInt16 value)
{
  if (n >= 1 && n <= kShortSettings)
    m_shorts[n - 1] = value;
}

OdDgHostAppServicesPtr odDgCreateHostAppServices()
{
  // Attaching takes over the reference the new object starts with instead of adding one, so the
  // returned pointer is its only owner.
  return OdDgHostAppServicesPtr(new OdRxObjectImpl<OdDgHostAppServices>(), kOdRxAttach);
}
