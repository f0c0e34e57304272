#include "elements/DgElement.h"

#include <cmath>
#include <mutex>

#include "tables/DgColorTable.h"
#include "database/DgDatabase.h"
#include "cells/DgAnnotationCells.h"
#include "elements/DgGraphicsElementPE.h"
#include "models/DgModelReactor.h"
#include "models/DgModelRecord.h"
#include "references/DgReferenceRecord.h"
#include "OdGsDevice.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGeTol.h"
#include "OdGePoint2d.h"
#include "OdGeVector2d.h"
#include "OdGeVector3d.h"
#include "models/DgViewClasses.h"
#include "tables/DgTables.h"
#include "elements/DgOwnRecordElements.h"
#include "variables/DgVariablesList.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
struct StandardUnit
{
  const char* label;
  double numerator;
  double denominator;
  OdUInt32 system;
};
// Codes 1 to 16 in order; all are based on the metre.
const StandardUnit kStandardUnits[16] = {
  {"Mm", 1, 1000000, 2},    {"km", 1, 1000, 2},        {"m", 1, 1, 2},          {"dm", 10, 1, 2},
  {"cm", 100, 1, 2},        {"mm", 1000, 1, 2},        {"um", 1000000, 1, 2},   {"nm", 1e9, 1, 2},
  {"pm", 1e12, 1, 2},       {"mi", 10000, 16093440, 1}, {"yd", 10000, 9144, 1},  {"ft", 10000, 3048, 1},
  {"in", 10000, 254, 1},    {"mil", 10000000, 254, 1}, {"sf", 39370, 12000, 1}, {"ui", 1e10, 254, 1},
};

bool near(double a, double b)
{
  return std::fabs(a - b) <= 1e-10;
}

OdGePoint3d pointOf(const std::array<double, 3>& a)
{
  return OdGePoint3d(a[0], a[1], a[2]);
}

std::array<double, 3> arrayOf(const OdGePoint3d& p)
{
  return {{p.x, p.y, p.z}};
}

// A unit the model can convert with: its label names it in the header.
void checkLabel(const UnitDefinition& def)
{
  if (def.label.isEmpty())
    throw OdError(eInvalidInput);
}
} // namespace

namespace
{
// While a unit definition changes, a model working in that unit works in
// UORs; it goes back to the unit afterwards, also when the change failed.
class WorkingUnitDetour
{
public:
  WorkingUnitDetour(OdDgModel& model, int kind) : m_model(model), m_kind(kind)
  {
    m_active = model.getWorkingUnitKind() == kind;
    if (m_active)
      m_model.setWorkingUnitKind(0);
  }
  ~WorkingUnitDetour()
  {
    if (!m_active)
      return;
    try
    {
      m_model.setWorkingUnitKind(m_kind);
    }
    catch (const OdError&)
    {
      // The model stays in UORs; a destructor passes no error on.
    }
  }
  WorkingUnitDetour(const WorkingUnitDetour&) = delete;
  WorkingUnitDetour& operator=(const WorkingUnitDetour&) = delete;

private:
  OdDgModel& m_model;
  int m_kind;
  bool m_active = false;
};
} // namespace

int UnitDefinition::getStandardUnitCode() const
{
  if (base != 1)
    return 0;
  for (int i = 0; i < 16; ++i)
  {
    const StandardUnit& u = kStandardUnits[i];
    if (system == u.system && near(numerator, u.numerator) && near(denominator, u.denominator))
      return i + 1;
  }
  return 0;
}

bool odDgGetStandardUnitDefinition(int code, UnitDefinition& def)
{
  if (code < 1 || code > 16)
    return false;
  const StandardUnit& u = kStandardUnits[code - 1];
  def.base = 1;
  def.system = u.system;
  def.numerator = u.numerator;
  def.denominator = u.denominator;
  def.label = OdString(u.label);
  return true;
}

// ---------------------------------------------------------------------------
// The record under the model

