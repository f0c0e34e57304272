// What a host gives the DGN library: databases bound to it, warnings, the
// settings of multi-threaded loading, and the search for the files a DGN
// file names (fonts, resource files, images, referenced DGN files).
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "OdDbBaseHostAppServices.h"
#include "OdRxObject.h"
#include "OdRxObjectImpl.h"
#include "OdSmartPtr.h"
#include "OdStreamBuf.h"
#include "OdString.h"

class OdDgDatabase;
// The drawing side is a host's: only named here.
class OdDbHostAppServices;
typedef OdSmartPtr<OdDgDatabase> OdDgDatabasePtr;
typedef std::vector<OdUInt8> OdDgByteArray;
class OdGsDevice;
typedef OdSmartPtr<OdGsDevice> OdGsDevicePtr;

// The identity of the DGN library: one record for the process, made on
// first use.
class OdDgLibraryInfo
{
public:
  virtual ~OdDgLibraryInfo() = default;
  virtual OdString getLibName() const = 0;
  virtual OdString getLibVersion() const = 0;
  virtual OdString getCompanyName() const = 0;
  virtual OdString getCopyright() const = 0;
  virtual OdString getBuildComments() const = 0;
};
const OdDgLibraryInfo* oddgGetLibraryInfo();

// Where a database keeps the undo records it has finished, newest last,
// each with a 32-bit value: the record's mark kind in the low 16 bits and
// its mark count in the high 16 bits. The records are the database's own
// objects; a host may keep them elsewhere by overriding these.
class OdDgUndoController : public OdRxObject
{
public:
  virtual void storePage(OdRxObject* page, OdUInt32 value) { m_pages.emplace_back(OdRxObjectPtr(page), value); }
  virtual bool hasPages() const { return !m_pages.empty(); }
  // The newest record and its value; null when none is kept.
  virtual OdRxObjectPtr takeNewestPage(OdUInt32& value)
  {
    if (m_pages.empty())
      return OdRxObjectPtr();
    OdRxObjectPtr page = m_pages.back().first;
    value = m_pages.back().second;
    m_pages.pop_back();
    return page;
  }
  virtual void clearPages() { m_pages.clear(); }
  // The values, newest first.
  virtual void visitPages(const std::function<void(OdUInt32)>& visit) const
  {
    for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it)
      visit(it->second);
  }

private:
  std::vector<std::pair<OdRxObjectPtr, OdUInt32>> m_pages;
};
typedef OdSmartPtr<OdDgUndoController> OdDgUndoControllerPtr;

// Progress of a long operation of the DGN library on one database: the
// read of a file (started with message 903, its limit the file's element
// record count, one step per record the serial read restores) and the
// building of a file image for saving (message 901 with the path, its
// limit the database's stub count). The default does nothing.
class OdDgHostAppProgressMeter
{
public:
  virtual ~OdDgHostAppProgressMeter() = default;
  virtual void start(const OdString& displayString = OdString()) { (void)displayString; }
  virtual void stop() {}
  virtual void meterProgress() {}
  virtual void setLimit(int max) { (void)max; }
};

class OdDgHostAppServices : public OdDbBaseHostAppServices
{
  RX_DECLARE_MEMBERS(OdDgHostAppServices);

public:
  // What findFile looks for; the numbers are those callers pass.
  enum FindFileHint
  {
    kDefault = 0,
    kSHXFont = 1,
    kSHXFile = 2,
    kTrueTypeFont = 3,
    kImageFile = 4,
    kReferenceFile = 5
  };
  // Bits of the option word.
  enum OptionFlags
  {
    kMtLoading = 1,
    kMtDisplay = 2
  };
  enum ThreadPurpose
  {
    kLoading = 1,
    kDisplay = 2
  };

