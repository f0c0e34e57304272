#pragma once
// File helpers of the roads: whether two names are one file, and a guard
// that removes what a failed road wrote into the output folder.

#include <ctime>
#include <map>
#include <set>
#include <sys/types.h>
#include <utility>
#include <string>

#include "OdString.h"

// Equal ignoring case, or one existing file (same device and inode: a
// symbolic or hard link of the other name).
bool sameFileName(const OdString& a, const OdString& b);

// Remembers the files of the output folder whose names begin with the
// output's base name; removeWritten deletes those that are new or changed
// since (the partial output of a failed road), anyWritten says whether a
// road wrote anything at all. The run's own log file and the files its
// standard output and error go to are no output of a road, whatever their
// names: they are never counted and never removed.
class OutputGuard
{
public:
  explicit OutputGuard(const OdString& outputName, const OdString& logFile = OdString());
  bool anyWritten() const;
  void removeWritten() const;

private:
  std::map<std::string, std::string> written() const;
  std::string m_folder;
  std::string m_prefix;
  std::map<std::string, std::string> m_before;   // path -> size and time
  std::set<std::pair<dev_t, ino_t>> m_kept;       // the log and standard streams
};