CDGModel OdDgModel::fields() const
{
  CDGModel m;
  m.setEntryId(m_number);
  m.setWorkingUnitKind(m_workingUnitKind);
  // A name given apart survives a header that carries none.
  m.setStringLinkage(CDGModel::kNameKey, m_name);
  m.setStringLinkage(CDGModel::kDescriptionKey, m_description);
  m.setTableFlag3(m_tableFlag3);
  m.setTableExtra(m_tableExtra);
  if (m_headerData.size() >= CDGModel::kFixedSize)
    m.readFromStream(&m_headerData);
  return m;
}

template <class F> void OdDgModel::change(F f)
{
  assertWriteEnabled();
  CDGModel m = fields();
  const bool full = m_headerData.size() >= CDGModel::kFixedSize;
  // The bytes the header would have unchanged: a value set to what it
  // holds leaves the stored header as it is.
  const OdDgModelBytes before = full ? CDGModel(m).toStreamAsIs() : OdDgModelBytes();
  if (!f(m))
    return;
  // The table's own fields live beside the header, not in it.
  m_tableFlag3 = m.getTableFlag3();
  m_tableExtra = m.getTableExtra();
  OdDgModelBytes after = m.toStreamAsIs();
  if (full && after == before)
    return;
  m_headerData = std::move(after);
  m_flags.word.store(0, std::memory_order_relaxed);
  forgetUnits();
  m_name = m.getName();
  m_description = m.getDescription();
  m_headerNameKnown.store(false, std::memory_order_release);
}

void OdDgModel::copyModelFieldsFrom(const OdDgModel& other)
{
  // The header keeps its distances in the source's working unit kind: the
  // kind comes along unscaled, or the copy would be rescaled twice.
  m_headerData = other.m_headerData;
  m_flags.word.store(0, std::memory_order_relaxed);
  forgetUnits();
  m_name = other.m_name;
  m_description = other.m_description;
  m_tableFlag3 = other.m_tableFlag3;
  m_tableExtra = other.m_tableExtra;
  m_headerNameKnown.store(false, std::memory_order_release);
  m_workingUnitKind = other.m_workingUnitKind;
  m_moveContentWithOrigin = other.m_moveContentWithOrigin;
  m_extraFlag = other.m_extraFlag;
  m_solidSize = other.m_solidSize;
  m_userValue = other.m_userValue;
}

bool OdDgModel::getFlagBit(int bit) const
{
  constexpr OdUInt64 kHeld = OdUInt64(1) << 32;
  OdUInt64 word = m_flags.word.load(std::memory_order_relaxed);
  if (!(word & kHeld))
  {
    word = kHeld | fields().getFlags();
    m_flags.word.store(word, std::memory_order_relaxed);
  }
  return (word >> bit) & 1u;
}

void OdDgModel::setFlagBit(int bit, bool on)
{
  change([&](CDGModel& m) {
    const OdUInt32 mask = 1u << bit;
    m.setFlags(on ? (m.getFlags() | mask) : (m.getFlags() & ~mask));
    return true;
  });
}

// ---------------------------------------------------------------------------
// Names, type and numbers

OdString OdDgModel::getName() const
{
  if (m_headerData.size() < CDGModel::kFixedSize)
    return m_name;
  if (m_headerNameKnown.load(std::memory_order_acquire))
    return m_headerName;
  // Two threads may ask at once: one parses, the other waits for it.
  static std::mutex parsing;
  std::lock_guard<std::mutex> hold(parsing);
  if (!m_headerNameKnown.load(std::memory_order_relaxed))
  {
    m_headerName = fields().getName();
    m_headerNameKnown.store(true, std::memory_order_release);
  }
  return m_headerName;
}

void OdDgModel::setName(const OdString& name)
{
  // Until the header exists (a model being loaded or made) the name waits
  // apart; the header read later keeps it when it carries none.
  if (m_headerData.size() < CDGModel::kFixedSize)
  {
    m_name = name;
    return;
  }
  change([&](CDGModel& m) {
    // The record itself takes any name (the table readers rely on it); a
    // read-only model refuses a new one here, for its users.
    if (m.isReadOnly())
      throw OdError(eNotApplicable);
    m.setName(name);
    return true;
  });
}

OdString OdDgModel::getDescription() const
{
  if (m_headerData.size() < CDGModel::kFixedSize)
    return m_description;
  return fields().getDescription();
}