  // The run-time class new databases are made through: the database's
  // own (null while the DGN module is not running). A host may answer a
  // class derived from it.
  virtual OdRxClass* databaseClass() const;
  // A new database bound to these services (the services must outlive it).
  // It is made through databaseClass (directly when that answers no
  // class); a class whose objects are no databases throws
  // OdError_NotThatKindOfClass naming both classes, and the refusal of a
  // class that makes no objects is passed on.
  // Before it is handed out, the resource fonts and RSC line styles these
  // services name are loaded when the process-wide maps lack them, and the
  // palette file (getColorTableFile) becomes the default palette.
  OdDgDatabasePtr createDatabase();
  // The same with contents: mode 0 leaves the database empty (what a read
  // needs), mode 1 initialises it with default model contents, a larger
  // mode initialises it without them.
  OdDgDatabasePtr createDatabase(int contentsMode);
  // A database read from a file, its multi-threading mode taken from the
  // option word's loading bit. Errors of the read propagate and no
  // database is returned.
  OdDgDatabasePtr readFile(const OdString& fileName, bool partial = false);
  // The thumbnail of a file without loading it, and its replacement in the
  // file (OdDgDatabase::readThumbnailFromFile, writeThumbnailToFile).
  bool readThumbnail(const OdString& fileName, OdDgByteArray& bitmap) const;
  bool writeThumbnail(const OdString& fileName, const OdDgByteArray& bitmap) const;
  // The thumbnail a loaded database of the file holds; false when the file
  // cannot be read or holds none.
  bool loadThumbnail(const OdString& fileName, OdDgByteArray& bitmap);

  // The library's identity, from oddgGetLibraryInfo: product and program
  // are its name, release and version its version text.
  virtual OdString product() const;
  virtual OdString program() const { return product(); }
  virtual OdString companyName() const;
  virtual OdString versionString() const;
  virtual OdString releaseString() const { return versionString(); }

  // A device that renders to a bitmap: the first graphics module of
  // "WinOpenGL.txv", "WinGDI.txv" and "WinBitmap.txv" that loads makes it.
  // None when the flags ask for both kBitmapNoOpenGL and kBitmapNoGdi
  // together, or when no module loads. `object` and `database` are not
  // used here.
  enum BitmapDeviceFlags
  {
    kBitmapNoOpenGL = 2,
    kBitmapNoGdi = 4
  };
  virtual OdGsDevicePtr createBitmapDevice(OdRxObject* object = nullptr, OdDgDatabase* database = nullptr,
                                           OdUInt32 flags = 0);
  // Sets up `builder` for B-reps of `brepKind` through the creatable class
  // "OdDgModelerGeometryCreator" a modeler module registers; eNoInterface
  // (10) when there is no such class or it makes no object.
  virtual int createBrepBuilder(OdRxObject* builder, int brepKind);

  // Messages of the library's own codes: 901 saving, 902 auditing, 903
  // loading (with `argument` in the saving text); codes up to 900 are the
  // platform's result descriptions; others name the unknown code.
  virtual OdString formatMessage(unsigned int code, const OdString& argument = OdString()) const;

  // Resource fonts and line styles. The fast font is the font that stands
  // in for a missing one; fonts come from the main resource file, then the
  // additional resource files, RSC line styles from the additional files
  // only. Each file name is found with findFile.
  virtual OdString getFastFont() const { return m_fastFont; }
  void setFastFont(const OdString& name) { m_fastFont = name; }
  virtual OdString getResourceFileName() const { return m_resourceFile; }
  void setResourceFileName(const OdString& name) { m_resourceFile = name; }
  // The getter appends to `files` (it does not empty it first).
  virtual void getResourceFiles(std::vector<OdString>& files) const
  {
    files.insert(files.end(), m_resourceFiles.begin(), m_resourceFiles.end());
  }
  void setResourceFiles(const std::vector<OdString>& files) { m_resourceFiles = files; }
  // The font that answers for any font not found: the fast font.
  virtual OdString getAlternateFontName() const { return getFastFont(); }
  // The fast font under the name callers ask for, and the font a drawing
  // without a font of its own takes: the fast font unless a host says
  // otherwise.
  virtual OdString getFastFontName() const { return getFastFont(); }
  virtual OdString getDefaultFontName() const { return getFastFontName(); }
  virtual OdString getSubstituteFont(const OdString& /*fontName*/, int /*fontKind*/) const
  {
    return getAlternateFontName();
  }
  virtual OdString getFontMapName() const { return OdString(); }
  virtual OdString mapFontName(const OdString& /*fontName*/, int /*fontKind*/) const { return OdString(); }
  // Font map and line-style map upkeep. The reset and reload forms drop the
  // process-wide map first; the add forms load one more file found by
  // findFile (false when it is not found or holds nothing of its kind).
  void resetResourceFonts() const;
  void reloadResourceFonts() const { resetResourceFonts(); }
  // Drops the process-wide font map for a fresh one that holds only the
  // fast font: the next database made loads these services' files into it.
  void releaseResourceFonts() const;
  void releaseLineStyleResources() const;
  void reloadLineStyleResources() const;
  bool addResourceFontFile(const OdString& name) const;
  bool addLineStyleFile(const OdString& name) const;

