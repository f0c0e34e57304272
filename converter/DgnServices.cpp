/*
 * Finds the files a DGN import asks for, reports its progress and decides how many threads it may
 * use. The init methods turn the given paths into two ordered folder lists without duplicates, one
 * for references and one for fonts. findFile asks the base services first and then walks the list
 * that suits the kind of file, so the lists have to be filled before loading starts. Both init
 * methods take relative entries from the front of the reference list, which therefore has to be
 * set before either runs.
 */
#include "DgnServices.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sys/stat.h>
#include <thread>

#include "CommonRoutines.h"
#include "HostServices.h"
#include "OdAssert.h"
#include "database/DgDatabase.h"

namespace
{
bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

bool endsWithSeparator(const OdString& s)
{
  const int n = s.getLength();
  return n > 0 && isSeparator(s.c_str()[n - 1]);
}

// Both kinds may be mixed: in "a/b\c" they are at 1 and 3, and 3 is returned. With neither the
// result is -1.
int lastSeparator(const OdString& s)
{
  const int a = s.reverseFind(L'/'), b = s.reverseFind(L'\\');
  return a > b ? a : b;
}

void debugLine(const char* text, const OdString& value = OdString())
{
  if (!isDebugMode())
    return;
  std::cout << text << odStringToUtf8(value) << std::endl;
}

void meterLine(const std::string& text)
{
  std::cout << text << std::flush;
}

// Empty when the path cannot be resolved, for instance because it does not exist; existingInside
// takes that as a refusal.
std::string realPath(const std::string& path)
{
  char buffer[PATH_MAX];
  if (path.empty() || ::realpath(path.c_str(), buffer) == nullptr)
    return std::string();
  return buffer;
}

// The candidate's real path when it is a regular file strictly inside the
// real folder; empty otherwise. A name that climbs out with "..", or a link
// pointing elsewhere, is refused here.
OdString existingInside(const OdString& candidate, const OdString& folder)
{
  const std::string path = odStringToUtf8(candidate);
  // stat follows links, so a link to a regular file passes this test and is judged by its real
  // path below.
  struct stat info;
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return OdString();
  std::string root = realPath(odStringToUtf8(folder));
  const std::string real = realPath(path);
  if (root.empty() || real.empty())
    return OdString();
  // The closing slash makes the comparison stop at a folder boundary: without it
  // "/data/refs2/a.dgn" would count as inside "/data/refs". The root folder already ends with one.
  if (root.back() != '/')
    root += '/';
  if (real.size() <= root.size() || real.compare(0, root.size(), root) != 0)
    return OdString();
  // The resolved path is returned, so the name can differ from the candidate when links or ".."
  // were involved.
  return utf8ToOdString(real);
}

// Atomic because numThreads may be asked from several threads; exchange returns the old value, so
// just one caller sees false and reports.
std::atomic<bool> g_invalidKindReported{false};
} // namespace

OdString dgnFolderOf(const OdString& path)
{
  // The folder comes without its closing separator: "/a/b.dgn" gives "/a". A path that ends with
  // one loses only that, so "/a/b/" gives "/a/b". A file directly under the root gives an empty
  // string.
  const int sep = lastSeparator(path);
  return sep >= 1 ? path.left(sep) : OdString();
}

// ---------------------------------------------------------------- meter

void OdExDgnHostAppProgressMeter::start(const OdString& displayString)
{
  if (!m_disabled)
    meterLine(odStringToUtf8(m_prefix) + "------- Started " + odStringToUtf8(displayString) + "\n");
}

void OdExDgnHostAppProgressMeter::stop()
{
  if (!m_disabled)
    meterLine(odStringToUtf8(m_prefix) + "------- Stopped\n");
}

void OdExDgnHostAppProgressMeter::meterProgress()
{
  // Counted even while the meter is disabled, so the percentage is right if output is enabled
  // later. The limit test below also keeps zero out of the division.
  ++m_count;
  if (m_disabled || m_limit <= 0)
    return;
  const double percent = double(m_count) / m_limit * 100.0;
  const double lastPercent = double(m_lastPrinted) / m_limit * 100.0;
  // Prints only when more than 0.7 percent has passed since the last line. With a limit of 200
  // each call adds 0.5 percent, so every second call prints.
  if (percent - lastPercent > 0.7)
  {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Progress: %2.2f%%\n", percent);
    meterLine(odStringToUtf8(m_prefix) + buffer);
    m_lastPrinted = m_count;
  }
}