void OdDgModel::setDescription(const OdString& text)
{
  // Waits apart until the header exists, as the name does.
  if (m_headerData.size() < CDGModel::kFixedSize)
  {
    m_description = text;
    return;
  }
  change([&](CDGModel& m) {
    // The record itself takes any name (the table readers rely on it); a
    // read-only model refuses a new one here, for its users.
    if (m.isReadOnly())
      throw OdError(eNotApplicable);
    m.setDescription(text);
    return true;
  });
}

int OdDgModel::getType() const
{
  return fields().getType();
}

void OdDgModel::setType(int type)
{
  change([&](CDGModel& m) {
    m.setType(type);
    return true;
  });
}

OdUInt16 OdDgModel::getTableValue() const
{
  return fields().getInfo().tableValue;
}

void OdDgModel::setTableValue(OdUInt16 value)
{
  change([&](CDGModel& m) {
    OdDgModelInfo i = m.getInfo();
    i.tableValue = value;
    m.setInfo(i);
    return true;
  });
}

void OdDgModel::setTableFlag3(bool on)
{
  change([&](CDGModel& m) {
    m.setTableFlag3(on);
    return true;
  });
}

void OdDgModel::setTableExtra(const ModelTableExtraData& extra)
{
  change([&](CDGModel& m) {
    m.setTableExtra(extra);
    return true;
  });
}

void OdDgModel::takeTableFields(const CDGModel& record)
{
  if (m_headerData.size() < CDGModel::kFixedSize)
  {
    m_name = record.getName();
    m_description = record.getDescription();
    m_tableFlag3 = record.getTableFlag3();
    m_tableExtra = record.getTableExtra();
    return;
  }
  change([&](CDGModel& m) {
    OdDgModelInfo info = m.getInfo();
    info.type = record.getInfo().type;
    info.timeStamp = record.getInfo().timeStamp;
    info.tableValue = record.getInfo().tableValue;
    m.setInfo(info);
    m.setName(record.getName());
    m.setDescription(record.getDescription());
    m.setFlags(record.getFlags());
    m.setTableFlag3(record.getTableFlag3());
    m.setTableExtra(record.getTableExtra());
    return true;
  });
}

void OdDgModel::getStoredRange(OdGePoint3d& low, OdGePoint3d& high) const
{
  // The info comes back by value: its range is copied, not referred to.
  const std::array<OdInt64, 6> r = fields().getInfo().range;
  low.set(static_cast<double>(r[0]), static_cast<double>(r[1]), static_cast<double>(r[2]));
  high.set(static_cast<double>(r[3]), static_cast<double>(r[4]), static_cast<double>(r[5]));
}

void OdDgModel::setStoredRange(const OdGePoint3d& low, const OdGePoint3d& high)
{
  auto stored = [](double v) {
    // Beyond what a 64-bit value holds (or not a number) the conversion
    // would be undefined.
    constexpr double kTop = 9.2e18;
    if (!(v > -kTop))
      return -static_cast<OdInt64>(kTop);
    if (v >= kTop)
      return static_cast<OdInt64>(kTop);
    return static_cast<OdInt64>(std::llround(v));
  };
  change([&](CDGModel& m) {
    OdDgModelInfo i = m.getInfo();
    i.range = {{stored(low.x), stored(low.y), stored(low.z), stored(high.x), stored(high.y), stored(high.z)}};
    m.setInfo(i);
    return true;
  });
}

double OdDgModel::getTimeStamp() const
{
  return fields().getInfo().timeStamp;
}

void OdDgModel::setTimeStamp(double time)
{
  change([&](CDGModel& m) {
    OdDgModelInfo i = m.getInfo();
    i.timeStamp = time;
    m.setInfo(i);
    return true;
  });
}

// ---------------------------------------------------------------------------
// Units

struct OdDgModel::UnitsSnapshot
{
  // The conversion factors between the unit kinds 0 (UORs) to 4 (sub
  // units), as the record works them out: conversions are asked for all
  // the time and would otherwise read the whole header each time.
  static constexpr int kKinds = 5;
  OdDgStorageUnitDefinition storage;
  UnitDefinition master;
  UnitDefinition sub;
  double factors[kKinds][kKinds];
  int workingUnitKind;
};

