// Setters of design file header settings that tell the database reactors.
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"
#include "OdByteWriter.h"
#include "OdError.h"

// The setters that change the header element reach it through here. The checks run before the
// caller writes, so a missing or too short header throws with no header setting changed.
OdDgHeaderSettings OdDgDatabase::headerForWrite()
{
  const OdDgElementId id = getDesignFileHeaderId();
  if (id.isNull())
    throw OdError(eNotInDatabase, OdString("The DGN database has no design file header"));
  OdDgElementPtr header = openForWrite(id);
  // The write check records the header's state for undo (also outside
  // transactions, into the open undo record) and marks it modified.
  if (header.get())
    header->assertWriteEnabled();
  OdDgHeaderSettings settings(header.get());
  // Tested once here, so that the setters need no length test of their own.
  if (!settings.isValid())
    throw OdError(eInvalidInput, OdString("The design file header is too short for its settings"));
  return settings;
}

// Callers write first and notify afterwards. A kind may stand for several settings: 8 comes from
// setText2D0 and setText6D0, 9 from setTextAD8 and setFieldED8, 10 from setTextF0E and
// setFieldF08. A reactor that needs to know which of them changed has to read them again.
void OdDgDatabase::notifySettingChanged(int kind)
{
  notifyReactors([&](OdDgDatabaseReactor* r) { r->settingChanged(this, kind); });
}

// Finds the level by opening the children of the level table until one has the entry id, then
// hands that record to the hook. When no record matches, nothing is marked and no error is raised.
void OdDgDatabase::markActiveLevel(OdUInt32 entryId, bool active)
{
  // The hook is optional. Without it, or without a level table, the header setting still changes
  // and only the marks are left alone.
  const auto mark = odDgDatabaseHooks().setLevelActiveMark;
  OdDgElementPtr levels = m_tables[kDgLevelTable];
  if (!mark || levels.isNull())
    return;
  for (const OdDgElementId& id : levels->childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr record = id.openObject();
    if (record.get() && odDgTableRecordEntryId(record.get()) == entryId)
    {
      mark(*record, active);
      return;
    }
  }
}

void OdDgDatabase::setActiveLevelEntryId(OdUInt32 entryId)
{
  // The active level carries a mark of its own: it moves with the setting.
  markActiveLevel(getActiveLevelEntryId(), false);
  // The old entry id has to be read before this write: afterwards the getter gives the new level,
  // and the old one would keep its mark. Setting the level that is already active takes its mark
  // off and puts it back.
  headerForWrite().setActiveLevelEntryId(static_cast<OdInt32>(entryId));
  notifySettingChanged(2);
  markActiveLevel(entryId, true);
}

void OdDgDatabase::setActiveColor(OdUInt32 color)
{
  // The header takes the color as a signed number. The cast keeps the 32 bits, so 0xFFFFFFFF goes
  // in as -1.
  headerForWrite().setActiveColor(static_cast<OdInt32>(color));
  notifySettingChanged(3);
}

void OdDgDatabase::setField0D0(OdInt32 value)
{
  headerForWrite().setField0D0(value);
  notifySettingChanged(4);
}

void OdDgDatabase::setActiveLineStyleEntryId(OdInt32 entryId)
{
  headerForWrite().setActiveLineStyleEntryId(entryId);
  notifySettingChanged(5);
}

void OdDgDatabase::setActiveLineWeight(OdInt32 weight)
{
  headerForWrite().setActiveLineWeight(weight);
  notifySettingChanged(6);
}

void OdDgDatabase::setActiveViewGroupId(const OdDgElementId& id)
{
  // The group is checked before headerForWrite is called, so a refused id leaves no undo record
  // and no modified header behind.
  OdDgElementPtr group = id.openObject();
  // The header keeps just the handle. An id of another database must be refused, because the same
  // handle could name a different element here, or none.
  if (group.isNull() || !odDgIsDatabaseKind(*group, kDgViewGroupClass) || id.database() != this)
    throw OdError(eInvalidInput, OdString("The active view group must be a view group of the database"));
  headerForWrite().setActiveViewGroupHandle(id.getHandle());
  notifySettingChanged(7);
}

void OdDgDatabase::setText2D0(const OdString& text)
{
  headerForWrite().setText2D0(text);
  notifySettingChanged(8);
}

void OdDgDatabase::setText6D0(const OdString& text)
{
  headerForWrite().setText6D0(text);
  notifySettingChanged(8);
}

void OdDgDatabase::setTextAD8(const OdString& text)
{
  headerForWrite().setTextAD8(text);
  notifySettingChanged(9);
}

void OdDgDatabase::setTextF0E(const OdString& text)
{
  headerForWrite().setTextF0E(text);
  notifySettingChanged(10);
}

