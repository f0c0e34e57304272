#include "v7io/Dgn7IOModule.h"

#include <memory>

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxDynamicLinker.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "geometry/DgComplexElements.h"
#include "references/DgRasterHeaderElements.h"
#include "text/DgTextElements.h"
#include "v7tov8/V7ToV8Converter.h"

namespace
{
const OdChar* const kLibraryModuleName = L"ZI_Zu";

// The stand-in owner while element data is read: a cell record (type 2,
// level 1) whose components are the records of the data.
class ElementDataCell : public CElHeader, public CIsffRecordsList
{
public:
  ElementDataCell()
    : CElHeader(0x0201)
  {
  }
  I_dgRecordsList* getRecordsList() override { return this; }
};
} // namespace

// ---------------------------------------------------------------------------
// Read context.

OdDgn7ReadContext::~OdDgn7ReadContext()
{
  releaseRecords();
}

void OdDgn7ReadContext::releaseRecords()
{
  if (m_records && m_library)
  {
    try
    {
      m_library->freeRecords(m_records);
    }
    catch (const OdError&)
    {
      // A list the library refuses to free is gone with the read anyway.
    }
  }
  m_records = nullptr;
}

void OdDgn7ReadContext::openFile(const OdString& name)
{
  m_fileName = name;
  m_records = m_library->readFile(name, nullptr);
}

void OdDgn7ReadContext::openStream(OdStreamBuf* stream)
{
  m_fileName = OdString();
  m_records = m_library->readStream(OdStreamBufPtr(stream), nullptr);
}

// ---------------------------------------------------------------------------
// Module.

OdDgn7IOModuleImpl::OdDgn7IOModuleImpl() = default;

OdDgn7IOModuleImpl::~OdDgn7IOModuleImpl() = default;

namespace
{
// The tagged classes in their order, with the module's tag of each.
template <class F>
void forEachTag(OdDgn7IOModuleImpl& module, Complexity_tag* const* tags, F f)
{
  OdRxClass* const classes[12] = {
    OdDgSolid::desc(),         OdDgSurface::desc(),         OdDgModel::desc(),
    OdDgCellHeader2d::desc(),  OdDgCellHeader3d::desc(),    OdDgComplexShape::desc(),
    OdDgComplexString::desc(), OdDgTextNode2d::desc(),      OdDgTextNode3d::desc(),
    OdDgSharedCellDefinition::desc(), OdDgRasterHeader2d::desc(), OdDgRasterHeader3d::desc(),
  };
  (void)module;
  for (int i = 0; i < 12; ++i)
    if (classes[i])
      f(classes[i], tags[i]);
}
} // namespace

void OdDgn7IOModuleImpl::initApp()
{
  // The element classes the conversion makes are the DGN library's: a
  // program that has not loaded its module gets it loaded here, and this
  // module then gives that load back when it stops.
  OdRxModulePtr library = odrxDynamicLinker()->getModule(kLibraryModuleName);
  if (library.isNull())
    m_libraryModule = odrxDynamicLinker()->loadModule(kLibraryModuleName, true);
  library.release();
  Complexity_extension::rxInit();
  Complexity_tag* const tags[12] = {&m_solid,         &m_surface,       &m_model,
                                    &m_cell2d,        &m_cell3d,        &m_complexShape,
                                    &m_complexString, &m_textNode2d,    &m_textNode3d,
                                    &m_sharedCellDefinition, &m_rasterHeader2d, &m_rasterHeader3d};
  forEachTag(*this, tags, [](OdRxClass* cls, Complexity_tag* tag) {
    OdRxObjectPtr previous = cls->addX(Complexity_extension::desc(), tag);
    previous.release();
  });
}

void OdDgn7IOModuleImpl::uninitApp()
{
  Complexity_tag* const tags[12] = {};
  if (Complexity_extension::desc())
    forEachTag(*this, tags, [](OdRxClass* cls, Complexity_tag*) { cls->delX(Complexity_extension::desc()); });
  Complexity_extension::rxUninit();
  if (!m_libraryModule.isNull())
  {
    m_libraryModule.release();
    odrxDynamicLinker()->unloadModule(kLibraryModuleName);
  }
  m_recalc.clear();
  m_tagElements.clear();
}

