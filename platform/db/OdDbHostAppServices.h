// Host services of the drawing database: what an application hands the
// database floor to read, recover and create drawings, to find files the
// drawing names, and to show progress.
#pragma once

#include <atomic>
#include <functional>
#include <string_view>

#include "OdDbAuditInfo.h"
#include "OdDbBaseHostAppServices.h"
#include "OdDbDatabase.h"
#include "OdFileStream.h"

class OdDbPlotSettingsValidator;

// Progress of a long operation (reading a file). The default does nothing.
class OdDbHostAppProgressMeter
{
public:
  virtual ~OdDbHostAppProgressMeter();
  virtual void start(const OdString& displayString = OdString());
  virtual void stop();
  virtual void meterProgress();
  virtual void setLimit(int max);
};

// The layouts of a database by name: creating, finding, renaming, deleting
// and making one current. Unknown names throw OdError(eKeyNotFound); names
// in use throw OdError(eDuplicateKey).
class OdDbLayoutManager
{
public:
  virtual ~OdDbLayoutManager();
  // A new layout with its own paper space block (answered through pBlockId
  // when given).
  virtual OdDbObjectId createLayout(OdDbDatabase* pDb, const OdString& name, OdDbObjectId* pBlockId = nullptr);
  virtual OdDbObjectId findLayoutNamed(OdDbDatabase* pDb, const OdString& name) const;
  virtual void setCurrentLayout(OdDbDatabase* pDb, const OdString& name);
  virtual OdString getActiveLayoutName(OdDbDatabase* pDb) const;
  virtual void renameLayout(OdDbDatabase* pDb, const OdString& oldName, const OdString& newName);
  // Model space and the last paper space layout cannot be deleted
  // (OdError(eNotApplicable)); the layout's block goes with it.
  virtual void deleteLayout(OdDbDatabase* pDb, const OdString& name);
  virtual int countLayouts(OdDbDatabase* pDb) const;
};

class OdDbHostAppServices
{
public:
  OdDbHostAppServices();
  virtual ~OdDbHostAppServices();

  // Reads a DXF (ASCII or binary) or DWG file into a new database. The
  // file is only read: never renamed, moved or written. Throws OdError
  // (eFileNotFound, eFileAccessErr, eNotImplementedYet for DWG without a
  // DWG reader, eUnknownFileType or eDwgObjectImproperlyRead with a
  // message for files that cannot be read as they are). shareMode (an
  // OdFileMode::FileShareMode) is what the caller lets others do with the
  // file while it is read; files here are mapped without locks, so every
  // mode reads alike, and services of the application's own see it.
  virtual OdDbDatabasePtr readFile(const OdString& path, bool allowCPConversion = false, bool partialLoad = false,
                                   OdUInt32 shareMode = OdFileMode::kShareDenyNo,
                                   const OdString& password = OdString());
  // Whether a read may load on several threads: what the caller asked for.
  // No reader here reads it (they all load on the calling thread); it is
  // kept for services of the application's own. Reference loads on several
  // draw threads set it on the one shared services object, hence atomic.
  void setMultiThreadedLoading(bool on) { m_multiThreadedLoading.store(on, std::memory_order_relaxed); }
  bool multiThreadedLoading() const { return m_multiThreadedLoading.load(std::memory_order_relaxed); }
  // Reads like readFile but repairs what can be repaired (missing tables
  // and standard records, dangling handles, bad owners), telling pAudit
  // (may be null) each finding. Throws only when nothing can be read.
  virtual OdDbDatabasePtr recoverFile(const OdString& path, OdDbAuditInfo* pAudit = nullptr,
                                      const OdString& password = OdString());
  // A new database with (or without) the standard contents.
  virtual OdDbDatabasePtr createDatabase(bool defaultContents = true,
                                         OdDb::MeasurementValue measurement = OdDb::kEnglish);

  // Looks for a file the drawing names: as given when it exists, then in
  // the drawing's folder (for a drawing read from a file), then the same
  // with the file name alone. Empty when not found. Fonts without an
  // extension are tried with ".shx" (".ttf" for TrueType hints).
  virtual OdString findFile(const OdString& fileName, OdDbDatabase* pDb = nullptr,
                            OdDbBaseHostAppServices::FindFileHint hint = OdDbBaseHostAppServices::kDefault);

  // The layout manager (one per services object).
  virtual OdDbLayoutManager* layoutManager();
  // The validator of the loaded "PlotSettingsValidator" module
  // (OdDbPlotSettingsValidator.h); null while it is not loaded.
  virtual OdDbPlotSettingsValidator* plotSettingsValidator();

  // A new progress meter (the default one does nothing); the caller owns it
  // and hands it back to releaseProgressMeter.
  virtual OdDbHostAppProgressMeter* newProgressMeter();
  virtual void releaseProgressMeter(OdDbHostAppProgressMeter* pMeter);

  // A warning of the database floor for the user (a damaged object left
  // out of a recovered drawing). Nothing happens here.
  virtual void warning(const OdString& message);
  // The text shown for a result code in such warnings.
  virtual OdString getErrorDescription(OdResult code);

  // Readers register here to be told of DWG files; null when none.
  typedef OdDbDatabasePtr (*DwgReaderFn)(OdDbHostAppServices* pServices, const OdString& path,
                                         OdDbAuditInfo* pAudit);
  typedef void (*DwgWriterFn)(OdDbDatabase* pDb, OdStreamBuf* pStream, OdDb::DwgVersion version);
  static void setDwgReader(DwgReaderFn reader);
  static void setDwgWriter(DwgWriterFn writer);
  static DwgReaderFn dwgReader();
  static DwgWriterFn dwgWriter();

private:
  OdDbLayoutManager m_layoutManager;
  std::atomic<bool> m_multiThreadedLoading{false};
};

// Reads a DXF file's bytes (ASCII or binary) into a new database. With
// pAudit the reader repairs what it can and reports to it; without, the
// same repairs are made silently. Throws OdError with a message for input
// that cannot be read at all.
OdDbDatabasePtr odDbReadDxf(const void* data, std::size_t size, OdDbAuditInfo* pAudit = nullptr,
                            OdDbHostAppServices* pServices = nullptr);
// Writes the database as DXF into a byte string.
std::string odDbWriteDxf(OdDbDatabase* pDb, bool binary, OdDb::DwgVersion version, int precision = 16);
// The same text (ASCII) in pieces handed to `sink`, each ending before a
// (0, type) group: a reader of records need not hold the whole file.
void odDbWriteDxf(OdDbDatabase* pDb, OdDb::DwgVersion version, int precision,
                  const std::function<void(std::string_view)>& sink);
