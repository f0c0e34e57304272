// Changing plot settings: the storing protocol extension and the checking
// validator with its module.

#include "OdDbPlotSettingsValidator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "DbDxfText.h"
#include "OdError.h"
#include "OdRxClass.h"

namespace fs = std::filesystem;

RX_DEFINE_BUILTIN_MEMBERS(OdDbSetPlotSettingsPE, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdDbPlotSettingsValidator, OdRxObject, nullptr)

namespace
{
const char* const kPlotSection = "AcDbPlotSettings";

// Plot layout flags (group 70) the setters change.
const OdInt64 kPlotCentered = 4;
const OdInt64 kUseStandardScale = 16;

OdDbDxfGroups& bodyOf(OdDbPlotSettings* pSettings)
{
  if (!pSettings)
    throw OdError(eNullObjectPointer);
  return pSettings->dxfGroupsForWrite();
}



void setFlag(OdDbPlotSettings* pSettings, OdInt64 flag, bool on)
{
  OdDbDxfGroups& g = bodyOf(pSettings);
  const OdInt64 flags = g.getInt(70, 0, kPlotSection);
  g.setInt(70, on ? (flags | flag) : (flags & ~flag), kPlotSection);
}

// Sheets known without a plotter configuration: name, width and height in
// the unit of the name, and whether that unit is the inch.
struct Media
{
  const char* name;
  double width;
  double height;
  bool inches;
};
const Media kMedia[] = {
    {"ISO_A0", 841, 1189, false},   {"ISO_A1", 594, 841, false},   {"ISO_A2", 420, 594, false},
    {"ISO_A3", 297, 420, false},    {"ISO_A4", 210, 297, false},   {"ISO_B1", 707, 1000, false},
    {"ISO_B2", 500, 707, false},    {"ISO_B3", 353, 500, false},   {"ISO_B4", 250, 353, false},
    {"ANSI_A", 8.5, 11, true},      {"ANSI_B", 11, 17, true},      {"ANSI_C", 17, 22, true},
    {"ANSI_D", 22, 34, true},       {"ANSI_E", 34, 44, true},      {"ARCH_C", 18, 24, true},
    {"ARCH_D", 24, 36, true},       {"ARCH_E", 36, 48, true},      {"ARCH_E1", 30, 42, true},
};

// The canonical name of a sheet in one orientation:
// "ISO_A3_(420.00_x_297.00_MM)".
std::string canonicalName(const Media& m, bool landscape)
{
  const double w = landscape ? m.height : m.width;
  const double h = landscape ? m.width : m.height;
  char text[96];
  std::snprintf(text, sizeof(text), "%s_(%.2f_x_%.2f_%s)", m.name, w, h, m.inches ? "Inches" : "MM");
  return text;
}

bool hasStyleSheetExtension(const std::string& name)
{
  if (name.size() < 5)
    return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".ctb" || ext == ".stb";
}

bool sameNameIgnoringCase(const std::string& a, const std::string& b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

class SetPlotSettingsPE : public OdDbSetPlotSettingsPE
{
public:
  void addRef() override {}
  void release() override {}
};

SetPlotSettingsPE g_setPlotSettingsPE;

class PlotSettingsValidatorImpl : public OdDbPlotSettingsValidator
{
public:
  void refreshLists(const OdDbPlotSettings* pSettings) override;
  void plotStyleSheetList(OdArray<OdString>& styleSheets) override;
  void canonicalMediaNameList(const OdDbPlotSettings* pSettings, OdArray<OdString>& mediaNames) override;
  OdResult setCurrentStyleSheet(OdDbPlotSettings* pSettings, const OdString& styleSheetName) override;
  OdResult setCanonicalMediaName(OdDbPlotSettings* pSettings, const OdString& mediaName) override;
  OdResult setCustomPrintScale(OdDbPlotSettings* pSettings, double numerator, double denominator) override;
  OdResult setPlotRotation(OdDbPlotSettings* pSettings, OdDbPlotSettings::PlotRotation rotation) override;
  OdResult setPlotOrigin(OdDbPlotSettings* pSettings, double x, double y) override;
  OdResult setPlotPaperUnits(OdDbPlotSettings* pSettings, OdDbPlotSettings::PlotPaperUnits units) override;
  OdResult setPlotType(OdDbPlotSettings* pSettings, OdDbPlotSettings::PlotType plotType) override;
  OdResult setPlotWindowArea(OdDbPlotSettings* pSettings, double xmin, double ymin, double xmax,
                             double ymax) override;
  OdResult setPlotCentered(OdDbPlotSettings* pSettings, bool centered) override;
  void setPlotStyleSheetFolders(const OdArray<OdString>& folders) override;

private:
  std::vector<std::string> folders() const;

  mutable std::mutex m_mutex;
  bool m_foldersSet = false;
  std::vector<std::string> m_folders;
  std::vector<std::string> m_styleSheets;
};

// Runs a setter, turning what the extension throws into the result code.
template <class Fn> OdResult guarded(OdDbPlotSettings* pSettings, Fn fn)
{
  if (!pSettings)
    return eNullObjectPointer;
  if (!pSettings->isWriteEnabled())
    return eNotOpenForWrite;
  try
  {
    fn();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

std::vector<std::string> PlotSettingsValidatorImpl::folders() const
{
  if (m_foldersSet)
    return m_folders;
  std::vector<std::string> out;
  const char* env = std::getenv("DDPLOTSTYLEPATHS");
  std::string list = env ? env : "";
  std::size_t start = 0;
  while (start <= list.size())
  {
    std::size_t end = list.find_first_of(";:", start);
    if (end == std::string::npos)
      end = list.size();
    if (end > start)
      out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

void PlotSettingsValidatorImpl::refreshLists(const OdDbPlotSettings*)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  std::set<std::string> names;
  for (const std::string& folder : folders())
  {
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec))
    {
      std::error_code typeError;
      if (!it->is_regular_file(typeError))
        continue;
      const std::string name = it->path().filename().string();
      if (hasStyleSheetExtension(name))
        names.insert(name);
    }
  }
  m_styleSheets.assign(names.begin(), names.end());
}

void PlotSettingsValidatorImpl::plotStyleSheetList(OdArray<OdString>& styleSheets)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  styleSheets.clear();
  for (const std::string& name : m_styleSheets)
    styleSheets.append(OdString(name, CP_UTF_8));
}

void PlotSettingsValidatorImpl::canonicalMediaNameList(const OdDbPlotSettings*, OdArray<OdString>& mediaNames)
{
  mediaNames.clear();
  for (const Media& m : kMedia)
  {
    mediaNames.append(OdString(canonicalName(m, false), CP_UTF_8));
    mediaNames.append(OdString(canonicalName(m, true), CP_UTF_8));
  }
}

OdResult PlotSettingsValidatorImpl::setCurrentStyleSheet(OdDbPlotSettings* pSettings, const OdString& styleSheetName)
{
  const std::string given = odDbDxfUtf8(styleSheetName);
  std::string fileName = given;
  const std::size_t slash = fileName.find_last_of("/\\");
  if (slash != std::string::npos)
    fileName = fileName.substr(slash + 1);
  if (!given.empty())
  {
    if (!hasStyleSheetExtension(fileName) || fileName.find('\0') != std::string::npos)
      return eInvalidInput;
    bool known = false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (const std::string& sheet : m_styleSheets)
        if (sameNameIgnoringCase(sheet, fileName))
        {
          fileName = sheet;
          known = true;
          break;
        }
    }
    if (!known)
    {
      std::error_code ec;
      known = fs::is_regular_file(fs::path(given), ec);
    }
    if (!known)
      return eInvalidInput;
  }
  return guarded(pSettings, [&] {
    g_setPlotSettingsPE.setCurrentStyleSheet(pSettings, OdString(fileName, CP_UTF_8));
  });
}

OdResult PlotSettingsValidatorImpl::setCanonicalMediaName(OdDbPlotSettings* pSettings, const OdString& mediaName)
{
  const std::string wanted = odDbDxfUtf8(mediaName);
  for (const Media& m : kMedia)
    for (bool landscape : {false, true})
    {
      const std::string name = canonicalName(m, landscape);
      if (!sameNameIgnoringCase(name, wanted))
        continue;
      const double toMm = m.inches ? 25.4 : 1.0;
      const double w = (landscape ? m.height : m.width) * toMm;
      const double h = (landscape ? m.width : m.height) * toMm;
      return guarded(pSettings, [&] {
        g_setPlotSettingsPE.setCanonicalMediaName(pSettings, OdString(name, CP_UTF_8));
        g_setPlotSettingsPE.setPlotPaperSize(pSettings, w, h);
        g_setPlotSettingsPE.setPlotPaperUnits(pSettings, m.inches ? OdDbPlotSettings::kInches
                                                                  : OdDbPlotSettings::kMillimeters);
      });
    }
  return eInvalidInput;
}

OdResult PlotSettingsValidatorImpl::setCustomPrintScale(OdDbPlotSettings* pSettings, double numerator,
                                                        double denominator)
{
  return guarded(pSettings, [&] { g_setPlotSettingsPE.setCustomPrintScale(pSettings, numerator, denominator); });
}

OdResult PlotSettingsValidatorImpl::setPlotRotation(OdDbPlotSettings* pSettings,
                                                    OdDbPlotSettings::PlotRotation rotation)
{
  return guarded(pSettings, [&] { g_setPlotSettingsPE.setPlotRotation(pSettings, rotation); });
}

OdResult PlotSettingsValidatorImpl::setPlotOrigin(OdDbPlotSettings* pSettings, double x, double y)
{
  return guarded(pSettings, [&] { g_setPlotSettingsPE.setPlotOrigin(pSettings, x, y); });
}

OdResult PlotSettingsValidatorImpl::setPlotPaperUnits(OdDbPlotSettings* pSettings,
                                                      OdDbPlotSettings::PlotPaperUnits units)
{
  return guarded(pSettings, [&] { g_setPlotSettingsPE.setPlotPaperUnits(pSettings, units); });
}

OdResult PlotSettingsValidatorImpl::setPlotType(OdDbPlotSettings* pSettings, OdDbPlotSettings::PlotType plotType)
{
  return guarded(pSettings, [&] { g_setPlotSettingsPE.setPlotType(pSettings, plotType); });
}

OdResult PlotSettingsValidatorImpl::setPlotWindowArea(OdDbPlotSettings* pSettings, double xmin, double ymin,
                                                      double xmax, double ymax)
{
  if (!(xmax > xmin) || !(ymax > ymin))
    return eInvalidInput;
  return guarded(pSettings, [&] { g_setPlotSettingsPE.setPlotWindowArea(pSettings, xmin, ymin, xmax, ymax); });
}

OdResult PlotSettingsValidatorImpl::setPlotCentered(OdDbPlotSettings* pSettings, bool centered)
{
  return guarded(pSettings, [&] { g_setPlotSettingsPE.setPlotCentered(pSettings, centered); });
}

void PlotSettingsValidatorImpl::setPlotStyleSheetFolders(const OdArray<OdString>& folderList)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_folders.clear();
  for (const OdString& f : folderList)
    m_folders.push_back(odDbDxfUtf8(f));
  m_foldersSet = true;
}