  // Further search lists a host may keep; the library only stores them.
  // The getters append.
  void getPathList(int n, std::vector<OdString>& paths) const;
  void setPathList(int n, const std::vector<OdString>& paths);
  void getPathList2(std::vector<OdString>& paths) const { getPathList(2, paths); }
  void setPathList2(const std::vector<OdString>& paths) { setPathList(2, paths); }
  void getPathList3(std::vector<OdString>& paths) const { getPathList(3, paths); }
  void setPathList3(const std::vector<OdString>& paths) { setPathList(3, paths); }
  void getPathList4(std::vector<OdString>& paths) const { getPathList(4, paths); }
  void setPathList4(const std::vector<OdString>& paths) { setPathList(4, paths); }
  void getPathList5(std::vector<OdString>& paths) const { getPathList(5, paths); }
  void setPathList5(const std::vector<OdString>& paths) { setPathList(5, paths); }
  OdString getNameSetting() const { return m_nameSetting; }
  void setNameSetting(const OdString& text) { m_nameSetting = text; }

  // Where the loader reports what it skipped or repaired; kept in order, at
  // most kMaxWarnings of them (the last one then counts the others).
  static constexpr std::size_t kMaxWarnings = 10000;
  virtual void warning(const OdString& message);
  std::vector<OdString> warnings() const;
  void clearWarnings();

  OdUInt16 getOptionFlags() const { return m_options; }
  void setOptionFlags(OdUInt16 flags) { m_options = flags; }
  bool isOptionSet(OdUInt16 mask) const { return mask ? (m_options & mask) != 0 : m_options == 0; }
  void setOption(OdUInt16 mask, bool on);
  bool multiThreadedLoad() const { return (m_options & kMtLoading) != 0; }
  // The services through which referenced DWG and DXF files are read; the
  // library's own services have none (such references then stay unread),
  // a host that reads drawings answers its own.
  virtual OdDbHostAppServices* drawingHostServices() const { return nullptr; }

  // Threads for a purpose (0: one per processor).
  virtual int numThreads(int purpose) const;
  // The meter of a read or save of `db`, handed back through
  // releaseProgressMeter when the operation's controller goes; null (the
  // default) for none.
  virtual OdDgHostAppProgressMeter* newProgressMeter(OdDgDatabase* db)
  {
    (void)db;
    return nullptr;
  }
  virtual void releaseProgressMeter(OdDgHostAppProgressMeter* meter) { (void)meter; }
  // What keeps finished undo records for a database: none here, so that
  // only the newest record can be undone.
  virtual OdDgUndoControllerPtr newUndoController() { return OdDgUndoControllerPtr(); }
  // The stream undo records are written into; null for one in memory.
  virtual OdSmartPtr<OdStreamBuf> newUndoStream() { return OdSmartPtr<OdStreamBuf>(); }
  void setNumThreads(int purpose, int count);

  // The palette file that replaces the default DGN palette
  // (odDgLoadColorPalette); empty for the built-in one.
  virtual OdString getColorTableFile() const { return m_colorTableFile; }
  void setColorTableFile(const OdString& name) { m_colorTableFile = name; }

  // Folders searched for material and palette files after the DGN's own
  // folder and findFile, and the palette files a drawing without a material
  // assignment file takes.
  void setMaterialPaths(const std::vector<OdString>& paths) { m_materialPaths = paths; }
  // Appends the list to `paths` (it does not empty it first).
  virtual void getMaterialPaths(std::vector<OdString>& paths) const
  {
    paths.insert(paths.end(), m_materialPaths.begin(), m_materialPaths.end());
  }
  void setDefaultPalettes(const std::vector<OdString>& names) { m_defaultPalettes = names; }
  virtual std::vector<OdString> getDefaultPalettes() const { return m_defaultPalettes; }
  // The first readable file of that bare name (folders the name carries
  // are dropped) in the folders given, or empty.
  static OdString findInFolders(const OdString& fileName, const std::vector<OdString>& folders);
  // The folder lists a material's palette and texture files are searched
  // in, each appended in its order to `folders`: the palette folders are
  // the material paths; texture folders and further texture folders are
  // empty unless set.
  virtual void getPaletteFolders(std::vector<OdString>& folders) const
  {
    folders.insert(folders.end(), m_materialPaths.begin(), m_materialPaths.end());
  }
  virtual void getTextureFolders(std::vector<OdString>& folders) const
  {
    folders.insert(folders.end(), m_textureFolders.begin(), m_textureFolders.end());
  }
  virtual void getExtraTextureFolders(std::vector<OdString>& folders) const
  {
    folders.insert(folders.end(), m_extraTextureFolders.begin(), m_extraTextureFolders.end());
  }
  void setTextureFolders(const std::vector<OdString>& folders) { m_textureFolders = folders; }
  void setExtraTextureFolders(const std::vector<OdString>& folders) { m_extraTextureFolders = folders; }