std::shared_ptr<const OdDgModel::UnitsSnapshot> OdDgModel::units() const
{
  std::shared_ptr<const UnitsSnapshot> known = std::atomic_load(&m_units);
  if (known && known->workingUnitKind == m_workingUnitKind)
    return known;
  const CDGModel m = fields();
  const UnitDefinition& s = m.storageUnit();
  auto made = std::make_shared<UnitsSnapshot>();
  made->storage.base = s.base;
  made->storage.system = s.system;
  made->storage.numerator = s.numerator;
  made->storage.denominator = s.denominator;
  made->storage.uorPerStorage = m.uorPerStorage();
  made->master = m.masterUnit();
  made->sub = m.subUnit();
  for (int from = 0; from < UnitsSnapshot::kKinds; ++from)
    for (int to = 0; to < UnitsSnapshot::kKinds; ++to)
      made->factors[from][to] = m.getUnitConversionFactor(from, to);
  made->workingUnitKind = m_workingUnitKind;
  std::shared_ptr<const UnitsSnapshot> result = std::move(made);
  std::atomic_store(&m_units, result);
  return result;
}

UnitDefinition OdDgModel::getMasterUnit() const
{
  return units()->master;
}

void OdDgModel::setMasterUnit(const UnitDefinition& def)
{
  assertWriteEnabled();
  checkLabel(def);
  // A unit the record refuses changes nothing, the content included.
  fields().setMasterUnit(def);
  // Content kept in master units leaves them for the change and is
  // rescaled into the new ones afterwards.
  {
    WorkingUnitDetour detour(*this, 3);
    change([&](CDGModel& m) {
      m.setMasterUnit(def);
      return true;
    });
  }
  // The model's variables list converts its values through a copy of it.
  for (const OdDgElementId& id : m_control)
  {
    OdDgElementPtr e = id.isNull() || id.isErased() ? OdDgElementPtr() : id.openObject();
    if (OdDgVariablesList* variables = dynamic_cast<OdDgVariablesList*>(e.get()))
    {
      variables->setUnitsInfo(getMasterUnit());
      break;
    }
  }
}

UnitDefinition OdDgModel::getSubUnit() const
{
  return units()->sub;
}

void OdDgModel::setSubUnit(const UnitDefinition& def)
{
  assertWriteEnabled();
  checkLabel(def);
  fields().setSubUnit(def);
  WorkingUnitDetour detour(*this, 4);
  change([&](CDGModel& m) {
    m.setSubUnit(def);
    return true;
  });
}

int OdDgModel::getMasterUnitCode() const
{
  return getMasterUnit().getStandardUnitCode();
}

int OdDgModel::getSubUnitCode() const
{
  return getSubUnit().getStandardUnitCode();
}

void OdDgModel::setMasterUnitCode(int code)
{
  UnitDefinition def;
  def.label = OdString();
  odDgGetStandardUnitDefinition(code, def);
  setMasterUnit(def);
}

void OdDgModel::setSubUnitCode(int code)
{
  UnitDefinition def;
  def.label = OdString();
  odDgGetStandardUnitDefinition(code, def);
  setSubUnit(def);
}

OdDgStorageUnitDefinition OdDgModel::getStorageUnit() const
{
  return units()->storage;
}

void OdDgModel::setStorageUnit(const OdDgStorageUnitDefinition& def)
{
  assertWriteEnabled();
  UnitDefinition unit;
  unit.base = def.base;
  unit.system = def.system;
  unit.numerator = def.numerator;
  unit.denominator = def.denominator;
  fields().setStorageUnit(unit, def.uorPerStorage);
  WorkingUnitDetour detour(*this, 1);
  change([&](CDGModel& m) {
    m.setStorageUnit(unit, def.uorPerStorage);
    return true;
  });
}

double OdDgModel::getUnitConversionFactor(int from, int to) const
{
  if (from < 0 || from >= UnitsSnapshot::kKinds || to < 0 || to >= UnitsSnapshot::kKinds)
    return 1.0;
  return units()->factors[from][to];
}

double OdDgModel::convertUORsToWorkingUnits(double x) const
{
  return x * getUnitConversionFactor(0, getWorkingUnitKind());
}