class StaticValidator : public PlotSettingsValidatorImpl
{
public:
  void addRef() override {}
  void release() override {}
};

// The module holds the validator; it is current while the module is started.
class PlotSettingsValidatorModule : public OdRxModule
{
public:
  void initApp() override;
  void uninitApp() override;
  StaticValidator m_validator;
};

std::atomic<PlotSettingsValidatorModule*> g_currentModule{nullptr};

void PlotSettingsValidatorModule::initApp() { g_currentModule = this; }
void PlotSettingsValidatorModule::uninitApp()
{
  PlotSettingsValidatorModule* self = this;
  g_currentModule.compare_exchange_strong(self, nullptr);
}
} // namespace

// ---------------------------------------------------------------------------
// The storing extension

void OdDbSetPlotSettingsPE::setCanonicalMediaName(OdDbPlotSettings* pSettings, const OdString& mediaName)
{
  bodyOf(pSettings).set(4, odDbDxfUtf8(mediaName), kPlotSection);
}

void OdDbSetPlotSettingsPE::setPlotCfgName(OdDbPlotSettings* pSettings, const OdString& deviceName)
{
  bodyOf(pSettings).set(2, odDbDxfUtf8(deviceName), kPlotSection);
}

void OdDbSetPlotSettingsPE::setPlotPaperSize(OdDbPlotSettings* pSettings, double width, double height)
{
  if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0)
    throw OdError(eInvalidInput);
  OdDbDxfGroups& g = bodyOf(pSettings);
  g.setDouble(44, width, kPlotSection);
  g.setDouble(45, height, kPlotSection);
}

