// What a host gives the DGN library: warnings, thread settings for loading,
// and file lookup for fonts, resource, raster and referenced files.
#pragma once

#include <mutex>
#include <vector>

#include "OdRxObject.h"
#include "OdRxObjectImpl.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDgDatabase;
typedef OdSmartPtr<OdDgDatabase> OdDgDatabasePtr;

class OdDgHostAppServices : public OdRxObject
{
public:
  enum FindFileHint
  {
    kDefault = 0,
    kFontFile,
    kResourceFile,
    kRasterFile,
    kReferenceFile
  };

  // A new database bound to these services (the services must outlive it).
  OdDgDatabasePtr createDatabase();

  // Where the loader reports what it skipped or repaired; kept in order.
  virtual void warning(const OdString& message);
  std::vector<OdString> warnings() const;
  void clearWarnings();

  // Threads of a multi-threaded load (0: one per processor) and whether a
  // load uses them at all.
  virtual int numThreadsForLoading() const { return m_threads; }
  void setNumThreadsForLoading(int threads) { m_threads = threads < 0 ? 0 : threads; }
  virtual bool multiThreadedLoad() const { return m_mtLoad; }
  void setMultiThreadedLoad(bool on) { m_mtLoad = on; }

  // Folders searched after the DGN's own folder.
  void setSearchFolders(const std::vector<OdString>& folders) { m_folders = folders; }
  const std::vector<OdString>& searchFolders() const { return m_folders; }

  // The full path of an existing file named `fileName`, looked up in the
  // folder of `database`'s file and then in the search folders, or empty.
  // Only plain relative names are looked up: an absolute name, "..", or an
  // empty path segment never leaves those folders.
  virtual OdString findFile(const OdString& fileName, const OdDgDatabase* database = nullptr,
                            FindFileHint hint = kDefault) const;

private:
  mutable std::mutex m_mutex;
  std::vector<OdString> m_warnings;
  std::vector<OdString> m_folders;
  int m_threads = 0;
  bool m_mtLoad = false;
};
typedef OdSmartPtr<OdDgHostAppServices> OdDgHostAppServicesPtr;

// A plain host with default settings.
OdDgHostAppServicesPtr odDgCreateHostAppServices();