void OdExDgnHostAppProgressMeter::setLimit(int max)
{
  // A new limit starts a new run; keeping the old counts would spoil the first percentages.
  m_limit = max;
  m_count = 0;
  m_lastPrinted = 0;
  if (!m_disabled)
    meterLine(odStringToUtf8(m_prefix) + "Meter Limit: " + std::to_string(max) + "\n");
}

// ---------------------------------------------------------------- base

bool OdExDgnHostAppServices::findTrueTypeFile(const OdString& faceName, OdString& fileName) const
{
  OdDbHostAppServices* services = getDbHostAppServices();
  if (!services)
    return false;
  // The lookup goes to the drawing side's services, not the DGN ones. When they are absent or find
  // nothing, fileName keeps its value.
  const OdString found = services->findFile(faceName, nullptr, OdDbBaseHostAppServices::kTrueTypeFontFile);
  if (found.isEmpty())
    return false;
  fileName = found;
  return true;
}

int OdExDgnHostAppServices::numThreads(int purpose) const
{
  if (purpose != kLoading && purpose != kDisplay)
  {
    // A caller asking for an unknown kind is a programming error; say so
    // once, not for every element loaded.
    if (!g_invalidKindReported.exchange(true))
      odAssert("Invalid Execution.", __FILE__, __LINE__);
    return 1;
  }
  // The purpose value doubles as the option bit that allows threads for it. With the bit off the
  // answer is 1, whatever number is stored.
  if (!isOptionSet(static_cast<OdUInt32>(purpose)))
    return 1;
  const int stored = OdDgHostAppServices::numThreads(purpose);
  if (stored != 0)
    return stored;
  // Reached when the stored number is 0, which leaves the choice to the machine. The library may
  // report 0 cores when it cannot tell, and that becomes 1.
  const unsigned cores = std::thread::hardware_concurrency();
  return cores ? static_cast<int>(cores) : 1;
}

bool OdExDgnHostAppServices::isOptionSet(OdUInt32 mask) const
{
  // Mask 0 asks whether no option is set at all. For a mask of several bits one match is enough:
  // flags 2 and mask 3 give true.
  return mask == 0 ? getOptionFlags() == 0 : (getOptionFlags() & mask) != 0;
}

void OdExDgnHostAppServices::setOption(OdUInt32 mask, bool on)
{
  // The counterpart of asking with mask 0: switching "no options" on clears all flags, and
  // switching it off changes nothing.
  if (mask == 0)
  {
    if (on)
      setOptionFlags(0);
    return;
  }
  // The base method takes 16 bits, so higher bits of the mask are dropped.
  OdDgHostAppServices::setOption(static_cast<OdUInt16>(mask & 0xFFFFu), on);
}

// ---------------------------------------------------------------- lists

void MyDgnServices::setInputPath(const OdString& path)
{
  debugLine("DGN Services: setInputPath");
  m_inputPath = path;
}

void MyDgnServices::setMyXrefPath(const OdString& list)
{
  debugLine("DGN Services: setMyXrefPath");
  // The new list replaces the old one, including folders that initXrefPath had added.
  m_xrefList.clear();
  m_xrefCount = 0;
  OdString rest = list;
  for (;;)
  {
    const int semi = rest.find(L';');
    if (semi < 0)
    {
      addXrefItem(rest);
      break;
    }
    addXrefItem(rest.left(semi));
    rest = rest.mid(semi + 1);
  }
}

void MyDgnServices::addXrefItem(const OdString& path)
{
  debugLine("DGN Services: addXrefItem - ", path);
  OdString item = path;
  // The separator goes on before the duplicate check, so "refs" and "refs/" count as the same
  // folder. An item of one character or none is stored unchanged, so an empty piece of the list
  // becomes an empty entry.
  if (item.getLength() > 1 && !endsWithSeparator(item))
    item += L"/";
  for (const OdString& known : m_xrefList)
    if (known == item)
      return;
  // Appended at the end, because order is search priority and the front entry steers
  // addRelativeEntries.
  m_xrefList.push_back(item);
  ++m_xrefCount;
}

void MyDgnServices::addFontPath(const OdString& path)
{
  // Empty pieces, as in "a;;b", are dropped here, unlike in the reference list.
  if (path.isEmpty())
    return;
  OdString item = path;
  if (item.c_str()[item.getLength() - 1] != L'/')
    item += L"/";
  for (const OdString& known : m_fontList)
    if (known == item)
      return;
  traceOdString("Add to fontPath", item);
  m_fontList.push_back(item);
  ++m_fontCount;
}