void OdDgDatabase::setFieldED8(double a, double b, double c, double d, double e)
{
  // All five values go in through one header access, and reactors are told once, when the whole
  // group is in place.
  OdDgHeaderSettings s = headerForWrite();
  s.setFieldED8(a);
  s.setFieldEE0(b);
  s.setFieldEE8(c);
  s.setFieldEF0(d);
  s.setFieldEF8(e);
  notifySettingChanged(9);
}

void OdDgDatabase::setFieldF08(OdInt32 value, OdInt16 second)
{
  OdDgHeaderSettings s = headerForWrite();
  s.setFieldF08(value);
  s.setFieldF0C(second);
  notifySettingChanged(10);
}

// No settingChanged goes out from here. Instead the default element at index 1 follows the header,
// provided that both the hook and the element exist.
void OdDgDatabase::setImageBackgroundName(const OdString& name)
{
  OdDgHeaderSettings header = headerForWrite();
  header.setImageBackgroundName(name);
  // The element takes the name as the header keeps it (cut to its field).
  if (auto setName = odDgDatabaseHooks().setImageBackgroundName)
    if (m_defaultElements[1].get())
      setName(*m_defaultElements[1], header.getImageBackgroundName());
}

// The solar setters share one order: the header is written first and updateSunLight called second,
// so that the update can find the new value. None of them calls notifySettingChanged.
void OdDgDatabase::setSolarDirectionFixed(bool fixed)
{
  headerForWrite().setSolarDirectionFixed(fixed);
  updateSunLight(true);
}

void OdDgDatabase::setSolarLatitude(const OdDgDegMinSec& latitude)
{
  headerForWrite().setSolarLatitude(latitude);
  updateSunLight(true);
}

void OdDgDatabase::setSolarLongitude(const OdDgDegMinSec& longitude)
{
  headerForWrite().setSolarLongitude(longitude);
  updateSunLight(true);
}

void OdDgDatabase::setSolarDateTimeWord(OdUInt32 word)
{
  headerForWrite().setSolarDateTimeWord(static_cast<OdInt32>(word));
  updateSunLight(true);
}

void OdDgDatabase::setSolarYear(OdInt32 year)
{
  headerForWrite().setSolarYear(year);
  updateSunLight(true);
}

void OdDgDatabase::setSolarGmtOffset(double hours)
{
  headerForWrite().setSolarGmtOffset(hours);
  updateSunLight(true);
}

// The view light setters keep the same order, with updateViewLights as the second step.
void OdDgDatabase::setViewLightOn(bool on)
{
  headerForWrite().setViewLightOn(on);
  updateViewLights();
}

void OdDgDatabase::setViewLightColor(const OdDgHeaderColor& color)
{
  headerForWrite().setViewLightColor(color);
  updateViewLights();
}

void OdDgDatabase::setUnitsCode(OdInt16 code)
{
  headerForWrite().setUnitsCode(code);
}

OdUInt16 OdDgDatabase::getUnitsCode() const
{
  return headerSettings().getUnitsCode();
}

OdInt32 OdDgDatabase::getField000() const { return headerSettings().getField000(); }
OdInt32 OdDgDatabase::getField004() const { return headerSettings().getField004(); }
OdInt32 OdDgDatabase::getField008() const { return headerSettings().getField008(); }
OdUInt16 OdDgDatabase::getField00C() const { return headerSettings().getField00C(); }
OdInt16 OdDgDatabase::getLockFlagWord1() const { return headerSettings().getLockFlagWord1(); }
OdInt32 OdDgDatabase::getLockFlagWord2() const { return headerSettings().getLockFlagWord2(); }
OdInt32 OdDgDatabase::getLockFlagWord3() const { return headerSettings().getLockFlagWord3(); }

// Stored codes 1 to 4 are read one step further round: 1 as 2, 2 as 3, 3 as 4, and 4 as 4 % 4 + 1
// = 1. Any other stored value reads as 0.
OdUInt16 OdDgDatabase::getField234() const
{
  const OdUInt16 stored = headerSettings().getField234();
  return stored >= 1 && stored <= 4 ? static_cast<OdUInt16>(stored % 4 + 1) : 0;
}

// The inverse of getField234: 1 is stored as (1 + 2) % 4 + 1 = 4, 2 as 1, 3 as 2 and 4 as 3, so
// the getter gives back what was set. Values outside 1 to 4 are stored as 0. Change the two
// methods together.
void OdDgDatabase::setField234(OdUInt16 value)
{
  headerForWrite().setField234(value >= 1 && value <= 4 ? static_cast<OdUInt16>((value + 2) % 4 + 1) : 0);
}

