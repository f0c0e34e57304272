// The V7 I/O module "DA_Voz7AR": the one entry through which the DGN
// library reaches V7 design files. Each read runs the same road: the library
// object reads the file into a record tree, the database is initialised and
// the V7-to-V8 conversion turns the tree into elements and tables. A read
// started while another is running (a nested read, as for a reference)
// keeps the outer read's lists and always converts on the calling thread.
#pragma once

#include <functional>
#include <utility>

#include "OdArray.h"
#include "OdRxModule.h"
#include "OdString.h"
#include "database/DgV7Module.h"
#include "v7io/IsffComplexity.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordsList.h"

class OdDgDatabase;

// The opened file of one read: its name, the library and the root list
// (which the context hands back to the library when it ends).
class OdDgn7ReadContext
{
public:
  explicit OdDgn7ReadContext(I_dgLibrary* library = &odIsffLibrary())
    : m_library(library)
  {
  }
  ~OdDgn7ReadContext();
  OdDgn7ReadContext(const OdDgn7ReadContext&) = delete;
  OdDgn7ReadContext& operator=(const OdDgn7ReadContext&) = delete;

  void openFile(const OdString& name);
  void openStream(OdStreamBuf* stream);
  CIsffRecordsList* getRecords() const { return m_records; }
  const OdString& fileName() const { return m_fileName; }
  // Hands the records back to the library before the read ends, once the
  // elements made from them no longer need them (a large file's records
  // are as big as the elements).
  void releaseRecords();

private:
  OdString m_fileName;
  I_dgLibrary* m_library;
  CIsffRecordsList* m_records = nullptr;
};

class OdDgn7IOModuleImpl : public OdDgn7IOModule
{
public:
  OdDgn7IOModuleImpl();
  ~OdDgn7IOModuleImpl() override;

  void initApp() override;
  void uninitApp() override;
  void readFile(OdDgDatabase* database, const OdString& path) override;
  void readStream(OdDgDatabase* database, OdStreamBuf* stream) override;
  void notImplemented() override;
  void readElementData(const OdRxObjectPtr& owner, OdBinaryData& bytes) override;
  bool getMtConversion() const override { return m_mtConversion; }
  void setMtConversion(bool on) override { m_mtConversion = on; }
  OdInt32 getConversionThreads() const override { return m_threads; }
  void setConversionThreads(OdInt32 count) override { m_threads = count; }

  // True when no read is in progress.
  bool isIdle() const { return m_saved.empty(); }
  // Keeps the running read's lists and empties them for a nested read;
  // restore takes back the newest kept pair (nothing when none is kept).
  void saveReadState();
  void restoreReadState();

  // The lists of the running read: filled and read by the association
  // recalculation and by the tag conversion.
  OdArray<OdUInt32>& recalculationList() { return m_recalc; }
  OdArray<OdUInt64>& tagElementList() { return m_tagElements; }
  const OdArray<OdUInt32>& recalculationList() const { return m_recalc; }
  const OdArray<OdUInt64>& tagElementList() const { return m_tagElements; }

  // Whether the module holds a load of the DGN library module "ZI_Zu"
  // (made by initApp because nobody else had loaded it).
  bool holdsLibraryModule() const { return !m_libraryModule.isNull(); }

private:
  // A read by path or stream: `open` opens the context, which is then
  // converted, with the running read's lists kept aside meanwhile.
  void readOpened(OdDgDatabase* database, const std::function<void(OdDgn7ReadContext&)>& open);
  // The read context's part of a read (steps shared by path and stream).
  void convertOpened(OdDgDatabase* database, OdDgn7ReadContext& context);

  Complexity_solid m_solid;
  Complexity_surface m_surface;
  Complexity_model m_model;
  Complexity_cell2d m_cell2d;
  Complexity_cell3d m_cell3d;
  Complexity_complexShape m_complexShape;
  Complexity_complexString m_complexString;
  Complexity_textNode2d m_textNode2d;
  Complexity_textNode3d m_textNode3d;
  Complexity_sharedCellDefinition m_sharedCellDefinition;
  Complexity_rasterHeader2d m_rasterHeader2d;
  Complexity_rasterHeader3d m_rasterHeader3d;
  OdRxModulePtr m_libraryModule;
  OdArray<std::pair<OdArray<OdUInt32>, OdArray<OdUInt64>>> m_saved;
  OdArray<OdUInt32> m_recalc;
  OdArray<OdUInt64> m_tagElements;
  bool m_mtConversion = false;
  OdInt32 m_threads = 0;
};

// Enters "DA_Voz7AR" in the dynamic linker's static module table (unless a
// module of that name is entered already).
void odDgRegisterV7Module();
