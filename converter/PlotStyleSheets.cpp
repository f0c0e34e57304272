/*
 * Brings a plot style sheet into a conversion in two separate ways. One sets the sheet's name on
 * the layouts of the drawing through the validator module. The other opens the sheet as a stream
 * and hands it to the drawing context, which reaches the services module and the registered reader
 * to get a table of pens. Both modules have to be in the static module table before they are
 * loaded by name, so the functions that need them register them first, and repeated registration
 * has no effect.
 */
#include "PlotStyleSheets.h"

#include <cstdlib>
#include <string>

#include "DbGiContext.h"
#include "MessageLog.h"
#include "OdFileStream.h"
#include "OdPsPlotStyles.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices.h"
#include "OdDbPlotSettingsValidator.h"
#include "OdError.h"
#include "OdRxDynamicLinker.h"
#include "TextConversion.h"

namespace
{
// Each name serves both to register its module and to load it, so the two uses must keep the same
// spelling.
const wchar_t kValidatorModule[] = L"PlotSettingsValidator";
const wchar_t kServicesModule[] = L"PlotStyleServices";

// One style's settings as a pen. The reader marks "the object's colour" by
// white without colour policy bit 4 (bit 4 is cleared for grey pens even
// when they have a colour of their own); bit 2: grey.
OdGiPlotStylePen penOf(const OdPsPlotStyleTable& table, const OdPsPlotStyle& style)
{
  // Works on a copy of the settings. A value outside its known range does not fail the table; that
  // one property falls back to the object's own or to the pen's default.
  OdPsPlotStyleSettings s;
  style.settings(s);
  OdGiPlotStylePen pen;
  // The mask drops the top byte, so the test looks at red, green and blue alone. White with policy
  // 0 or 2 therefore means the object's colour, while white with policy 4 is a real white.
  const bool white = s.color.isByColor() && (s.color.color() & 0xFFFFFF) == 0xFFFFFF;
  pen.useObjectColor = (s.colorPolicy & 4) == 0 && white;
  pen.color = s.color;
  pen.grayscale = (s.colorPolicy & 2) != 0;
  pen.screening = s.screen;
  // A lineweight of 1 or more is a 1-based place in the table's list (mm).
  const double place = s.lineweight;
  // A lineweight of 3 reads entry 2 of the list. Values below 1, or past the end of the list,
  // leave the pen's default weight, and so does an entry outside 0 to 100 mm.
  if (place >= 1.0 && place - 1.0 < double(table.customLineweightCount()))
  {
    const double mm = table.customLineweight(unsigned(place - 1.0));
    if (mm >= 0.0 && mm < 100.0)
      pen.lineWeightMm = mm;
  }
  pen.lineType = s.linetype >= 0 && s.linetype <= 30 ? s.linetype : OdGiPlotStylePen::kUseObjectLinetype;
  pen.linePatternSize = s.linePatternSize;
  pen.adaptiveLinetype = s.adaptiveLinetype;
  // Codes outside the known ones keep the object's.
  pen.fillStyle = s.fillStyle >= 64 && s.fillStyle <= 73 ? s.fillStyle : OdGiPlotStylePen::kUseObjectFillStyle;
  pen.endStyle = s.endStyle >= 0 && s.endStyle <= 4 ? s.endStyle : OdGiPlotStylePen::kUseObjectEndStyle;
  pen.joinStyle = s.joinStyle >= 0 && s.joinStyle <= 5 ? s.joinStyle : OdGiPlotStylePen::kUseObjectJoinStyle;
  return pen;
}

// The pens are copied out once: drawing asks for them per primitive.
class PenTable : public OdGiPlotStyleTable
{
public:
  // Meant for a newly made table: nothing is cleared first, so a second call would mix the pens of
  // two tables.
  void fill(const OdPsPlotStyleTable& table)
  {
    m_byColor = table.aciTableAvailable();
    if (m_byColor)
    {
      const unsigned count = table.plotStyleCount();
      // Style 0 belongs to colour 1 and style 254 to colour 255. The bound of 255 protects the
      // fixed arrays from a table with more styles, and a null style leaves its colour marked as
      // having no pen.
      for (unsigned i = 0; i < count && i < 255; ++i)
        if (OdPsPlotStylePtr style = table.plotStyle(i))
        {
          m_pens[i] = penOf(table, *style);
          m_has[i] = true;
        }
    }
    else
    {
      for (const auto& entry : table.nameIndex())
        if (!entry.second.isNull())
          m_named.emplace(entry.first, penOf(table, *entry.second));
    }
  }
  bool isColorDependent() const override { return m_byColor; }
  bool penForColor(OdUInt16 colorIndex, OdGiPlotStylePen& pen) const override
  {
    // The range test must come before the array access. Colours 0 and 256, which stand for by
    // block and by layer, have no pen here, and on false the caller's pen is left unchanged.
    if (!m_byColor || colorIndex < 1 || colorIndex > 255 || !m_has[colorIndex - 1])
      return false;
    pen = m_pens[colorIndex - 1];
    return true;
  }
  bool penForName(const OdString& name, OdGiPlotStylePen& pen) const override
  {
    const auto it = m_named.find(name);
    if (m_byColor || it == m_named.end())
      return false;
    pen = it->second;
    return true;
  }

private:
  bool m_byColor = false;
  OdGiPlotStylePen m_pens[255];
  bool m_has[255] = {};
  std::map<OdString, OdGiPlotStylePen, OdPsNameLess> m_named;
};

// What lets a drawing context load a table from a stream: the module it
// loads by name reads the file, this turns the table into pens.
class PenReader : public OdGiPlotStyleTableReader
{
public:
  OdGiPlotStyleTablePtr readPens(OdRxModule* pServices, OdStreamBuf* pStream) const override
  {
    // The cast gives null for a module of another kind, and the result is then a null table.
    OdPsPlotStyleServicesPtr services = OdPsPlotStyleServices::cast(pServices);
    if (services.isNull())
      return OdGiPlotStyleTablePtr();
    // The table that was read lives until the end of this statement, which is long enough because
    // plotStylePens copies the pens out of it.
    return plotStylePens(services->readPlotStyleTable(pStream).get());
  }
};

} // namespace