double OdDgModel::convertWorkingUnitsToUORs(double x) const
{
  return x * getUnitConversionFactor(getWorkingUnitKind(), 0);
}

OdGePoint3d OdDgModel::convertUORsToWorkingUnits(const OdGePoint3d& p) const
{
  const double f = getUnitConversionFactor(0, getWorkingUnitKind());
  return OdGePoint3d(p.x * f, p.y * f, p.z * f);
}

OdGePoint3d OdDgModel::convertWorkingUnitsToUORs(const OdGePoint3d& p) const
{
  const double f = getUnitConversionFactor(getWorkingUnitKind(), 0);
  return OdGePoint3d(p.x * f, p.y * f, p.z * f);
}

// Every coordinate takes the one factor between the two unit kinds.
OdGePoint2d OdDgModel::convertUORsToWorkingUnits(const OdGePoint2d& p) const
{
  const double f = getUnitConversionFactor(0, getWorkingUnitKind());
  return OdGePoint2d(p.x * f, p.y * f);
}

OdGePoint2d OdDgModel::convertWorkingUnitsToUORs(const OdGePoint2d& p) const
{
  const double f = getUnitConversionFactor(getWorkingUnitKind(), 0);
  return OdGePoint2d(p.x * f, p.y * f);
}

OdGeVector2d OdDgModel::convertUORsToWorkingUnits(const OdGeVector2d& v) const
{
  const double f = getUnitConversionFactor(0, getWorkingUnitKind());
  return OdGeVector2d(v.x * f, v.y * f);
}

OdGeVector2d OdDgModel::convertWorkingUnitsToUORs(const OdGeVector2d& v) const
{
  const double f = getUnitConversionFactor(getWorkingUnitKind(), 0);
  return OdGeVector2d(v.x * f, v.y * f);
}

OdGeVector3d OdDgModel::convertUORsToWorkingUnits(const OdGeVector3d& v) const
{
  const double f = getUnitConversionFactor(0, getWorkingUnitKind());
  return OdGeVector3d(v.x * f, v.y * f, v.z * f);
}

OdGeVector3d OdDgModel::convertWorkingUnitsToUORs(const OdGeVector3d& v) const
{
  const double f = getUnitConversionFactor(getWorkingUnitKind(), 0);
  return OdGeVector3d(v.x * f, v.y * f, v.z * f);
}

double OdDgModel::getAnnotationScale() const
{
  return fields().sheetDefinition().getAnnotationScale();
}

namespace
{
constexpr int kTypeReferenceAttachment = 100;
} // namespace

// What a graphics system keeps of a drawn attachment was drawn at the old
// annotation scale. An attachment the layout set-up shows in a view of its
// own has that view drawn afresh; any other has its node dropped.
void odDgRefreshDrawnAttachments(const OdDgModel& model)
{
  OdDgDatabase* db = model.database();
  for (const OdDgElementId& id : std::vector<OdDgElementId>(model.controlElementIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull() || e->getElementType() != kTypeReferenceAttachment)
      continue;
    OdGsCache* node = e->gsNode();
    OdGsModel* owner = node ? node->model() : nullptr;
    if (!owner)
      continue;
    if (db && odDgReferenceGetLayoutSetupFlag(*e))
    {
      if (OdDgElementPtr layout = db->getReferenceLayout(id))
        owner->refreshView(layout.get());
    }
    else
      owner->invalidate(node);
  }
}

void OdDgModel::setAnnotationScale(double scale)
{
  // The header's annotation scale linkage is rebuilt from it when stored;
  // a refused value, or the one it holds, leaves the header alone (a file's
  // linkage may carry values besides the scale that a rebuild would drop).
  const double old = getAnnotationScale();
  change([&](CDGModel& m) {
    if (scale == m.sheetDefinition().getAnnotationScale())
      return false;
    m.sheetDefinition().setAnnotationScale(scale);
    return m.sheetDefinition().annotationScaleLinkageChanged();
  });
  const double now = getAnnotationScale();
  if (std::fabs(now - old) <= 1e-10)
    return;
  // Annotative elements show at the model's annotation scale: each takes
  // the new one through its class's extension.
  for (const OdDgElementId& id : std::vector<OdDgElementId>(m_graphic))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    OdSmartPtr<OdDgAnnotativeObjectPE> pe = OdDgAnnotativeObjectPE::cast(e.get());
    if (!pe.isNull() && pe->isAnnotative(e.get()))
      pe->setAnnotationScale(e.get(), now);
  }
  odDgRefreshDrawnAttachments(*this);
  odDgNotifyModelScaleChanged(*this);
}

