#pragma once
// The converter's host services for DGN drawings. The DGN library's own
// search looks only in the drawing's folder and its configured places; a
// DGN file often names references and resource files by paths of the
// machine it was made on, so these services try again by bare name in two
// folder lists of their own (references, fonts), with the encodings such
// names come in and with ".dgn" appended. Whatever they answer is an
// existing file inside the folder it was found in (checked on the real
// path), so a name in a drawing never reaches elsewhere.

#include <string>
#include <vector>

#include "database/DgHostAppServices.h"
#include "OdDbHostAppServices.h"
#include "OdString.h"

// Progress of a DGN load, printed on standard output unless switched off.
// The one meter answers both the drawing side and the DGN library, whose
// file controller asks its host services for a meter of its own kind when
// it reads or saves a DGN file.
class OdExDgnHostAppProgressMeter : public OdDbHostAppProgressMeter, public OdDgHostAppProgressMeter
{
public:
  void start(const OdString& displayString = OdString()) override;
  void stop() override;
  void meterProgress() override;
  void setLimit(int max) override;

  void setPrefix(const OdString& prefix) { m_prefix = prefix; }
  void disableOutput(bool disable) { m_disabled = disable; }
  bool isOutputDisabled() const { return m_disabled; }
  int limit() const { return m_limit; }
  int count() const { return m_count; }

private:
  OdString m_prefix;
  int m_limit = 0;
  int m_count = 0;
  int m_lastPrinted = 0;
  bool m_disabled = false;
};

class OdExDgnHostAppServices : public OdDgHostAppServices
{
public:
  virtual OdDbHostAppProgressMeter* newProgressMeter() { return &m_meter; }
  virtual void releaseProgressMeter(OdDbHostAppProgressMeter*) {}
  // The same meter for every DGN file the library reads or saves.
  OdDgHostAppProgressMeter* newProgressMeter(OdDgDatabase* /*db*/) override { return &m_meter; }
  void releaseProgressMeter(OdDgHostAppProgressMeter* /*meter*/) override {}
  // The drawing-database services behind these ones, which drawing
  // references inside a DGN file and TrueType lookups go to; the converter
  // has none.
  virtual OdDbHostAppServices* getDbHostAppServices() const { return nullptr; }
  // The file of a TrueType face, through the drawing-database services;
  // false (and `fileName` untouched) without them or when they find none.
  virtual bool findTrueTypeFile(const OdString& faceName, OdString& fileName) const;
  // Threads for loading (1) or display (2): 1 while the purpose's option
  // bit is off, else the count stored for it (setNumThreads), else one per
  // processor.
  int numThreads(int purpose) const override;
  // The option word with a 32-bit mask: mask 0 asks whether no bit is set;
  // setting with mask 0 and on clears the word, with off changes nothing.
  virtual bool isOptionSet(OdUInt32 mask) const;
  virtual void setOption(OdUInt32 mask, bool on);
  // Stores the count of purpose 1 or 2 (others are ignored); the library's
  // own store, so that every caller of either class reads the same count.
  virtual void setNumThreads(int purpose, int count) { OdDgHostAppServices::setNumThreads(purpose, count); }

  OdExDgnHostAppProgressMeter& meter() { return m_meter; }
  void disableProgressMeterOutput(bool disable) { m_meter.disableOutput(disable); }

private:
  OdExDgnHostAppProgressMeter m_meter;
};

class MyDgnServices : public OdExDgnHostAppServices
{
public:
  void setInputPath(const OdString& path);
  const OdString& inputPath() const { return m_inputPath; }
  void setMyXrefPath(const OdString& list);
  void addXrefItem(const OdString& path);
  void initXrefPath(const OdString& workingDirectory, const OdString& inputFolder);
  void addFontPath(const OdString& path);
  void setFontPaths(const OdString& list);
  void initFontPath(const OdString& workingDirectory, const OdString& inputFolder, const OdString& fontPathList);

  const std::vector<OdString>& xrefList() const { return m_xrefList; }
  int xrefCount() const { return m_xrefCount; }
  const std::vector<OdString>& fontList() const { return m_fontList; }
  int fontCount() const { return m_fontCount; }

  OdString locateFile(const OdString& fileName, const OdDgDatabase* database, FindFileHint hint) const;
  OdString findFile(const OdString& fileName, const OdDgDatabase* database = nullptr,
                    FindFileHint hint = kDefault) const override;

private:
  // Steps shared by the reference and the font list: the default entries
  // that the first reference entry implies, added through `add`.
  template <class Add> void addRelativeEntries(const OdString& workingDirectory, const OdString& inputFolder, bool trace, Add add);
  // The search name in one folder: the base search first, then the file
  // itself when it lies inside that folder.
  OdString lookIn(const OdString& folder, const OdString& candidate, const OdDgDatabase* database,
                  FindFileHint hint) const;

  OdString m_inputPath;
  std::vector<OdString> m_xrefList;
  int m_xrefCount = 0;
  std::vector<OdString> m_fontList;
  int m_fontCount = 0;
};

// What the DGN import does to its services before it reads a drawing of
// its own (the run does it; tests call it directly).
#include "importer/DgnServicesPreparation.h"

// The folder of a path: the text before its last '/' or '\'; empty when the
// last separator is at index 0 or there is none.
OdString dgnFolderOf(const OdString& path);
