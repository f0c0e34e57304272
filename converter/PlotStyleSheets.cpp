#include "PlotStyleSheets.h"

#include <cstdlib>
#include <string>

#include "MessageLog.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices.h"
#include "OdDbPlotSettingsValidator.h"
#include "OdError.h"
#include "OdRxDynamicLinker.h"
#include "TextConversion.h"

namespace
{
const wchar_t kValidatorModule[] = L"PlotSettingsValidator";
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
  if (found.find('/') != std::string::npos)
    searched.push_back(utf8ToOdString(found.substr(0, found.rfind('/'))));
  std::string rest = folders ? folders : "";
  for (std::size_t at = 0; at <= rest.size();)
  {
    const std::size_t end = rest.find_first_of(";:", at);
    const std::string folder = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!folder.empty())
      searched.push_back(utf8ToOdString(folder));
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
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
    const OdResult result = validator->setCurrentStyleSheet(layout.get(), styleSheet);
    if (result != eOk)
      logMessageInt("Error Setting Current Style Sheet", int(result));
    else
      ++applied;
  }
  return applied;
}