OdResult OdDgModel::applyUnitScale(bool withElements, double factor)
{
  if (factor == 1.0)
    return eOk;
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  change([&](CDGModel& m) {
    OdDgModelInfo i = m.getInfo();
    for (double& v : i.globalOrigin)
      v *= factor;
    for (double& v : i.basePoint)
      v *= factor;
    m.setInfo(i);
    m.sheetDefinition().scale(factor);
    return true;
  });
  if (withElements)
  {
    const OdGeMatrix3d scaling = OdGeMatrix3d::scaling(factor);
    // Every element takes the same scaling: its range follows it.
    RangeFollowsTransformScope ranges(scaling);
    for (const std::vector<OdDgElementId>* list : {&m_graphic, &m_control})
      for (const OdDgElementId& id : *list)
      {
        if (id.isNull() || id.isErased())
          continue;
        // Elements without geometry of their own to scale answer so and
        // are left as they are.
        if (OdDgElementPtr e = id.openObject())
          e->applyModelUnitScale(factor);
      }
  }
  OdDgDatabase* db = database();
  const OdDgElementId self = elementId();
  if (!db || self.isNull())
    return eOk;
  // The views of the groups and the named views the model lists, also
  // when its elements are not scaled; ids still waiting for their record
  // are passed over.
  auto live = [](const OdDgElementId& id) {
    return !id.isNull() && !id.isErased() && !(id.stub() && id.stub()->hasFlag(OdDgStubFlags::kRestorePending));
  };
  std::vector<OdDgElementId> views;
  for (const OdDgElementId& id : m_viewGroupIds)
  {
    OdDgViewGroupPtr group = OdDgViewGroup::cast(live(id) ? id.openObject().get() : nullptr);
    if (!group.isNull())
      for (const OdDgElementId& v : group->getViewIds())
        views.push_back(v);
  }
  for (const OdDgElementId& id : m_namedViewIds)
    if (live(id))
      views.push_back(id);
  for (const OdDgElementId& id : views)
  {
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    if (!view.isNull() && view->getModelId() == self)
      view->applyUnitScale(factor);
  }
  return eOk;
}

OdResult OdDgModel::getBackgroundColorChecked(OdUInt32& color) const
{
  color = getBackgroundColor();
  return eOk;
}

OdDgElementId OdDgModel::getViewGroup(bool create) const
{
  OdDgDatabase* db = database();
  const OdDgElementId self = elementId();
  if (!db || self.isNull())
    return OdDgElementId();
  OdDgViewGroupTablePtr table = db->getViewGroupTable();
  if (table.isNull())
    return OdDgElementId();
  for (const OdDgElementId& id : table->members())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgViewGroupPtr group = OdDgViewGroup::cast(id.openObject().get());
    if (!group.isNull() && group->getModelId() == self)
      return id;
  }
  return create ? table->createModelViewGroup(this) : OdDgElementId();
}

double OdDgModel::getUorDistance() const
{
  return convertUORsToWorkingUnits(fields().getInfo().infoUorDistance);
}

void OdDgModel::setUorDistance(double distance)
{
  const double uors = convertWorkingUnitsToUORs(distance);
  if (!(uors >= 0.0))
    throw OdError(eInvalidInput);
  change([&](CDGModel& m) {
    OdDgModelInfo i = m.getInfo();
    i.infoUorDistance = uors;
    m.setInfo(i);
    return true;
  });
}

// ---------------------------------------------------------------------------
// Fields of the info block

// Each setter below changes one field of the info block.
#define DG_MODEL_INFO_SETTER(Body)                                                                                     \
  change([&](CDGModel& m) {                                                                                            \
    OdDgModelInfo i = m.getInfo();                                                                                     \
    Body;                                                                                                              \
    m.setInfo(i);                                                                                                      \
    return true;                                                                                                       \
  })