  // Folders of SHX and TrueType fonts, tried after the DGN's own folder.
  void setFontPaths(const std::vector<OdString>& paths) { m_fontPaths = paths; }
  // Appends the list to `paths` (it does not empty it first).
  virtual void getFontPaths(std::vector<OdString>& paths) const
  {
    paths.insert(paths.end(), m_fontPaths.begin(), m_fontPaths.end());
  }

  // The path of an existing, readable file for a name found in a DGN file,
  // or empty. Only these places are searched: the folder of `database`'s
  // file, the folders of the "ZIV_DG" environment variable and, for fonts,
  // the font paths. A name is reduced to what lies inside those folders:
  // a drive letter, an absolute start, "..", "." and empty segments never
  // lead out of them, and the process's working folder is never searched.
  virtual OdString findFile(const OdString& fileName, const OdDgDatabase* database = nullptr,
                            FindFileHint hint = kDefault) const;

  // The size of drawn thumbnails: 180 by 88 unless set.
  virtual OdUInt32 getThumbnailWidth() const { return m_thumbnailWidth; }
  virtual OdUInt32 getThumbnailHeight() const { return m_thumbnailHeight; }
  void setThumbnailWidth(OdUInt32 width) { m_thumbnailWidth = width; }
  void setThumbnailHeight(OdUInt32 height) { m_thumbnailHeight = height; }
  void setThumbnailSize(OdUInt32 width, OdUInt32 height)
  {
    m_thumbnailWidth = width;
    m_thumbnailHeight = height;
  }