void MyDgnServices::setFontPaths(const OdString& list)
{
  m_fontList.clear();
  m_fontCount = 0;
  OdString rest = list;
  for (;;)
  {
    const int semi = rest.find(L';');
    if (semi < 0)
    {
      addFontPath(rest);
      break;
    }
    addFontPath(rest.left(semi));
    rest = rest.mid(semi + 1);
  }
}

// Resolves the first reference entry against the input folder and the working directory and passes
// each result to add, which puts it in the reference or the font list. Only that first entry is
// looked at, and an absolute one adds nothing.
template <class Add>
void MyDgnServices::addRelativeEntries(const OdString& workingDirectory, const OdString& inputFolder, bool trace, Add add)
{
  if (m_xrefList.empty())
    return;
  // A copy, not a reference: add may grow m_xrefList and move its items while this entry and the
  // pointer into it are still in use.
  const OdString first = m_xrefList.front();
  const wchar_t* f = first.c_str();
  if (f[0] == L'/')
    return;
  const OdString paths[2] = {inputFolder, workingDirectory};
  if (f[0] == L'.' && f[1] == L'.' && isSeparator(f[2]))
  {
    const OdString entry = first.mid(3);
    for (const OdString& p : paths)
    {
      // For "../refs/" and the path "/jobs/a/in/" the folder is "/jobs/a/in", its part up to the
      // last separator is "/jobs/a/", and "refs/" is joined to that. One leading ".." is resolved;
      // a further one stays in the entry.
      const OdString folder = dgnFolderOf(p);
      const int sep = lastSeparator(folder);
      if (sep < 0)
        continue;
      OdString joined = folder.left(sep + 1);
      joinPath(joined, entry);
      add(joined);
    }
    return;
  }
  if (f[0] == L'.' && isSeparator(f[1]))
  {
    const OdString entry = first.mid(2);
    for (const OdString& p : paths)
    {
      const int sep = lastSeparator(p);
      if (sep < 1)
        continue;
      // The part up to the last separator is kept, so "./refs/" with "/jobs/a/in/" is joined to
      // "/jobs/a/in/".
      OdString joined = p.left(sep + 1);
      joinPath(joined, entry);
      add(joined);
    }
    return;
  }
  if (!inputFolder.isEmpty())
  {
    if (trace)
      traceOdString("infilePath: ", inputFolder);
    // The folder part of the input path is added as well, ahead of the joined path; if the list
    // already holds it, add drops it.
    const OdString parent = dgnFolderOf(inputFolder);
    if (!parent.isEmpty())
      add(parent);
    OdString joined = inputFolder;
    joinPath(joined, first);
    add(joined);
  }
  if (!workingDirectory.isEmpty())
  {
    OdString joined = workingDirectory;
    joinPath(joined, first);
    add(joined);
  }
}

void MyDgnServices::initXrefPath(const OdString& workingDirectory, const OdString& inputFolder)
{
  if (isDebugMode())
  {
    std::cout << "DGN Services: initXrefPath -    " << odStringToUtf8(inputFolder) << " / " << std::endl;
  }
  // The input folder comes first, so a file present in both places is taken from there. Both go
  // behind the entries already in the list.
  for (const OdString& p : {inputFolder, workingDirectory})
  {
    const OdString folder = dgnFolderOf(p);
    if (!folder.isEmpty())
      addXrefItem(folder);
  }
  addRelativeEntries(workingDirectory, inputFolder, true, [this](const OdString& s) { addXrefItem(s); });
}

void MyDgnServices::initFontPath(const OdString& workingDirectory, const OdString& inputFolder,
                                 const OdString& fontPathList)
{
  // Starts the font list afresh, where initXrefPath extends the list it finds.
  setFontPaths(fontPathList);
  for (const OdString& p : {inputFolder, workingDirectory})
  {
    const OdString folder = dgnFolderOf(p);
    if (!folder.isEmpty())
      addFontPath(folder);
  }
  // The relative entry comes from the reference list here too, so a reference folder such as
  // "./refs/" is also searched for fonts.
  addRelativeEntries(workingDirectory, inputFolder, false, [this](const OdString& s) { addFontPath(s); });
}

// ---------------------------------------------------------------- search

OdString MyDgnServices::locateFile(const OdString& fileName, const OdDgDatabase* database, FindFileHint hint) const
{
  debugLine("DGN Services: locateFile - ", fileName);
  // The qualified name calls the base search directly. A plain findFile would come back to the
  // override below, which calls this method, without end.
  return OdExDgnHostAppServices::findFile(fileName, database, hint);
}