OdGePoint3d OdDgModel::getGlobalOrigin() const
{
  return pointOf(fields().getInfo().globalOrigin);
}

void OdDgModel::setGlobalOrigin(const OdGePoint3d& origin)
{
  const OdGePoint3d old = getGlobalOrigin();
  DG_MODEL_INFO_SETTER(i.globalOrigin = arrayOf(origin));
  // Content kept against the origin follows it.
  const OdGeVector3d d = origin - old;
  if (m_moveContentWithOrigin && m_workingUnitKind == 3 && d.length() > OdGeGlobals::tolerance.equalPoint())
    moveContent(-d);
}

OdGePoint3d OdDgModel::getSecondPoint() const
{
  return pointOf(fields().getInfo().basePoint);
}

void OdDgModel::setSecondPoint(const OdGePoint3d& point)
{
  DG_MODEL_INFO_SETTER(i.basePoint = arrayOf(point));
}

OdUInt16 OdDgModel::getAcsType() const
{
  return fields().getInfo().acsType;
}

void OdDgModel::setAcsType(OdUInt16 type)
{
  DG_MODEL_INFO_SETTER(i.acsType = type);
}

OdGePoint3d OdDgModel::getAcsOrigin() const
{
  return pointOf(fields().getInfo().acsOrigin);
}

void OdDgModel::setAcsOrigin(const OdGePoint3d& origin)
{
  DG_MODEL_INFO_SETTER(i.acsOrigin = arrayOf(origin));
}

OdGeMatrix3d OdDgModel::getAcsRotation() const
{
  const std::array<double, 9> a = fields().getInfo().acsMatrix;
  OdGeMatrix3d r;
  for (unsigned row = 0; row < 3; ++row)
    for (unsigned col = 0; col < 3; ++col)
      r(row, col) = a[3 * row + col];
  return r;
}

void OdDgModel::setAcsRotation(const OdGeMatrix3d& rotation)
{
  change([&](CDGModel& m) {
    OdDgModelInfo i = m.getInfo();
    for (unsigned row = 0; row < 3; ++row)
      for (unsigned col = 0; col < 3; ++col)
        i.acsMatrix[3 * row + col] = rotation(row, col);
    m.setInfo(i);
    return true;
  });
}

OdDgElementId OdDgModel::getAcsElementId() const
{
  const OdUInt64 handle = fields().getInfo().acsElementHandle;
  OdDgDatabase* db = database();
  if (!db || handle == 0)
    return OdDgElementId();
  return db->getElementId(handle);
}

void OdDgModel::setAcsElementId(const OdDgElementId& id)
{
  DG_MODEL_INFO_SETTER(i.acsElementHandle = id.getHandle());
}

OdUInt16 OdDgModel::getInfoWord2() const
{
  return fields().getInfo().infoWord2;
}

void OdDgModel::setInfoWord2(OdUInt16 value)
{
  DG_MODEL_INFO_SETTER(i.infoWord2 = value);
}

OdUInt32 OdDgModel::getDefaultLineStyle() const
{
  return fields().getInfo().defaultLineStyle;
}

void OdDgModel::setDefaultLineStyle(OdUInt32 entryId)
{
  DG_MODEL_INFO_SETTER(i.defaultLineStyle = entryId);
}

OdUInt32 OdDgModel::getDefaultWeight() const
{
  return fields().getInfo().defaultWeight;
}

void OdDgModel::setDefaultWeight(OdUInt32 weight)
{
  DG_MODEL_INFO_SETTER(i.defaultWeight = weight);
}

OdUInt32 OdDgModel::getDefaultColor() const
{
  return fields().getInfo().defaultColor;
}

void OdDgModel::setDefaultColor(OdUInt32 color)
{
  DG_MODEL_INFO_SETTER(i.defaultColor = color);
}

double OdDgModel::getLineStyleScale() const
{
  return fields().getInfo().lineStyleScale;
}

void odDgNotifyModelScaleChanged(const OdDgModel& model)
{
  const std::vector<OdDgElementReactorPtr> reactors = model.getReactors();
  for (const OdDgElementReactorPtr& r : reactors)
    if (OdDgModelReactor* m = dynamic_cast<OdDgModelReactor*>(r.get()))
      m->scaleChanged(&model);
}