// A name the table already holds gives false and adds nothing; a missing table or class throws
// instead.
bool OdDgDatabase::addRegAppName(const OdString& name)
{
  OdSmartPtr<OdDgRegAppTable> table = getRegAppTable(kDgOpenForWrite);
  if (table.isNull())
    throw OdError(eNotInDatabase, OdString("The DGN database has no registered-application table"));
  if (!odDgTableGetAt(table.get(), name).isNull())
    return false;
  OdRxClass* cls = OdDgRegAppTableRecord::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgTableRecordPtr record = OdDgTableRecord::cast(cls->create().get());
  if (record.isNull() || !record->isKindOf(OdDgRegAppTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  record->setName(name);
  // The record is first added to the database with the table's id, then listed in the table
  // itself.
  addElement(record.get(), 0, table->elementId());
  odDgAppendTableRecord(table.get(), record.get());
  return true;
}

// Unlike the active model, the default model is kept in the m_header bytes and not in the header
// element. The call therefore passes by headerForWrite with its undo record, and by the reactors.
// Failures throw, so the only result is true.
bool OdDgDatabase::setDefaultModelId(const OdDgElementId& id)
{
  // eNullObjectId for the null id, eWasErased for an erased one.
  OdDgElementPtr opened = id.safeOpenObject();
  OdDgModel* model = dynamic_cast<OdDgModel*>(opened.get());
  if (!model)
    throw OdError_NotThatKindOfClass(opened->isA(), OdDgModel::desc());
  // The entry id takes four bytes, and all of them must lie inside the header data.
  if (m_header.size() < kHeaderDefaultModelAt + 4)
    throw OdError(eInvalidInput, OdString("The DGN database has no header data"));
  const OdUInt32 entry = model->getEntryId();
  OdByteWriter(m_header.data(), m_header.size()).u32At(kHeaderDefaultModelAt, entry);
  return true;
}

void OdDgDatabase::setActiveModelId(const OdDgElementId& id)
{
  if (id.isNull())
  {
    // No model is active (a save makes the first one active again). -1,
    // not 0: entry id 0 is a model's own (a new database's first model
    // has it). Nothing else changes: the active view group stays, and no
    // reactor is told, as no model became active.
    headerForWrite().setActiveModelEntryId(-1);
    return;
  }
  OdDgHeaderSettings header = headerForWrite();
  // Opened, so that a model still waiting for its record is read first.
  OdDgElementPtr opened = id.openObject();
  OdDgModel* model = dynamic_cast<OdDgModel*>(opened.get());
  if (!model || id.database() != this)
    throw OdError(eInvalidInput, OdString("The active model must be a model of the database"));
  header.setActiveModelEntryId(static_cast<OdInt32>(model->getEntryId()));
  // A model can bring its view group along. The handle goes straight into the header instead of
  // through setActiveViewGroupId, so reactors get one notice, kind 1, with model and group both in
  // place.
  const OdDgElementId group = selectViewGroupForModel(id);
  if (!group.isNull() && group.getHandle() != getActiveViewGroupHandle())
    header.setActiveViewGroupHandle(group.getHandle());
  notifySettingChanged(1);
}

// Without a hook the answer is the null id, which setActiveModelId takes as a reason to keep the
// current view group.
OdDgElementId OdDgDatabase::selectViewGroupForModel(const OdDgElementId& modelId) const
{
  auto find = odDgDatabaseHooks().selectViewGroupForModel;
  return find ? find(*this, modelId) : OdDgElementId();
}

void OdDgDatabase::ensureActiveModel()
{
  // headerForWrite would throw without a header; here such a database is left as it is.
  if (getDesignFileHeaderId().isNull())
    return;
  const OdDgElementId active = getActiveModelId();
  // A live id is not enough: it must also open as a model, or a replacement is looked for.
  if (!active.isNull() && !active.isErased())
    if (OdDgModelPtr model = OdDgModel::cast(active.openObject().get()))
      return;
  // The first model the table lists; the loaded models stand in for a
  // table that lists none of them.
  OdDgElementId first;
  if (OdDgModelTablePtr table = getModelTable())
    for (const OdDgElementId& id : table->members())
      if (!id.isNull() && !id.isErased() && OdDgModel::cast(id.openObject().get()).get())
      {
        first = id;
        break;
      }
  if (first.isNull())
    for (const OdDgModelPtr& m : m_models)
      if (!m->isErased())
      {
        first = m->elementId();
        break;
      }
  // Without any model no entry is named active.
  if (first.isNull() && getActiveModelEntryId() == static_cast<OdUInt32>(-1))
    return;
  // When neither search finds a model, first is still null and this call writes -1. The test above
  // skips that when -1 is already there, so the header is not marked modified for nothing.
  setActiveModelId(first);
}

void OdDgDatabase::ensureActiveViewGroup()
{
  if (auto ensure = odDgDatabaseHooks().ensureActiveViewGroup)
    ensure(*this);
}

// Resolves the stored handle on each call. Handle 0, a handle that opens no element and an element
// of another kind all give the null id, so callers need one test only.
OdDgElementId OdDgDatabase::getActiveViewGroupId() const
{
  const OdUInt64 handle = getActiveViewGroupHandle();
  if (!handle)
    return OdDgElementId();
  const OdDgElementId id = getElementId(handle);
  OdDgElementPtr e = id.openObject();
  return e.get() && odDgIsDatabaseKind(*e, kDgViewGroupClass) ? id : OdDgElementId();
}
