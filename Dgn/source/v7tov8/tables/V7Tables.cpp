// The model, views, levels, line style names and colour table a converted
// V7 design file starts from.
#include "v7tov8/tables/V7Tables.h"

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGeVector3d.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgNewObject.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelRecord.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"
#include "models/DgViewRecord.h"
#include "models/DgViewTables.h"
#include "v7io/Dgn7IOModule.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/settings/IsffSettings.h"
#include "v7io/tables/IsffTables.h"
#include "v7tov8/V7ToV8Converter.h"

namespace
{
// The first record of a list of that type and level; holes are passed over.
CRecHeader* findRecord(I_dgRecordsList* records, OdUInt16 type, OdUInt16 level)
{
  if (!records)
    return nullptr;
  for (OdUInt32 i = 0, n = records->getCount(); i < n; ++i)
  {
    CRecHeader* r = records->getAt(i);
    if (r && r->getType() == type && r->getLevel() == level)
      return r;
  }
  return nullptr;
}

I_dgSettings* designSettings(I_dgRecordsList* records)
{
  return records ? odIsffInterface<I_dgSettings>(records->getDesignHeader()) : nullptr;
}

OdDgModelPtr activeModel(OdDgDatabase* database)
{
  const OdDgElementId id = database->getActiveModelId();
  if (id.isNull())
    throw OdError(eNullObjectId);
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    throw OdError(eWasErased);
  OdDgModelPtr model = OdDgModel::cast(e.get());
  if (model.isNull())
    throw OdError_NotThatKindOfClass(e->isA(), OdDgModel::desc());
  return model;
}

// Runs one step of the set-up; a step that fails is reported and the
// conversion goes on from the database as the step left it.
void runStep(OdDgDatabase* database, const wchar_t* what, const std::function<void()>& step)
{
  try
  {
    step();
  }
  catch (const OdError& e)
  {
    OdString text;
    text.format(L"%ls were not all set up: %ls", what, e.description().c_str());
    OdDgDgnV7ToV8Converter::warning(database, text);
  }
}

OdGeMatrix3d matrixOf(const double* m)
{
  OdGeMatrix3d r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r(i, j) = m[3 * i + j];
  return r;
}

std::array<double, 9> rowsOf(const OdGeMatrix3d& m)
{
  std::array<double, 9> a{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      a[3 * i + j] = m(i, j);
  return a;
}

// The rotation a V7 view is drawn with: a stored rotation that cannot be
// inverted (a view never set up stores zeros) shows the plan view.
OdGeMatrix3d viewRotation(const I_dgViewInfo& view)
{
  const OdGeMatrix3d r = matrixOf(view.getRotation());
  return std::fabs(r.det()) <= 1e-10 ? OdGeMatrix3d() : r;
}

OdGeVector3d rotate(const OdGeMatrix3d& r, const OdGeVector3d& v)
{
  return OdGeVector3d(r(0, 0) * v.x + r(0, 1) * v.y + r(0, 2) * v.z, r(1, 0) * v.x + r(1, 1) * v.y + r(1, 2) * v.z,
                      r(2, 0) * v.x + r(2, 1) * v.y + r(2, 2) * v.z);
}

void convertCamera(OdDgView& view, const OdGeMatrix3d& r, const I_dgViewInfo& v7, const IsffAppHeaderEntry& camera)
{
  const double angle = camera.e3to7[0];
  const double focal = camera.e3to7[1];
  const OdGePoint3d eye(camera.e3to7[2], camera.e3to7[3], camera.e3to7[4]);
  view.setCameraOn(true);
  view.setCameraPosition({{eye.x, eye.y, eye.z}});
  view.setCameraRotation(rowsOf(r));
  // A camera without an angle keeps the one the view has.
  if (std::fabs(angle) > 1e-10)
    view.setCameraLensAngle(angle);
  view.setCameraFocalLength(focal);
  const OdGeVector3d d = rotate(r, v7.getOrigin() - eye);
  const OdGePoint3d delta = v7.getDelta();
  const double left = std::min(d.x, d.x + delta.x), right = std::max(d.x, d.x + delta.x);
  const double bottom = std::min(d.y, d.y + delta.y), top = std::max(d.y, d.y + delta.y);
  view.setCameraVisibleRectangle({{left, bottom, right, top}});
  // The clipping planes of a camera at the focal distance from the centre
  // of the rectangle; without a focal length the planes stay unscaled.
  const double cx = (left + right) / 2.0, cy = (bottom + top) / 2.0;
  const double c = std::sqrt(cx * cx + cy * cy);
  const double k = std::fabs(focal) > 1e-10 ? std::sqrt((c / focal) * (c / focal) + 1.0) : 1.0;
  view.setCameraBackClippingDistance(d.z < 0.0 ? -d.z : -d.z / k);
  view.setCameraFrontClippingDistance(delta.z > 0.0 ? -(d.z + delta.z) : delta.z / k);
}

void convertOrthography(CDGView& view, const OdGeMatrix3d& r, const I_dgViewInfo& v7)
{
  view.setOrthographyRotation(rowsOf(r));
  const OdGeVector3d low = rotate(r, v7.getOrigin().asVector());
  const OdGePoint3d delta = v7.getDelta();
  view.setOrthographyVisibleBox({{low.x, low.y, low.z}}, {{low.x + delta.x, low.y + delta.y, low.z + delta.z}});
}

// The view group the views go into: the active one, else the one the active
// model has or gets (the one made with a new database's model).
OdDgViewGroupPtr activeViewGroup(OdDgDatabase* database)
{
  OdDgElementId id = database->getActiveViewGroupId();
  if (id.isNull())
  {
    OdDgModelPtr model = activeModel(database);
    const OdDgElementId made = model->getViewGroup(true);
    database->setActiveModelId(model->elementId());
    id = database->getActiveViewGroupId();
    if (id.isNull())
      id = made;
  }
  if (id.isNull())
    throw OdError(eNullObjectId);
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    throw OdError(eWasErased);
  OdDgViewGroupPtr group = OdDgViewGroup::cast(e.get());
  if (group.isNull())
    throw OdError_NotThatKindOfClass(e->isA(), OdDgViewGroup::desc());
  return group;
}

// One view of the group from stored view `v` of the design file header.
void convertView(const OdDgElementId& id, int v, I_dgRecordsList* records, const I_dgViewInfo& v7,
                 const I_dgViewsLayout* layout)
{
  const OdGeMatrix3d r = viewRotation(v7);
  const OdUInt16 flags = v7.getFlags();
  OdDgElementPtr e = id.openObject();
  OdDgViewPtr view = OdDgView::cast(e.get());
  if (view.isNull())
    throw OdError_NotThatKindOfClass(e.isNull() ? nullptr : e->isA(), OdDgView::desc());

  // The camera of each view is kept in the application header.
  I_dgAppHeader* app = odIsffInterface<I_dgAppHeader>(findRecord(records, 66, 9));
  IsffAppHeaderData cameras;
  if (app)
    app->getData(cameras);
  const IsffAppHeaderEntry& camera = cameras.entries[v];
  const bool withCamera = app && (camera.e0 & (1 << 22)) != 0;
  if (withCamera)
    convertCamera(*view, r, v7, camera);

  // The orthography, the display switches V7 has (the others stay as a
  // new view has them) and the window: the view's record is written once
  // for all of them, as many times as there are views in every file.
  OdUInt32 switches = 0;
  for (int bit : {0, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14})
    switches |= 1u << bit;
  const OdUInt32 flag16 = 1u << 16;
  const OdUInt32 values = (flags & switches) | (app && (camera.e0 & (1 << 16)) != 0 ? flag16 : 0u);
  // The clip switches off: their "cleared" bits set.
  const OdUInt32 clips = (1u << 18) | (1u << 19) | (1u << 20);
  const IsffViewRect* rect = layout ? layout->getViewRect(v) : nullptr;
  // An orthography the view refuses leaves it untouched, unchanged and not
  // opened for the change, as its setters leave it: tried on a copy first.
  if (!withCamera)
  {
    CDGView probe = view->fields();
    convertOrthography(probe, r, v7);
  }
  view->changeFields([&](CDGView& fields) {
    if (!withCamera)
      convertOrthography(fields, r, v7);
    fields.setFlag1Bits(switches | flag16, values);
    fields.setFlag2Bits(clips, clips);
    if (rect)
      fields.setDeviceRectangle({{rect->x0, rect->y0, rect->x1, rect->y1}});
  });
  // Bit 63 of the mask would be a level 64, which V7 has not.
  const OdUInt64 mask = v7.getLevelMask();
  std::vector<std::pair<OdUInt32, bool>> levels;
  for (OdUInt32 level = 1; level <= 63; ++level)
    levels.emplace_back(level, ((mask >> (level - 1)) & 1) != 0);
  view->setLevelsVisible(levels);
}
} // namespace

// ---------------------------------------------------------------------------

UnitDefinition odDgV7UnitDefinition(unsigned kind)
{
  static const struct
  {
    unsigned kind;
    double numerator, denominator;
    OdUInt32 system;
  } kUnits[] = {{2, 1, 1000.0, 2},         {4, 10, 1.0, 2},       {5, 100, 1.0, 2},
                {6, 1000, 1.0, 2},         {7, 1000000, 1.0, 2},  {10, 10000, 16093440.0, 1},
                {11, 10000, 9144.0, 1},    {12, 10000, 3048.0, 1}, {13, 10000, 254.0, 1},
                {15, 39370, 12000.0, 1},   {16, 10000000000.0, 254.0, 1}};
  UnitDefinition def;
  def.base = 1;
  def.system = 2;
  def.numerator = 1.0;
  def.denominator = 1.0;
  for (const auto& row : kUnits)
    if (row.kind == kind)
    {
      def.numerator = row.numerator;
      def.denominator = row.denominator;
      def.system = row.system;
    }
  return def;
}

void odDgV7SetUpModel(OdDgDatabase* database, OdDgDgnV7ToV8Converter& converter, I_dgRecordsList* records)
{
  I_dgSettings* settings = designSettings(records);
  if (!database || !settings)
    return;
  OdDgModelPtr model = activeModel(database);
  model->setName(OdString(L"Default"));
  model->setType(0);
  // A V7 file gives its model no time of its own.
  model->setTimeStamp(0.0);

  IsffWorkingUnits units;
  settings->getWorkingUnits(units);
  // Counts of zero (or below) would make units the model refuses: a file
  // without them counts in the units of a new V7 file.
  if (units.masterUnitName.isEmpty())
    units.masterUnitName = L"mu";
  if (units.subUnitName.isEmpty())
    units.subUnitName = L"su";
  if (units.uorsPerSubUnit <= 0)
    units.uorsPerSubUnit = 1000;
  if (units.subUnitsPerMaster <= 0)
    units.subUnitsPerMaster = 10;
  const UnitDefinition master = odDgV7UnitDefinition(odDgV7MasterUnitKind(units));
  const double uorsPerStorage = double(units.subUnitsPerMaster) * double(units.uorsPerSubUnit);
  converter.setUorsPerMaster(uorsPerStorage);

  OdDgStorageUnitDefinition storage;
  storage.base = 1;
  storage.system = master.system;
  storage.numerator = master.numerator;
  storage.denominator = master.denominator;
  storage.uorPerStorage = uorsPerStorage;
  model->setStorageUnit(storage);
  UnitDefinition m = master;
  m.label = units.masterUnitName;
  model->setMasterUnit(m);
  UnitDefinition sub = master;
  sub.numerator = master.numerator * double(units.subUnitsPerMaster);
  sub.label = units.subUnitName;
  model->setSubUnit(sub);
  // The elements arrive in units of resolution; the driver moves the model
  // to master units once they are all there.
  model->setWorkingUnitKind(0);

  // A 2D design file has no depth: the header's third origin word means
  // nothing there (some writers leave the 3D seed's there), and taken would
  // lift every element of the drawing by it.
  OdGePoint3d origin = settings->getGlobalOrigin();
  if (!settings->is3d())
    origin.z = 0.0;
  model->setGlobalOrigin(model->convertUORsToWorkingUnits(origin));
}

void OdDgDgnV7ToV8Converter::convertViews(OdDgDatabase* database, I_dgRecordsList* records)
{
  I_dgSettings* settings = designSettings(records);
  if (!database || !settings)
    return;
  OdDgViewGroupPtr group = activeViewGroup(database);
  I_dgViewsLayout* layout = odIsffInterface<I_dgViewsLayout>(findRecord(records, 66, 7));
  group->setName(OdString(L"Default view group"));
  group->setDescription(OdString(L"Created by Dgn7 converter"));

  const std::vector<OdDgElementId> views = group->getViewIds();
  for (std::size_t v = 0; v < views.size() && v < 8; ++v)
  {
    // A view the database refuses is reported; the others still come.
    try
    {
      convertView(views[v], static_cast<int>(v), records, *settings->getViewInfo(static_cast<OdUInt16>(v)), layout);
    }
    catch (const OdError& e)
    {
      OdString text;
      text.format(L"view %d was not converted: %ls", int(v), e.description().c_str());
      OdDgDgnV7ToV8Converter::warning(database, text);
    }
  }
}

I_dgNamedLevel* OdDgDgnV7ToV8Converter::findNamedLevelRecord(I_dgRecordsList* records)
{
  return odIsffInterface<I_dgNamedLevel>(findRecord(records, 66, 6));
}

I_dgColorMap* OdDgDgnV7ToV8Converter::colorMapRecord(I_dgRecordsList* records)
{
  return records ? odIsffInterface<I_dgColorMap>(records->getColorMap()) : nullptr;
}

void odDgV7ConvertLevels(OdDgDatabase* database, I_dgRecordsList* records)
{
  if (!database || !designSettings(records))
    return;
  OdSmartPtr<OdDgLevelTable> table = database->getLevelTable(kDgOpenForWrite);
  if (table.isNull())
    throw OdError(eNullObjectPointer);
  // The first level symbology record of the file, found without making one.
  I_dgLevelSymbology* symbology = odIsffInterface<I_dgLevelSymbology>(findRecord(records, 10, 0));
  if (!symbology)
    for (OdUInt32 i = 0, n = records->getCount(); i < n && !symbology; ++i)
      if (CRecHeader* r = records->getAt(i))
        if (r->getType() == 10)
          symbology = odIsffInterface<I_dgLevelSymbology>(r);

  std::array<OdString, 63> names, descriptions;
  if (I_dgNamedLevel* named = OdDgDgnV7ToV8Converter::findNamedLevelRecord(records))
    for (OdUInt32 i = 0, n = named->getLevelEntryCount(); i < n; ++i)
    {
      const OdUInt16 number = named->getLevelNumber(i);
      if (number >= 1 && number <= 63)
      {
        names[number - 1] = named->getLevelName(i);
        descriptions[number - 1] = named->getLevelComment(i);
      }
    }

  // The names the table holds, kept here as levels are added: asking the
  // table for each candidate name looked through its records again.
  std::set<std::wstring> taken;
  for (const OdDgElementId& id : table->childIds())
    if (!id.isNull() && !id.isErased())
      if (OdDgTableRecordPtr record = OdDgTableRecord::cast(id.openObject().get()))
        taken.insert(record->getName().c_str());
  for (int level = 1; level <= 63; ++level)
  {
    OdString base = names[level - 1];
    if (base.isEmpty())
      base.format(L"Level %d", level);
    OdString name = base;
    for (int counter = 0; taken.count(name.c_str()) != 0; ++counter)
      name.format(L"%ls-%d", base.c_str(), counter);
    try
    {
      OdDgLevelTableRecordPtr record = odDgNewObject<OdDgLevelTableRecord>();
      record->setName(name);
      record->setDescription(descriptions[level - 1]);
      // The switches and the symbology in one rewrite of the record. The
      // level keeps its V7 number as its entry id (and number), which the
      // elements name it by, whether or not a level before it was left
      // out; the table need not look for a free one.
      record->changeFields([&](CDGLevel& l) {
        l.setEntryId(OdUInt32(level));
        l.setNumber(OdUInt32(level));
        l.setIsDisplayed(1);
        if (symbology)
        {
          const OdUInt16 word = symbology->getSymbology(level);
          l.setUseOverrideColor(symbology->getFlag16Clear() ? 1 : 0);
          l.setUseOverrideLineStyle(symbology->getFlag17() ? 1 : 0);
          l.setUseOverrideLineWeight(symbology->getFlag18() ? 1 : 0);
          l.setElementColorIndex(word >> 8);
          l.setElementLineStyleEntryId(word & 0x7);
          l.setElementLineWeight((word >> 3) & 0x1F);
        }
        l.setFlag(CDGLevel::kPlotted, true);
        l.setFlag(0x4000, false);
        l.setFlag(0x0400, false);
      });
      // The views have their masks from the file already.
      table->add(record.get(), true);
      taken.insert(name.c_str());
    }
    catch (const OdError& e)
    {
      OdString text;
      text.format(L"level %d (%ls) was left out: %ls", level, name.c_str(), e.description().c_str());
      OdDgDgnV7ToV8Converter::warning(database, text);
    }
  }

  const OdDgElementId defaultId = table->getAt(OdUInt32(CDGLevel::kDefaultEntryId));
  if (OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(defaultId.openObject().get()))
    level->changeFields([](CDGLevel& l) {
      l.setUseOverrideColor(1);
      l.setUseOverrideLineStyle(1);
      l.setUseOverrideLineWeight(1);
      l.setFlag(CDGLevel::kPlotted, true);
      l.setFlag(0x4000, false);
      l.setFlag(0x0400, false);
    });
}

void odDgV7ConvertColorTable(OdDgDatabase* database, I_dgRecordsList* records)
{
  I_dgColorMap* map = OdDgDgnV7ToV8Converter::colorMapRecord(records);
  if (!database || !map)
    return;
  OdSmartPtr<OdDgColorTable> table = database->getColorTable(kDgOpenForWrite);
  if (table.isNull())
    return;
  const OdUInt8* rgb = map->getColorsForRead();
  // V7 keeps the background first; V8 keeps it last.
  std::vector<OdUInt32> palette(256);
  for (int i = 0; i < 256; ++i)
  {
    const OdUInt8* t = rgb + 3 * ((i + 1) % 256);
    palette[i] = OdUInt32(t[0]) | (OdUInt32(t[1]) << 8) | (OdUInt32(t[2]) << 16);
  }
  table->setPalette(palette);
}

void odDgV7ConvertLineStyleNames(OdDgDgnV7ToV8Converter* converter, I_dgRecordsList* records,
                                 OdDgDatabase* database)
{
  if (!converter || !records || !database)
    throw OdError(eInvalidInput);
  converter->clearLineStyles();
  OdSmartPtr<OdDgLineStyleTable> table = database->getLineStyleTable(kDgOpenForWrite);
  if (table.isNull())
    throw OdError(eNullObjectPointer);
  for (OdUInt32 i = 0, n = records->getCount(); i < n; ++i)
  {
    CRecHeader* r = records->getAt(i);
    I_dgCustLineStyles* styles =
      r && r->getType() == 66 && r->getLevel() == 23 ? odIsffInterface<I_dgCustLineStyles>(r) : nullptr;
    if (!styles)
      continue;
    for (OdUInt32 j = 0, count = styles->getEntryCount(); j < count; ++j)
    {
      const IsffLineStyleEntry entry = *styles->getEntry(j);
      if (entry.name.isEmpty())
        continue;
      // Element linkages name custom styles by the low 28 bits.
      const int number = entry.number & 0x0FFFFFFF;
      const OdDgElementId found = table->getAt(entry.name);
      if (found.isNull())
      {
        OdDgLineStyleTableRecordPtr style = odDgNewObject<OdDgLineStyleTableRecord>();
        style->setName(entry.name);
        database->addElement(style.get(), 0, table->elementId());
        const OdResult res = table->add(style.get());
        if (res != eOk)
          throw OdError(res);
        converter->addLineStyle(number, static_cast<int>(style->getEntryId()));
      }
      else
      {
        OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(found.openObject().get());
        if (style.isNull())
          throw OdError(eNotThatKindOfClass);
        converter->addLineStyle(number, static_cast<int>(style->getEntryId()));
      }
    }
  }
}

void OdDgDgnV7ToV8Converter::convertDesignHeader(OdDgn7IOModuleImpl* module, OdDgDatabase* database,
                                                 OdDgDgnV7ToV8Converter& converter, OdDgn7ReadContext& openedFile)
{
  (void)module;
  I_dgRecordsList* records = openedFile.getRecords();
  if (!database || !designSettings(records))
    return;
  runStep(database, L"the model and its units", [&] { odDgV7SetUpModel(database, converter, records); });
  runStep(database, L"the views", [&] { OdDgDgnV7ToV8Converter::convertViews(database, records); });
  runStep(database, L"the levels", [&] { odDgV7ConvertLevels(database, records); });
  runStep(database, L"the tag sets", [&] { converter.convertTagSets(records, database); });
  runStep(database, L"the line style names", [&] { odDgV7ConvertLineStyleNames(&converter, records, database); });
  runStep(database, L"the colours", [&] { odDgV7ConvertColorTable(database, records); });
}