void OdDbSetPlotSettingsPE::setPlotPaperMargins(OdDbPlotSettings* pSettings, double left, double bottom,
                                                double right, double top)
{
  for (double v : {left, bottom, right, top})
    if (!std::isfinite(v) || v < 0)
      throw OdError(eInvalidInput);
  OdDbDxfGroups& g = bodyOf(pSettings);
  g.setDouble(40, left, kPlotSection);
  g.setDouble(41, bottom, kPlotSection);
  g.setDouble(42, right, kPlotSection);
  g.setDouble(43, top, kPlotSection);
}

void OdDbSetPlotSettingsPE::setPlotRotation(OdDbPlotSettings* pSettings, OdDbPlotSettings::PlotRotation rotation)
{
  if (int(rotation) < 0 || int(rotation) > 3)
    throw OdError(eInvalidInput);
  bodyOf(pSettings).setInt(73, int(rotation), kPlotSection);
}

void OdDbSetPlotSettingsPE::setPlotOrigin(OdDbPlotSettings* pSettings, double x, double y)
{
  if (!std::isfinite(x) || !std::isfinite(y))
    throw OdError(eInvalidInput);
  OdDbDxfGroups& g = bodyOf(pSettings);
  g.setDouble(46, x, kPlotSection);
  g.setDouble(47, y, kPlotSection);
}

