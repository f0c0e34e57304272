// The process-wide map of resource fonts: for each font number 0 to 255 the
// font's record and name, filled from the resource files a host names plus
// the built-in fast font, which is always there after a load.
#pragma once

#include <set>
#include <vector>

#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include "rsc/RscFontData.h"

class OdDgHostAppServices;

// What the font map asks of a host: the fast font's name, the default
// resource file, the symbol resource files and the file search, taken
// from the DGN host services when it is made over them.
class OdDgRscFontHost
{
public:
  // With services, the names are theirs (fast font, main and additional
  // resource files) as they stand now.
  explicit OdDgRscFontHost(const OdDgHostAppServices* services = nullptr);
  virtual ~OdDgRscFontHost() = default;

  virtual OdString getFastFontName() const { return m_fastFontName; }
  virtual OdString getSubstituteFontName() const { return getFastFontName(); }
  virtual OdString getResourceFileName() const { return m_resourceFile; }
  // Appends the symbol resource files (the MS_SYMBRSRC setting).
  virtual void getSymbolResourceFiles(std::vector<OdString>& files) const;
  // The path of a resource file, searched only where the host services
  // search (hint: font file); empty when not found.
  virtual OdString findFile(const OdString& name) const;
  // Where a missing font is reported.
  virtual void warning(const OdString& message) const;

  void setFastFontName(const OdString& name) { m_fastFontName = name; }
  void setResourceFileName(const OdString& name) { m_resourceFile = name; }
  void setSymbolResourceFiles(const std::vector<OdString>& files) { m_symbolFiles = files; }
  const OdDgHostAppServices* services() const { return m_services; }

private:
  const OdDgHostAppServices* m_services;
  OdString m_fastFontName = L"CHAR_FAST_FONT";
  OdString m_resourceFile;
  std::vector<OdString> m_symbolFiles;
};

class OdDgRscFontMap : public OdRxObject
{
public:
  enum
  {
    kFontSlots = 256,
    kFastFontNumber = 127
  };

  // Static operations on the process-wide map.
  static void addResourceFonts(const OdDgRscFontHost* host);
  static bool addResourceFile(const OdString& path, const OdDgRscFontHost* host);
  static void loadResourceFonts(const OdDgRscFontHost* host);
  static bool needsLoading(const OdDgRscFontHost* host);
  static void releaseInstance();
  static bool hasFileFonts();
  static bool isAbsent();
  static OdString getFontName(OdUInt32 number);
  static void setFontName(OdUInt32 number, const OdString& name);
  // Goes up whenever a font of a map is named, renamed or dropped, so that
  // what was found by a font's name can tell whether it still holds.
  static unsigned generation();
  // The record of a font number, or null.
  static const OdRscFontData* getFontData(OdUInt32 number);

  // Operations on one map.
  static void addFastFont(OdDgRscFontMap* map, const OdDgRscFontHost* host);
  static bool loadFiles(OdDgRscFontMap* map, const std::vector<OdString>& names, const OdDgRscFontHost* host);
  static void reload(OdDgRscFontMap* map, const OdDgRscFontHost* host);

  bool noFileFonts = true;
  std::vector<OdString> fontNames;
  std::vector<OdRscFontData> fontData;
  std::set<OdString> loadedFiles;

private:
  void ensureSlots();
  void registerFont(std::size_t number);
};
typedef OdSmartPtr<OdDgRscFontMap> OdDgRscFontMapPtr;

// Gives the database (database/DgDatabaseHooks.h) the loading of the
// resource fonts and line styles when services make a database; called
// while the DGN module starts.
void odDgRegisterResourceDatabaseHooks();