  // Whether tags associated with an element hear of its transformations
  // made inside a transaction (on unless set).
  virtual bool getAssociationUpdateFlag() const { return m_notifyTags; }
  void setAssociationUpdateFlag(bool on) { m_notifyTags = on; }
  // Whether palette colours of clones into another database are mapped to
  // the nearest colour of its palette (on unless set).
  virtual bool getFlagSetting2() const { return m_flags[1]; }
  void setFlagSetting2(bool on) { m_flags[1] = on; }
  // Whether elements associated with others follow them when they change
  // (multiline points with their roots); on unless set.
  virtual bool getRecomputeAssociations() const { return m_recomputeAssociations; }
  void setRecomputeAssociations(bool on) { m_recomputeAssociations = on; }
  // Whether a transform that scales an element scales the line-style
  // scales and true widths of its line styles too (flag setting 6, on
  // unless set).
  virtual bool getScaleLineStylesWithElement() const { return m_flags[5]; }
  void setScaleLineStylesWithElement(bool on) { m_flags[5] = on; }
  bool getLineStyleScalingSwitch() const { return getScaleLineStylesWithElement(); }
  void setLineStyleScalingSwitch(bool on) { setScaleLineStylesWithElement(on); }
  // Whether standard display draws a cell carrying a solid or surface body
  // by its wire children rather than by the body (flag setting 3, off
  // unless set).
  virtual bool getSmartSolidWireDisplay() const { return m_flags[2]; }
  void setSmartSolidWireDisplay(bool on) { m_flags[2] = on; }
  // Whether a level's own override answer (its second run-time switch)
  // shows the elements on it whatever the level's display state (flag
  // setting 5, off unless set).
  virtual bool getLevelOverrideSwitch() const { return m_flags[4]; }
  void setLevelOverrideSwitch(bool on) { m_flags[4] = on; }
  // Whether reference extents are measured by drawing the attachment
  // (flag setting 8, off unless set).
  virtual bool getReferenceExtentsByDrawing() const { return m_flags[7]; }
  void setReferenceExtentsByDrawing(bool on) { m_flags[7] = on; }
  // Whether a referenced file's elements take its own colour table inside
  // the attachment (on unless a host turns it off).
  virtual bool getUseReferencePalette() const { return m_useReferencePalette; }
  void setUseReferencePalette(bool on) { m_useReferencePalette = on; }
  // Whether B-spline surfaces draw as rule lines and boundaries, and
  // surfaces and solids of projection and revolution as their boundary and
  // rule elements, rather than as shells in standard display (off unless
  // set).
  virtual bool getDrawSurfaceWireframe() const { return m_surfaceWireframe; }
  virtual void setDrawSurfaceWireframe(bool on) { m_surfaceWireframe = on; }
  // The same setting under its other name: a host that overrides the pair
  // above switches every kind of surface at once.
  bool getSurfaceWireframeMode() const { return getDrawSurfaceWireframe(); }
  void setSurfaceWireframeMode(bool on) { setDrawSurfaceWireframe(on); }
  // Grid lines per parameter direction of a tessellated surface (10).
  virtual int getSurfaceGridLines() const { return m_surfaceGridLines; }
  void setSurfaceGridLines(int count) { m_surfaceGridLines = count; }
  // The same count under its other name: the rule lines a surface draws
  // when it is asked for a negative count.
  int getDefaultRuleLines() const { return getSurfaceGridLines(); }
  void setDefaultRuleLines(int count) { setSurfaceGridLines(count); }
  // Whether levels the host shows regardless of their own switches (the
  // level's second run-time switch) lose their frozen and off states when
  // drawn as layers (off unless set).
  virtual bool getLevelDisplayOption() const { return m_levelDisplayOption; }
  void setLevelDisplayOption(bool on) { m_levelDisplayOption = on; }
  // Whether a reference shows the levels of its file that are newer than
  // its level masks when the attachment leaves that to the host (flag
  // setting 7, off unless set; the import sets it from its
  // "ShowNewXRefLevels" property).
  // Whether a reference merge maps the referenced file's colours onto the
  // host palette when asked to (on unless set).
  virtual bool getMapReferenceColors() const { return m_mapReferenceColors; }
  void setMapReferenceColors(bool on) { m_mapReferenceColors = on; }
  // Whether the clone step translates colour indices through the clone's
  // colour map (flag setting 2); a reference merge that maps colours itself
  // switches it off while it copies.
  bool getRemapColorIndexOnClone() const { return getFlagSetting2(); }
  void setRemapColorIndexOnClone(bool on) { setFlagSetting2(on); }
  virtual bool getLevelDisplayDefault() const { return m_flags[6]; }
  void setLevelDisplayDefault(bool on) { m_flags[6] = on; }
  bool getNewLevelDisplayDefault() const { return getLevelDisplayDefault(); }
  void setShowNewXRefLevels(bool on) { setLevelDisplayDefault(on); }
  // Cones drawn per viewport in standard display, and regenerated on every
  // draw while both are on (both off unless set).
  virtual bool getConeViewDependentDraw() const { return m_coneViewDependent; }
  void setConeViewDependentDraw(bool on) { m_coneViewDependent = on; }
  virtual bool getConeRegenOnEveryDraw() const { return m_coneRegenEveryDraw; }
  void setConeRegenOnEveryDraw(bool on) { m_coneRegenEveryDraw = on; }
  // Whether the host draws the standard line styles 1 to 7 of curves
  // itself, so that they are regenerated with the view (flag setting 9,
  // off unless set).
  // Half the side, in device units, of the square searched around a single
  // pick point (3 unless set).
  virtual OdUInt16 getPICKBOX() const { return m_pickBox; }
  void setPICKBOX(OdUInt16 halfSize) { m_pickBox = halfSize; }
  virtual bool getStandardLineStyleSwitch() const { return m_flags[8]; }
  void setStandardLineStyleSwitch(bool on) { m_flags[8] = on; }
  // The height and width a new drawing's text settings start with (2500).
  virtual double getDefaultTextSize() const { return m_defaultTextSize; }
  void setDefaultTextSize(double size) { m_defaultTextSize = size; }