void OdDbSetPlotSettingsPE::setPlotPaperUnits(OdDbPlotSettings* pSettings, OdDbPlotSettings::PlotPaperUnits units)
{
  if (int(units) < 0 || int(units) > 2)
    throw OdError(eInvalidInput);
  bodyOf(pSettings).setInt(72, int(units), kPlotSection);
}

void OdDbSetPlotSettingsPE::setCustomPrintScale(OdDbPlotSettings* pSettings, double numerator, double denominator)
{
  if (!std::isfinite(numerator) || !std::isfinite(denominator) || numerator <= 0 || denominator <= 0)
    throw OdError(eInvalidInput);
  OdDbDxfGroups& g = bodyOf(pSettings);
  g.setDouble(142, numerator, kPlotSection);
  g.setDouble(143, denominator, kPlotSection);
  setFlag(pSettings, kUseStandardScale, false);
}

void OdDbSetPlotSettingsPE::setPlotType(OdDbPlotSettings* pSettings, OdDbPlotSettings::PlotType plotType)
{
  if (int(plotType) < 0 || int(plotType) > 5)
    throw OdError(eInvalidInput);
  bodyOf(pSettings).setInt(74, int(plotType), kPlotSection);
}

void OdDbSetPlotSettingsPE::setPlotWindowArea(OdDbPlotSettings* pSettings, double xmin, double ymin, double xmax,
                                              double ymax)
{
  for (double v : {xmin, ymin, xmax, ymax})
    if (!std::isfinite(v))
      throw OdError(eInvalidInput);
  OdDbDxfGroups& g = bodyOf(pSettings);
  g.setDouble(48, xmin, kPlotSection);
  g.setDouble(49, ymin, kPlotSection);
  g.setDouble(140, xmax, kPlotSection);
  g.setDouble(141, ymax, kPlotSection);
}

void OdDbSetPlotSettingsPE::setPlotCentered(OdDbPlotSettings* pSettings, bool centered)
{
  setFlag(pSettings, kPlotCentered, centered);
}

void OdDbSetPlotSettingsPE::setCurrentStyleSheet(OdDbPlotSettings* pSettings, const OdString& styleSheetName)
{
  bodyOf(pSettings).set(7, odDbDxfUtf8(styleSheetName), kPlotSection);
}

// Plot settings objects carry the extension from the first one made.
void odDbAttachPlotSettingsPE()
{
  static std::once_flag attached;
  std::call_once(attached, [] { OdDbPlotSettings::desc()->addX(OdDbSetPlotSettingsPE::desc(), &g_setPlotSettingsPE); });
}

OdRxModule* odDbCreatePlotSettingsValidatorModule(const OdString& moduleName)
{
  return OdRxStaticModule<PlotSettingsValidatorModule>::createModule(moduleName);
}

OdDbPlotSettingsValidator* odDbCurrentPlotSettingsValidator()
{
  PlotSettingsValidatorModule* pModule = g_currentModule;
  return pModule ? &pModule->m_validator : nullptr;
}