void registerPlotStyleServicesModule()
{
  // The initialiser of a local static runs once, even with several threads. If it throws, the
  // static stays uninitialised and the next call tries again.
  static const bool registered = [] {
    odrxDynamicLinker()->registerStaticModule(OdString(kServicesModule), odPsCreatePlotStyleServicesModule);
    // kOdRxAttach takes over the reference the new object is born with, so the count is not raised
    // a second time.
    OdSmartPtr<PenReader> reader(new OdRxObjectImpl<PenReader>(), kOdRxAttach);
    OdPsPlotStyleServices::desc()->addX(OdGiPlotStyleTableReader::desc(), reader.get());
    return true;
  }();
  (void)registered;
}

OdPsPlotStyleServicesPtr plotStyleServices()
{
  registerPlotStyleServicesModule();
  try
  {
    // A module that loads but is of another class ends as null too, so callers have a single
    // failure to test for.
    return OdPsPlotStyleServices::cast(odrxDynamicLinker()->loadModule(OdString(kServicesModule)).get());
  }
  catch (const OdError&)
  {
    return OdPsPlotStyleServicesPtr();
  }
}

OdGiPlotStyleTablePtr plotStylePens(const OdPsPlotStyleTable* pTable)
{
  if (pTable == nullptr)
    return OdGiPlotStyleTablePtr();
  // The returned pointer takes its own reference before this local one is released, so the pens
  // outlive the function.
  OdSmartPtr<PenTable> pens(new OdRxObjectImpl<PenTable>(), kOdRxAttach);
  pens->fill(*pTable);
  return OdGiPlotStyleTablePtr(pens.get());
}

OdStreamBufPtr openPlotStyleTable(OdDbDatabase* pDb, OdDbHostAppServices& services, const OdString& styleSheet)
{
  if (styleSheet.isEmpty())
    return OdStreamBufPtr();
  const OdString fullPath = services.findFile(styleSheet, pDb);
  // A sheet that is not found is passed over without a message here; the log entry below is for
  // one that was found but cannot be opened.
  if (fullPath.isEmpty())
    return OdStreamBufPtr();
  try
  {
    return OdStreamBufPtr(OdFileStream::create(fullPath, OdFileMode::kFileRead).get());
  }
  catch (const OdError& e)
  {
    logMessageString("Unable to read plot style table",
                     odStringToUtf8(fullPath) + ": " + odStringToUtf8(e.description()));
    return OdStreamBufPtr();
  }
}

bool loadPlotStyleTable(OdGiContextForDbDatabase* pContext, OdStreamBuf* pStream)
{
  // openPlotStyleTable reports its failures as a null stream, which ends here as false without a
  // second message.
  if (pContext == nullptr || pStream == nullptr)
    return false;
  // The context loads the services module by name, so the module and its reader must be registered
  // before the call below.
  registerPlotStyleServicesModule();
  try
  {
    traceMessage("Load Plot Style Table");
    pContext->loadPlotStyleTable(pStream);
  }
  catch (const OdError& e)
  {
    logMessageString("Unable to read plot style table",
                     odStringToUtf8(pStream->fileName()) + ": " + odStringToUtf8(e.description()));
    return false;
  }
  return true;
}

