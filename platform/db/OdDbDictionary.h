// Non-graphical objects: dictionaries (named, ordered collections of
// objects), extended records, layouts with their plot settings, raster image
// definitions, and proxies for every other object class a file holds.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "OdDbObject.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"

class OdGiRasterImage;

class OdDbDictionaryIterator : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbDictionaryIterator)
public:
  virtual OdString name() const = 0;
  virtual OdDbObjectId objectId() const = 0;
  virtual OdDbObjectPtr getObject(OdDb::OpenMode openMode = OdDb::kForRead) = 0;
  virtual bool done() const = 0;
  virtual bool next() = 0;
};
typedef OdSmartPtr<OdDbDictionaryIterator> OdDbDictionaryIteratorPtr;

class OdDbDictionary : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbDictionary)
public:
  OdString dxfName() const override;
  // Entries keep the order they were added in; names compare ignoring case.
  OdDbObjectId getAt(const OdString& name) const;
  OdDbObjectPtr getAt(const OdString& name, OdDb::OpenMode openMode) const;
  bool has(const OdString& name) const;
  bool has(const OdDbObjectId& id) const;
  OdString nameAt(const OdDbObjectId& id) const;
  OdUInt32 numEntries() const;
  // Adds (or replaces) the entry. A new object joins the dictionary's
  // database, owned by the dictionary. Needs write access.
  OdDbObjectId setAt(const OdString& name, OdDbObject* pObject);
  // Adds an entry for an object already in the database (readers).
  void setAtId(const OdString& name, const OdDbObjectId& id, bool hardOwner = true);
  OdDbObjectId remove(const OdString& name);
  bool setName(const OdString& oldName, const OdString& newName);
  OdDbDictionaryIteratorPtr newIterator() const;
  // Whether the dictionary owns its entries (group 280).
  bool isTreatElementsAsHard() const;
  void setTreatElementsAsHard(bool hard);

protected:
  OdDbDictionary();

private:
  friend class OdDbDxfReader;
  friend class OdDbDxfWriter;
  friend class DictionaryIterator;
  friend class DbTransactionLog;
  struct Entry
  {
    OdString name;
    OdDbObjectId id;
    bool hard = true;
  };
  // Position in m_entries of each case-folded name: a drawing's large
  // dictionaries are filled one entry at a time and looked up by name.
  std::size_t findEntry(const OdString& name) const;
  void reindexFrom(std::size_t first);
  std::vector<Entry> m_entries;
  std::unordered_map<std::wstring, std::size_t> m_byKey;
  bool m_hard = false;
};
typedef OdSmartPtr<OdDbDictionary> OdDbDictionaryPtr;

class OdDbDictionaryWithDefault : public OdDbDictionary
{
  DB_DECLARE_MEMBERS(OdDbDictionaryWithDefault)
public:
  OdString dxfName() const override;
  OdDbObjectId defaultId() const;

protected:
  OdDbDictionaryWithDefault();
};

// An extended record: application data as DXF groups (codes 1 to 369 and
// 1000 upward, without subclass markers).
class OdDbXrecord : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbXrecord)
public:
  OdString dxfName() const override;
  OdDbDxfGroups rbChain() const;
  void setFromRbChain(const OdDbDxfGroups& groups);

protected:
  OdDbXrecord();
};
typedef OdSmartPtr<OdDbXrecord> OdDbXrecordPtr;