  // The numbered settings a host may keep. Flag setting 2 is the clone
  // colour mapping above; 3 the wire display of bodies, 5 the level
  // override switch, 6 the line-style scaling of transforms, 7 the level
  // display default, 8 the reference extents by drawing, 9 the standard
  // line-style switch: the named accessors above and the numbered ones
  // read and store the same values. Defaults: flags
  // 1, 2, 4, 6, 11, 12 and 13 on, the rest off; short settings 3, 5, 2,
  // 119, 4 and 100. Numbers out of range read false or 0 and store nothing.
  static constexpr int kFlagSettings = 13;
  static constexpr int kShortSettings = 6;
  bool getFlagSetting(int n) const;
  void setFlagSetting(int n, bool on);
  OdInt16 getShortSetting(int n) const;
  void setShortSetting(int n, OdInt16 value);
  bool getFlagSetting1() const { return getFlagSetting(1); }
  void setFlagSetting1(bool on) { setFlagSetting(1, on); }
  bool getFlagSetting3() const { return getFlagSetting(3); }
  void setFlagSetting3(bool on) { setFlagSetting(3, on); }
  bool getFlagSetting4() const { return getFlagSetting(4); }
  void setFlagSetting4(bool on) { setFlagSetting(4, on); }
  bool getFlagSetting5() const { return getFlagSetting(5); }
  void setFlagSetting5(bool on) { setFlagSetting(5, on); }
  bool getFlagSetting6() const { return getFlagSetting(6); }
  void setFlagSetting6(bool on) { setFlagSetting(6, on); }
  bool getFlagSetting7() const { return getFlagSetting(7); }
  void setFlagSetting7(bool on) { setFlagSetting(7, on); }
  bool getFlagSetting8() const { return getFlagSetting(8); }
  void setFlagSetting8(bool on) { setFlagSetting(8, on); }
  bool getFlagSetting9() const { return getFlagSetting(9); }
  void setFlagSetting9(bool on) { setFlagSetting(9, on); }
  bool getFlagSetting10() const { return getFlagSetting(10); }
  void setFlagSetting10(bool on) { setFlagSetting(10, on); }
  bool getFlagSetting11() const { return getFlagSetting(11); }
  void setFlagSetting11(bool on) { setFlagSetting(11, on); }
  bool getFlagSetting12() const { return getFlagSetting(12); }
  void setFlagSetting12(bool on) { setFlagSetting(12, on); }
  bool getFlagSetting13() const { return getFlagSetting(13); }
  void setFlagSetting13(bool on) { setFlagSetting(13, on); }
  OdInt16 getShortSetting1() const { return getShortSetting(1); }
  void setShortSetting1(OdInt16 v) { setShortSetting(1, v); }
  OdInt16 getShortSetting2() const { return getShortSetting(2); }
  void setShortSetting2(OdInt16 v) { setShortSetting(2, v); }
  OdInt16 getShortSetting3() const { return getShortSetting(3); }
  void setShortSetting3(OdInt16 v) { setShortSetting(3, v); }
  OdInt16 getShortSetting4() const { return getShortSetting(4); }
  void setShortSetting4(OdInt16 v) { setShortSetting(4, v); }
  OdInt16 getShortSetting5() const { return getShortSetting(5); }
  void setShortSetting5(OdInt16 v) { setShortSetting(5, v); }
  OdInt16 getShortSetting6() const { return getShortSetting(6); }
  void setShortSetting6(OdInt16 v) { setShortSetting(6, v); }

private:
  bool m_notifyTags = true;
  bool m_flags[kFlagSettings] = {true, true, false, true, false, true, false, false, false, false, true, true, true};
  OdInt16 m_shorts[kShortSettings] = {3, 5, 2, 119, 4, 100};
  bool m_recomputeAssociations = true;
  OdUInt16 m_pickBox = 3;
  bool m_surfaceWireframe = false;
  int m_surfaceGridLines = 10;
  bool m_coneViewDependent = false;
  bool m_coneRegenEveryDraw = false;
  double m_defaultTextSize = 2500.0;
  bool m_levelDisplayOption = false;
  bool m_mapReferenceColors = true;
  OdUInt32 m_thumbnailWidth = 180;
  OdUInt32 m_thumbnailHeight = 88;
  mutable std::mutex m_mutex;
  std::vector<OdString> m_warnings;
  std::size_t m_droppedWarnings = 0;
  std::vector<OdString> m_fontPaths;
  OdString m_colorTableFile;
  std::vector<OdString> m_materialPaths;
  std::vector<OdString> m_textureFolders;
  std::vector<OdString> m_extraTextureFolders;
  std::vector<OdString> m_defaultPalettes;
  bool m_useReferencePalette = true;
  OdUInt16 m_options = 0;
  OdString m_fastFont = OdString("CHAR_FAST_FONT");
  OdString m_resourceFile = OdString("ustation.rsc");
  std::vector<OdString> m_resourceFiles;
  std::vector<OdString> m_pathLists[4];
  OdString m_nameSetting;
  int m_loadThreads = 0;
  int m_displayThreads = 0;
};
typedef OdSmartPtr<OdDgHostAppServices> OdDgHostAppServicesPtr;

// A plain host with default settings.
OdDgHostAppServicesPtr odDgCreateHostAppServices();