bool loadPlotStyleTable(OdGiContextForDbDatabase* pContext, OdDbDatabase* pDb, OdDbHostAppServices& services,
                        const OdString& styleSheet)
{
  // Tested before the sheet is looked up, so no file is opened for a context that does not exist.
  if (pContext == nullptr)
    return false;
  OdStreamBufPtr stream = openPlotStyleTable(pDb, services, styleSheet);
  return loadPlotStyleTable(pContext, stream.get());
}

void registerPlotSettingsValidatorModule()
{
  static const bool registered = [] {
    odrxDynamicLinker()->registerStaticModule(OdString(kValidatorModule), odDbCreatePlotSettingsValidatorModule);
    return true;
  }();
  (void)registered;
}

int applyPlotStyleSheet(OdDbDatabase* pDb, OdDbHostAppServices& services, const OdString& styleSheet)
{
  if (pDb == nullptr || styleSheet.isEmpty())
    return 0;
  const char* folders = std::getenv("DDPLOTSTYLEPATHS");
  traceString("DDPLOTSTYLEPATHS", folders ? folders : "");
  // The path serves to find the folder to search; the layouts are given the sheet's name as it was
  // passed in.
  const OdString fullPath = services.findFile(styleSheet, pDb);
  traceString("sPlotStyleFullPath", odStringToUtf8(fullPath));

  registerPlotSettingsValidatorModule();
  OdRxModulePtr module;
  try
  {
    module = odrxDynamicLinker()->loadModule(OdString(kValidatorModule));
  }
  catch (const OdError&)
  {
  }
  // The module has to be loaded before the services are asked for the validator. Its pointer stays
  // in scope to the end of the function, so the module is held while the validator is in use.
  OdDbPlotSettingsValidator* validator = module.isNull() ? nullptr : services.plotSettingsValidator();
  if (validator == nullptr)
  {
    logMessage("Unable to load Plot Settings Validator, CTB File Ignored");
    return 0;
  }
  // The sheet the host services found is where the validator looks first,
  // before the folders of the environment.
  OdArray<OdString> searched;
  const std::string found = odStringToUtf8(fullPath);
  // A path such as /styles/a.ctb adds /styles. Without a slash there is no folder to add, which
  // covers a sheet that was not found.
  if (found.find('/') != std::string::npos)
    searched.push_back(utf8ToOdString(found.substr(0, found.rfind('/'))));
  std::string rest = folders ? folders : "";
  for (std::size_t at = 0; at <= rest.size();)
  {
    // Semicolon and colon both separate folders, and empty parts are dropped: "/a:/b;;/c" gives
    // /a, /b and /c. The loop condition allows at to equal the size, which happens after a
    // trailing separator and yields one last empty part.
    const std::size_t end = rest.find_first_of(";:", at);
    const std::string folder = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!folder.empty())
      searched.push_back(utf8ToOdString(folder));
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  // The folders are set before the refresh, so that the lists are rebuilt with them in place.
  validator->setPlotStyleSheetFolders(searched);
  validator->refreshLists(nullptr);
  OdArray<OdString> sheets;
  validator->plotStyleSheetList(sheets);

  int applied = 0;
  OdDbDictionaryPtr layouts = OdDbDictionary::cast(pDb->getLayoutDictionaryId().openObject().get());
  if (layouts.isNull())
    return 0;
  for (OdDbDictionaryIteratorPtr it = layouts->newIterator(); !it->done(); it->next())
  {
    OdDbPlotSettingsPtr layout;
    try
    {
      // Opening for writing can throw, for instance on a locked object. The error is caught for
      // this layout alone, so the others still get the sheet.
      layout = OdDbPlotSettings::cast(it->getObject(OdDb::kForWrite).get());
    }
    catch (const OdError&)
    {
    }
    if (layout.isNull())
    {
      logMessageString("Unable to modify layout", odStringToUtf8(it->name()));
      continue;
    }
    validator->refreshLists(layout.get());
    // A refusal comes back as a result code, not an exception, and such a layout is left out of
    // the returned count.
    const OdResult result = validator->setCurrentStyleSheet(layout.get(), styleSheet);
    if (result != eOk)
      logMessageInt("Error Setting Current Style Sheet", int(result));
    else
      ++applied;
  }
  return applied;
}