class OdDbPlotSettings : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbPlotSettings)
public:
  enum PlotPaperUnits
  {
    kInches = 0,
    kMillimeters = 1,
    kPixels = 2
  };
  enum PlotRotation
  {
    k0degrees = 0,
    k90degrees = 1,
    k180degrees = 2,
    k270degrees = 3
  };
  enum PlotType
  {
    kDisplay = 0,
    kExtents = 1,
    kLimits = 2,
    kView = 3,
    kWindow = 4,
    kLayout = 5
  };
  OdString dxfName() const override;
  OdString getPlotSettingsName() const;
  OdString getPlotCfgName() const;
  OdString getCanonicalMediaName() const;
  void getPlotPaperSize(double& width, double& height) const;
  void getPlotPaperMargins(double& left, double& bottom, double& right, double& top) const;
  PlotPaperUnits plotPaperUnits() const;
  PlotRotation plotRotation() const;
  PlotType plotType() const;
  OdString getCurrentStyleSheet() const;
  void setCurrentStyleSheet(const OdString& styleSheet);
  OdGePoint2d getPlotOrigin() const;
  void getCustomPrintScale(double& numerator, double& denominator) const;
  bool useStandardScale() const;
  int stdScaleType() const;

protected:
  OdDbPlotSettings();
};
typedef OdSmartPtr<OdDbPlotSettings> OdDbPlotSettingsPtr;

class OdDbLayout : public OdDbPlotSettings
{
  DB_DECLARE_MEMBERS(OdDbLayout)
public:
  OdString dxfName() const override;
  OdString getLayoutName() const;
  void setLayoutName(const OdString& name);
  int getTabOrder() const;
  void setTabOrder(int order);
  bool modelType() const;
  // The block definition (model space or a paper space) of the layout.
  OdDbObjectId getBlockTableRecordId() const;
  void setBlockTableRecordId(const OdDbObjectId& id);
  OdDbObjectId activeViewportId() const;
  OdGePoint2d getLimitsMin() const;
  OdGePoint2d getLimitsMax() const;
  OdGePoint3d getExtMin() const;
  OdGePoint3d getExtMax() const;
  // The viewports of the layout's block, overall one first.
  OdDbObjectIdArray getViewportArray() const;

protected:
  OdDbLayout();
};
typedef OdSmartPtr<OdDbLayout> OdDbLayoutPtr;

class OdDbRasterImageDef : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbRasterImageDef)
public:
  OdString dxfName() const override;
  OdString sourceFileName() const;
  void setSourceFileName(const OdString& path);
  OdGePoint2d size() const;
  OdGePoint2d resolutionMMPerPixel() const;
  bool isLoaded() const;
  // The resolution units of the image (0 none, 2 mm, 5 inches, ...).
  int resolutionUnits() const;

  // The image the definition stands for: its pixels, or only a
  // description of them. Setting one keeps its pixel size, its resolution
  // units and whether it holds pixels (loaded) in the definition; none
  // leaves the definition unloaded with the last known size, so that a
  // copy of the drawing still tells readers how many pixels it spans.
  void setImage(const std::shared_ptr<OdGiRasterImage>& image);
  std::shared_ptr<OdGiRasterImage> image() const { return m_image; }
  // Reads the source file, its name alone looked for by the database's
  // host services (in their own folders): eOk with the image set;
  // eNoDatabase outside a database or without services, eFileNotFound
  // when nothing is found, eInvalidInput when the file found holds no
  // image. The definition is unchanged on failure.
  OdResult load();

protected:
  OdDbRasterImageDef();

private:
  std::shared_ptr<OdGiRasterImage> m_image;
};
typedef OdSmartPtr<OdDbRasterImageDef> OdDbRasterImageDefPtr;

class OdDbPlaceHolder : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbPlaceHolder)
public:
  OdString dxfName() const override;

protected:
  OdDbPlaceHolder();
};

// The sun of a viewport's lighting (kept as data; never drawn).
class OdDbSun : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbSun)
public:
  OdString dxfName() const override;

protected:
  OdDbSun();
};

// Any other object: kept with its record name and groups.
class OdDbProxyObject : public OdDbObject
{
  DB_DECLARE_MEMBERS(OdDbProxyObject)
public:
  OdString dxfName() const override;
  OdString originalDxfName() const;
  void setOriginalDxfName(const OdString& name);

protected:
  OdDbProxyObject();

private:
  OdString m_dxfName;
};
typedef OdSmartPtr<OdDbProxyObject> OdDbProxyObjectPtr;