void OdDgn7IOModuleImpl::notImplemented()
{
  throw OdError(eNotImplementedYet);
}

void OdDgn7IOModuleImpl::saveReadState()
{
  m_saved.push_back(std::make_pair(m_recalc, m_tagElements));
  m_recalc.clear();
  m_tagElements.clear();
}

void OdDgn7IOModuleImpl::restoreReadState()
{
  if (m_saved.empty())
    return;
  m_recalc = m_saved.last().first;
  m_tagElements = m_saved.last().second;
  m_saved.removeLast();
}

void OdDgn7IOModuleImpl::convertOpened(OdDgDatabase* database, OdDgn7ReadContext& context)
{
  // The default tables and elements exist before any converted element.
  database->initialize(false);
  // What the reader dropped reaches the host with the other warnings.
  if (OdDgHostAppServices* services = database->appServices())
    if (CIsffRecordsList* records = context.getRecords())
      for (const OdString& warning : records->readWarnings())
        services->warning(warning);
  const OdDgDatabasePtr held(database);
  OdDgDgnV7ToV8Converter::convert(this, &context, held);
}

void OdDgn7IOModuleImpl::readOpened(OdDgDatabase* database, const std::function<void(OdDgn7ReadContext&)>& open)
{
  saveReadState();
  // The context is gone (its records freed) before a handler runs; the
  // outer read gets its lists back whatever failed.
  try
  {
    OdDgn7ReadContext context;
    open(context);
    convertOpened(database, context);
  }
  catch (const OdError& error)
  {
    restoreReadState();
    throw OdError(error);
  }
  catch (...)
  {
    restoreReadState();
    throw;
  }
  restoreReadState();
}

void OdDgn7IOModuleImpl::readFile(OdDgDatabase* database, const OdString& path)
{
  if (!database)
    throw OdError(eInvalidInput);
  const bool idle = isIdle();
  const bool mtBefore = m_mtConversion;
  // Only the outermost read of a database in multi-threaded loading mode
  // converts on worker threads.
  if (idle && database->getMultithreadingMode() == 1)
  {
    m_mtConversion = true;
    OdDgHostAppServices* services = database->appServices();
    m_threads = services ? services->numThreads(OdDgHostAppServices::kLoading) : 0;
  }
  else
    m_mtConversion = false;
  // A failed read keeps the flag chosen for it until the next read by path.
  readOpened(database, [&path](OdDgn7ReadContext& context) { context.openFile(path); });
  m_mtConversion = mtBefore;
}

void OdDgn7IOModuleImpl::readStream(OdDgDatabase* database, OdStreamBuf* stream)
{
  if (!database || !stream)
    throw OdError(eInvalidInput);
  // A stream read neither chooses nor sets back the worker flag and
  // count: they stay as they are.
  readOpened(database, [stream](OdDgn7ReadContext& context) { context.openStream(stream); });
}

void OdDgn7IOModuleImpl::readElementData(const OdRxObjectPtr& owner, OdBinaryData& bytes)
{
  OdDgElement* element = dynamic_cast<OdDgElement*>(owner.get());
  if (!element)
    throw OdError_NotThatKindOfClass(owner.isNull() ? nullptr : owner->isA(), OdDgElement::desc());
  if (bytes.isEmpty())
    return;
  // A copy of its own: the bytes are read after the caller may have let
  // its array go.
  OdBinaryData data = bytes;
  data.asArrayPtr();
  CIsffInStream in(data.getPtr(), data.size());
  in.setDivisor(1.0);
  in.set3d(false);
  in.setRecordCount(0);
  ElementDataCell cell;
  I_dgLibraryImpl::readRecords(in, static_cast<OdInt64>(data.size()), &cell, -1, nullptr, false);
  OdDgDgnV7ToV8Converter converter;
  OdDgDgnV7ToV8Converter::convertRecordList(this, element->database(), &converter, &cell, element);
}

// ---------------------------------------------------------------------------

void odDgRegisterV7Module()
{
  if (!odrxDynamicLinker()->isStaticModule(kOdDgn7IOModuleName))
    odrxDynamicLinker()->registerStaticModule(kOdDgn7IOModuleName,
                                              &OdRxStaticModule<OdDgn7IOModuleImpl, OdDgn7IOModuleImpl>::createModule);
}