void OdDgModel::setLineStyleScaleIsAnnotationScale(bool on)
{
  const bool old = getFlagBit5();
  setFlagBit(5, on);
  if (old != on)
    odDgNotifyModelScaleChanged(*this);
}

void OdDgModel::setLineStyleScaleTimesAnnotationScale(bool on)
{
  const bool old = getFlagBit13();
  setFlagBit(13, on);
  if (old != on)
    odDgNotifyModelScaleChanged(*this);
}

void OdDgModel::setLineStyleScale(double scale)
{
  const double old = getLineStyleScale();
  DG_MODEL_INFO_SETTER(i.lineStyleScale = scale);
  if (std::fabs(scale - old) > 1e-10)
    odDgNotifyModelScaleChanged(*this);
}

OdUInt32 OdDgModel::getBackgroundColor() const
{
  const OdDgModelInfo i = fields().getInfo();
  if (i.flags & (1u << 4))
    return i.backgroundColor;
  const OdDgPalette palette = odDgCurrentPalette(database());
  return palette.size() > 255 ? palette[255] : 0u;
}

void OdDgModel::setBackgroundColor(OdUInt32 color)
{
  // The file keeps 24 bits of it.
  DG_MODEL_INFO_SETTER(i.backgroundColor = color & 0xFFFFFFu);
}

OdInt32 OdDgModel::getInfoLong3() const
{
  return static_cast<OdInt32>(fields().getInfo().infoLong3);
}

void OdDgModel::setInfoLong3(OdInt32 value)
{
  DG_MODEL_INFO_SETTER(i.infoLong3 = static_cast<OdUInt32>(value));
}

OdUInt8 OdDgModel::getInfoNibble() const
{
  return static_cast<OdUInt8>(fields().getInfo().infoWord4 & 0xFu);
}

void OdDgModel::setInfoNibble(OdUInt8 value)
{
  DG_MODEL_INFO_SETTER(i.infoWord4 = static_cast<OdUInt16>((i.infoWord4 & 0xFFF0u) | (value & 0xFu)));
}

double OdDgModel::getInfoDouble1() const
{
  return fields().getInfo().infoDouble1;
}

void OdDgModel::setInfoDouble1(double value)
{
  DG_MODEL_INFO_SETTER(i.infoDouble1 = value);
}

double OdDgModel::getInfoDouble3() const
{
  return fields().getInfo().infoDouble3;
}

void OdDgModel::setInfoDouble3(double value)
{
  DG_MODEL_INFO_SETTER(i.infoDouble3 = value);
}

double OdDgModel::getInfoDouble5() const
{
  return fields().getInfo().infoDouble5;
}

void OdDgModel::setInfoDouble5(double value)
{
  DG_MODEL_INFO_SETTER(i.infoDouble5 = value);
}

OdGePoint2d OdDgModel::getInfoPoint2d() const
{
  const std::array<double, 2> p = fields().getInfo().infoPoint2d;
  return OdGePoint2d(p[0], p[1]);
}

void OdDgModel::setInfoPoint2d(const OdGePoint2d& point)
{
  DG_MODEL_INFO_SETTER(i.infoPoint2d = (std::array<double, 2>{{point.x, point.y}}));
}

bool OdDgModel::getFlags2Bit(int bit) const
{
  if (bit < 0 || bit > 3)
    throw OdError(eInvalidIndex);
  return (fields().getInfo().flags2 >> bit) & 1u;
}

void OdDgModel::setFlags2Bit(int bit, bool on)
{
  if (bit < 0 || bit > 3)
    throw OdError(eInvalidIndex);
  DG_MODEL_INFO_SETTER(i.flags2 = on ? (i.flags2 | (1u << bit)) : (i.flags2 & ~(1u << bit)));
}

OdUInt8 OdDgModel::getFlags2Value() const
{
  return static_cast<OdUInt8>((fields().getInfo().flags2 >> 4) & 3u);
}

void OdDgModel::setFlags2Value(OdUInt8 value)
{
  DG_MODEL_INFO_SETTER(i.flags2 = (i.flags2 & ~0x30u) | ((value & 3u) << 4));
}