OdString MyDgnServices::lookIn(const OdString& folder, const OdString& candidate, const OdDgDatabase* database,
                               FindFileHint hint) const
{
  // The base search gets the first chance, and its result is returned without the folder check
  // below.
  const OdString found = locateFile(candidate, database, hint);
  if (!found.isEmpty())
    return found;
  // The base search never looks in our own folders; the candidate itself
  // counts when it is a file inside the folder it was made from.
  return existingInside(candidate, folder);
}

OdString MyDgnServices::findFile(const OdString& fileName, const OdDgDatabase* database, FindFileHint hint) const
{
  debugLine("DGN Services: findFile - ", fileName);
  if (fileName.isEmpty())
    return OdString();
  OdString result = locateFile(fileName, database, hint);
  if (!result.isEmpty())
  {
    debugLine("Found file - ", result);
    return result;
  }
  std::string lower = odStringToUtf8(fileName);
  toLowerCase(lower);
  // A name with ".mat" anywhere, in any case, gets no folder search: when the base search has not
  // found it, the answer is empty.
  if (lower.find(".mat") != std::string::npos)
    return OdString();

  OdString search = fileName;
  search.replace(L'\\', L'/');
  traceMessage("-------------------------------------");
  traceOdString("Find File", search);
  // The folder part is dropped, so "C:\jobs\ref.dgn" is looked for as "ref.dgn". A name that
  // starts with a dot keeps its path, and "../x/ref.dgn" is joined to each folder as it stands.
  if (search.c_str()[0] != L'.')
  {
    const int slash = search.reverseFind(L'/');
    if (slash >= 0)
      search = search.mid(slash + 1);
  }
  traceOdString("Checking File", search);

  // Resource files are listed from the font folder whatever the case of
  // their extension; a name whose ".rsc" is in another case is looked for
  // there too, and then where other files are.
  const bool exactRsc = fileName.find(L".rsc") >= 0;
  if (exactRsc || lower.find(".rsc") != std::string::npos)
  {
    traceInt("Font Path Count", static_cast<int>(m_fontList.size()));
    int position = 0;
    for (const OdString& entry : m_fontList)
    {
      traceInt("Check Font Path Item #", ++position);
      traceOdString("   Path", entry);
      OdString candidate = entry;
      joinPath(candidate, search);
      traceOdString("Checking", candidate);
      result = lookIn(entry, candidate, database, hint);
      if (!result.isEmpty())
      {
        traceOdString("Found Font", result);
        return result;
      }
    }
    if (exactRsc)
      return OdString();
  }

  // The base search is asked again because the name may have lost its folder part since the first
  // try.
  result = locateFile(search, database, hint);
  if (result.isEmpty())
  {
    traceOdString("File Not Found", search);
    traceInt("XREF Count", static_cast<int>(m_xrefList.size()));
    // Looks for ".dgn" in lower case anywhere in the name; only names without it get the extra try
    // with the extension added, as "plan" does with "plan.dgn".
    const bool hasDgn = search.find(L".dgn") >= 0;
    for (const OdString& entry : m_xrefList)
    {
      OdString candidate = entry;
      joinPath(candidate, search);
      traceOdString("Checking newPath", candidate);
      result = lookIn(entry, candidate, database, hint);
      // Each further try builds the name from other bytes, first UTF-8 and then Latin-1, because
      // names with letters outside ASCII may come out differently in each. The tries end at the
      // first hit.
      if (result.isEmpty())
      {
        const std::string utf8 = odStringToUtf8(candidate);
        traceString("Checking nPath as UTF8", utf8);
        result = lookIn(entry, OdString(utf8.c_str()), database, hint);
        if (result.isEmpty())
        {
          traceOdString("Checking nPath as Unicode", candidate);
          result = lookIn(entry, OdString(utf8ToLatin1(utf8).c_str()), database, hint);
        }
        if (result.isEmpty() && !hasDgn)
        {
          const std::string withDgn = utf8 + ".dgn";
          traceString("Checking fXref as Unicode", withDgn);
          result = lookIn(entry, OdString(withDgn.c_str()), database, hint);
        }
      }
      if (!result.isEmpty())
      {
        traceOdString("Found XRef", result);
        // The first folder with a hit wins, so the order of the list decides between files of the
        // same name.
        break;
      }
    }
  }
  if (result.isEmpty())
    traceOdString("File Not Found", search);
  else
    traceOdString("File Found", result);
  return result;
}

