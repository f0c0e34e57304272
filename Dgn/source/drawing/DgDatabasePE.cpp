/*
 * Answers a host's questions about a DGN database (names, models, views, linetypes, palettes, plot
 * settings) and sets up its views and pages for drawing and plotting. The two service objects are
 * shared singletons whose methods take the database or layout as a plain OdRxObject and check its
 * class before use. Page set-up runs in two stages: the stored plot settings become a clip box and
 * turned margins, then a camera is fitted to the model and placed on the paper. Layouts are
 * models, so a layout leads to its database's single set of plot settings. Views are read from
 * view groups in child order, and that order decides which view counts as first.
 */
#include "drawing/DgDatabasePE.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "elements/DgGiContextForDgDatabase.h"
#include "drawing/DgGsLayoutHelper.h"
#include "rsc/DgLineStyleResources.h"
#include "models/DgModelRecord.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextIterator.h"
#include "text/DgTextTableClasses.h"
#include "OdRxDictionary.h"
#include "models/DgViewClasses.h"
#include "models/DgViewRecord.h"
#include "models/DgViewTables.h"
#include "models/DgModelOperations.h"
#include "OdDoubleToInt.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "elements/DgRecordOnlyElements.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "references/DgReferenceAttachment.h"

namespace
{
// Null for null; another class is the caller's mistake.
OdDgDatabase* toDatabase(OdRxObject* object)
{
  if (!object)
    return nullptr;
  auto* db = dynamic_cast<OdDgDatabase*>(object);
  if (!db)
    throw OdError(eNotThatKindOfClass);
  return db;
}

// For calls that make no sense without a database: null throws eNoDatabase, while an object of
// another class has already thrown eNotThatKindOfClass in toDatabase.
OdDgDatabase* requireDatabase(OdRxObject* object)
{
  OdDgDatabase* db = toDatabase(object);
  if (!db)
    throw OdError(eNoDatabase);
  return db;
}

// Walks a list of ids that `holder` keeps alive.
class ObjectIteratorWrapper : public OdRxIterator
{
public:
  // `ids` points into the object behind `holder`, so the two must belong together: the holder's
  // reference is what keeps the list valid while the iterator lives. A null `ids` gives an
  // iterator that is done from the start.
  static OdRxIteratorPtr create(const OdRxObjectPtr& holder, const std::vector<OdDgElementId>* ids)
  {
    OdSmartPtr<ObjectIteratorWrapper> it(new OdRxObjectImpl<ObjectIteratorWrapper>(), kOdRxAttach);
    it->m_holder = holder;
    if (ids)
      it->m_ids = odDgCreateElementIterator(ids, true, true);
    return OdRxIteratorPtr(it.get());
  }
  bool done() const override { return m_ids.isNull() || m_ids->done(); }
  // Tells whether an item is there after the step, so false means the walk has just ended or never
  // had a list.
  bool next() override
  {
    if (m_ids.isNull())
      return false;
    m_ids->step(true, true);
    return !m_ids->done();
  }
  // The element is opened anew at each call, and nothing is kept open between steps. Past the end
  // the result is null.
  OdRxObjectPtr object() const override
  {
    if (done())
      return OdRxObjectPtr();
    return OdRxObjectPtr(m_ids->item().openObject().get());
  }

private:
  OdRxObjectPtr m_holder;
  OdDgElementIteratorPtr m_ids;
};

// u: the unit of the built-in patterns.
constexpr double kU = 0.006179526174844955;
// Dash lengths are signed: positive draws, negative is a gap, and 0.0 is a stroke without length,
// a dot. `length` is the sum of the absolute values.
struct BuiltInPattern
{
  double length;
  std::vector<double> dashes;
};
// `code` indexes the table unchecked, so it must lie in 0 to 7. Callers deal with 0 beforehand and
// send only 1 to 7 here.
const BuiltInPattern& builtInPattern(OdUInt32 code)
{
  // In units of kU, code 2 is a dash of 6 and a gap of 4, length 10; code 7 is 9, -4, 3, -4,
  // length 20. A changed dash needs its pattern length changed with it, as nothing recomputes the
  // sum.
  static const BuiltInPattern kPatterns[8] = {
    {0.0, {}},
    {0.03707715704906973, {0.0, -0.03707715704906973}},
    {0.06179526174844955, {0.03707715704906973, -0.024718104699379823}},
    {0.08651336644782937, {0.06179526174844955, -0.024718104699379823}},
    {0.09887241879751929, {0.049436209398759645, -0.024718104699379823, 0.0, -0.024718104699379823}},
    {0.04325668322391468, {0.018538578524534863, -0.024718104699379823}},
    {0.11741099732205415,
     {0.0, -0.024718104699379823, 0.04325668322391468, -0.024718104699379823, 0.0, -0.024718104699379823}},
    {0.1235905234968991, {0.055615735573604594, -0.024718104699379823, 0.018538578524534863, -0.024718104699379823}},
  };
  static_assert(kU > 0.0, "the pattern unit");
  return kPatterns[code];
}

// Returns a reference into the database, so it must not outlive it. `db` must not be null.
const OdDgDatabase::PlotSettings& plotOf(const OdDgDatabase* db)
{
  return db->plotSettings();
}

// The database of a layout; null for no model or a model outside any
// database. Anything but a model is the caller's mistake.
const OdDgDatabase* layoutDatabase(const OdRxObject* layout)
{
  if (!layout)
    return nullptr;
  auto* model = dynamic_cast<const OdDgModel*>(layout);
  if (!model)
    throw OdError(eNotThatKindOfClass);
  // Only the id is asked, so a model that was never filed in a database gives null here and the
  // layout getters fall back to their defaults.
  return model->elementId().database();
}
// What the view choices below need from one view record. `model` is compared with a model's entry
// id, and an `index` of 0xFFFF is passed over when a view is looked for by number.
struct ViewInfo
{
  OdDgElementId id;
  OdUInt16 index = 0xFFFF;
  OdInt32 model = -1;
  bool on = false;
};

// Reads the views of a group in child order. A null or unopenable group gives an empty list;
// erased children and children of another class are left out.
std::vector<ViewInfo> viewsOf(const OdDgElementId& groupId)
{
  std::vector<ViewInfo> views;
  OdDgElementPtr group = groupId.isNull() ? OdDgElementPtr() : groupId.openObject();
  if (group.isNull())
    return views;
  for (const OdDgElementId& id : group->childIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr view = id.openObject();
    if (view.isNull() || !view->isKindOf(OdDgView::desc()))
      continue;
    CDGView fields;
    // One view record that cannot be read is skipped rather than failing the whole group, so the
    // other views stay usable.
    try
    {
      fields.readRecord(view->recordBytes());
    }
    catch (const OdError&)
    {
      continue;
    }
    views.push_back({id, fields.getIndex(), fields.getModelIndex(), fields.getViewOn()});
  }
  return views;
}

// The views of a group that are on, in order.
std::vector<OdDgElementId> openViews(const OdDgElementId& groupId)
{
  std::vector<OdDgElementId> on;
  for (const ViewInfo& v : viewsOf(groupId))
    if (v.on)
      on.push_back(v.id);
  return on;
}

// True when the group's views show more than one model. An empty group is not mixed, and front()
// is reached only from inside the loop, where there is at least one view.
bool isMixed(const std::vector<ViewInfo>& views)
{
  for (const ViewInfo& v : views)
    if (v.model != views.front().model)
      return true;
  return false;
}

// Turns a view on or off, changing only the stored bytes that say so.
void setViewOn(OdDgDatabase* db, const OdDgElementId& id, bool on)
{
  OdDgElementPtr view = id.openObject();
  if (view.isNull())
    return;
  // A copy, since the view's own bytes are replaced further down by readRecord.
  OdDgByteArray record = view->recordBytes();
  CDGView fields;
  fields.readRecord(record);
  if (fields.getViewOn() == on)
    return;
  // The fields are written out twice, once before and once after the switch, and only bytes that
  // differ between the two are patched. Whatever else the stored record holds, including bytes
  // that would not be written back identically, stays as it was.
  const OdDgViewBytes before = fields.writeFields();
  fields.setViewOn(on);
  const OdDgViewBytes after = fields.writeFields();
  // Both images must have the same length and fit in the record behind kFieldsAt, otherwise the
  // patch loop below would run past an end.
  if (before.size() != after.size() || record.size() < CDGView::kFieldsAt + after.size())
    throw OdError(eInvalidInput);
  // The change is recorded while the view still has its old contents, so this has to come before
  // readRecord.
  db->recordChange(id);
  for (std::size_t i = 0; i < after.size(); ++i)
    if (before[i] != after[i])
      record[CDGView::kFieldsAt + i] = after[i];
  // Reading the record anew rebuilds the view from its bytes alone, so its X-attributes and child
  // ids are set aside here and put back afterwards.
  const OdDgByteArray xattr = view->xAttributeSet();
  const std::vector<OdDgElementId> children = view->childIds();
  OdDgRecordKey key;
  key.read(record.data(), record.size(), view->recordSubType());
  view->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  view->setXAttributeSet(xattr);
  // The children are restored only if the reading left none; appending them regardless could list
  // each child twice.
  if (view->childIds().empty())
    for (const OdDgElementId& child : children)
      view->appendChildId(child);
}
} // namespace

// Null is accepted here, as in getFilename and getElementIdByHandle: the answer is then empty
// instead of an eNoDatabase error. A wrong class still throws.
OdDgHostAppServices* OdDgDatabasePE::appServices(OdRxObject* database) const
{
  OdDgDatabase* db = toDatabase(database);
  return db ? db->appServices() : nullptr;
}

OdString OdDgDatabasePE::getFilename(OdRxObject* database) const
{
  OdDgDatabase* db = toDatabase(database);
  return db ? db->getFilename() : OdString();
}

// The iterator walks the table's own id list, not a copy, and holds the table for that purpose. A
// file without the table gives an iterator with nothing in it.
OdRxIteratorPtr OdDgDatabasePE::createLevelIterator(OdRxObject* database) const
{
  OdDgDatabase* db = requireDatabase(database);
  OdDgElementPtr table = db->getBuiltinTable(kDgLevelTable);
  return ObjectIteratorWrapper::create(OdRxObjectPtr(table.get()), table.isNull() ? nullptr : &table->childIds());
}

OdRxIteratorPtr OdDgDatabasePE::createModelIterator(OdRxObject* database) const
{
  OdDgDatabase* db = requireDatabase(database);
  OdDgModelTablePtr table = db->getModelTable();
  return ObjectIteratorWrapper::create(OdRxObjectPtr(table.get()), table.isNull() ? nullptr : &table->members());
}

// Tries the exact name first and then the name less its last two characters, which lets a layout
// name with a view suffix such as "Plan$3" find the model "Plan". The characters cut off are not
// looked at here; activateLayoutByName is the one that checks them.
OdDgElementPtr OdDgDatabasePE::openLayoutByName(OdRxObject* database, const OdString& name) const
{
  OdDgDatabase* db = requireDatabase(database);
  auto find = [&](const OdString& wanted) -> OdDgElementPtr {
    for (const OdDgModelPtr& m : db->models())
      if (!m.isNull() && !m->isErased() && m->getName() == wanted)
        return OdDgElementPtr(m.get());
    return OdDgElementPtr();
  };
  OdDgElementPtr found = find(name);
  // More than two characters are needed so that the shortened name is never empty.
  if (found.isNull() && name.getLength() > 2)
    found = find(name.left(name.getLength() - 2));
  return found;
}

// A model is its own owner. For a reference attachment the stored owner ids are climbed until a
// model turns up; any other element, or a chain that breaks off, gives the null id.
OdDgElementId OdDgDatabasePE::getOwnerModelId(const OdDgElementId& id) const
{
  OdDgElementPtr element = openElement(id);
  if (element.isNull())
    return OdDgElementId();
  if (element->isKindOf(OdDgModel::desc()))
    return id;
  if (!element->isKindOf(OdDgReferenceAttachmentHeader::desc()))
    return OdDgElementId();
  // Remembers the owners already visited, so a damaged file whose owner ids form a ring ends the
  // climb instead of looping forever.
  std::unordered_set<const OdDgElementStub*> seen;
  for (OdDgElementId owner = element->storedOwnerId(); !owner.isNull() && seen.insert(owner.stub()).second;)
  {
    OdDgElementPtr e = owner.openObject();
    if (e.isNull())
      break;
    if (e->isKindOf(OdDgModel::desc()))
      return owner;
    owner = e->storedOwnerId();
  }
  return OdDgElementId();
}

OdTimeStamp OdDgDatabasePE::getCreationTime(OdRxObject* database) const
{
  return requireDatabase(database)->summaryInfo().getCreatedTime();
}

OdTimeStamp OdDgDatabasePE::getLastSaveTime(OdRxObject* database) const
{
  return requireDatabase(database)->summaryInfo().getLastSavedTime();
}

OdInt32 OdDgDatabasePE::getDrawingUnits(OdRxObject* database) const
{
  // Codes above 20 read as 0 (no header: 0 too).
  return requireDatabase(database)->getUnitsCode();
}

OdRxObjectPtr OdDgDatabasePE::getUnitsFormatter(OdRxObject* database) const
{
  return OdRxObjectPtr(requireDatabase(database)->getUnitsFormatter());
}

namespace
{
// The state for "no usable style": no dashes and neither by-layer nor by-block. Other flag bits
// are the caller's and stay.
void clearLinetype(OdDgBaseLinetype& linetype)
{
  linetype.patternLength = 0.0;
  linetype.dashes.clear();
  linetype.flags &= ~(OdDgBaseLinetype::kByLayer | OdDgBaseLinetype::kByBlock);
}

// Only the by-layer bit is dropped; the by-block bit keeps whatever the caller had. The result is
// always true, as each code from 1 to 7 has a pattern.
bool builtInLinetype(OdUInt32 code, OdDgBaseLinetype& linetype)
{
  const BuiltInPattern& p = builtInPattern(code);
  linetype.patternLength = p.length;
  linetype.flags &= ~OdDgBaseLinetype::kByLayer;
  linetype.dashes = p.dashes;
  return true;
}

// A style defined in the file: only a line code becomes dashes, and only
// while no stroke has a width the linetype cannot carry.
bool definedLinetype(OdDgDatabase& db, const OdDgLineStyleTableRecord& style, OdDgBaseLinetype& linetype)
{
  // Definition records hold their lengths in the file's internal units.
  double m = 1.0;
  const OdDgElementId defaultModel = db.getDefaultModelId();
  if (!defaultModel.isNull())
  {
    OdDgElementPtr e = defaultModel.openObject();
    // Factor from internal to working units of the default model. If one internal unit is 0.001
    // working units, a stroke of 500 becomes a dash of 0.5. Without a default model the lengths
    // are taken as they are.
    if (const OdDgModel* model = e.isNull() ? nullptr : dynamic_cast<const OdDgModel*>(e.get()))
      m = model->convertUORsToWorkingUnits(1.0);
  }
  OdDgElementPtr defElement;
  // The flag decides where the definition lives. Set, it is reached by id and its lengths need the
  // factor `m`; clear, it is found by the style's name in the definition table and its lengths are
  // used unscaled, which is why `m` goes back to 1.
  if (style.getFlagBit0())
  {
    const OdDgElementId defId = style.getDefinitionId();
    if (!defId.isNull())
      defElement = defId.openObject();
  }
  else
  {
    OdSmartPtr<OdDgLineStyleDefTable> defs = db.getLineStyleDefTable();
    const OdDgElementId defId = defs.isNull() ? OdDgElementId() : defs->getAt(style.getName());
    if (!defId.isNull())
      defElement = defId.openObject();
    m = 1.0;
  }
  const OdDgLineStyleDefTableRecord* def =
      defElement.isNull() ? nullptr : dynamic_cast<const OdDgLineStyleDefTableRecord*>(defElement.get());
  // No definition, or one of another kind than a line code, leaves the linetype untouched; only a
  // line code whose resource is missing clears it.
  if (!def || def->getResourceKind() != OdDgLineStyleResource::kLineCode)
    return false;
  OdSmartPtr<OdDgLineStyleResource> resource = def->getResource();
  if (resource.isNull())
  {
    clearLinetype(linetype);
    return false;
  }
  const OdDgLineCodeResource* code = dynamic_cast<const OdDgLineCodeResource*>(resource.get());
  if (!code)
    throw OdError(eNotThatKindOfClass);
  double sum = 0.0;
  std::vector<double> dashes;
  for (OdUInt32 i = 0; i < code->getStrokeCount(); ++i)
  {
    OdDgLineCodeStrokeInfo stroke;
    if (!code->getStroke(i, stroke))
      break;
    // A mode of 0 means the widths are ignored. Otherwise one stroke with a start or end width
    // above 1e-10 empties the list, which makes the result false below.
    if (stroke.getWidthMode() != 0 &&
        (std::fabs(stroke.getStartWidth()) > 1e-10 || std::fabs(stroke.getEndWidth()) > 1e-10))
    {
      dashes.clear();
      break;
    }
    const double length = std::fabs(stroke.getLength()) * m;
    sum += length;
    // The sign carries dash or gap, so the stored length is made absolute first and a negative
    // length in the file cannot turn one into the other.
    dashes.push_back(stroke.isDash() ? length : -length);
  }
  linetype.patternLength = sum;
  linetype.flags &= ~OdDgBaseLinetype::kByLayer;
  // A pattern of no length cannot repeat, so the by-block bit goes as well.
  if (std::fabs(sum) <= 1e-10)
    linetype.flags &= ~OdDgBaseLinetype::kByBlock;
  // At least two strokes are needed for a pattern: a single one is just a continuous line. On
  // false the length, dashes and flags above have still been written, so a caller must go by the
  // result and not by the linetype.
  const bool made = dashes.size() > 1;
  linetype.dashes = std::move(dashes);
  return made;
}
} // namespace

// Numbers 1 to 7 are the built-in styles and never reach the file's table; higher ones are looked
// up there and handed to the overload that takes an id. False with a database present can mean
// "solid" or "unknown", and in both cases the linetype is as the caller passed it.
bool OdDgDatabasePE::getLinetype(OdRxObject* database, OdUInt32 lineStyleEntryId, OdDgBaseLinetype& linetype) const
{
  OdDgDatabase* db = toDatabase(database);
  if (!db)
  {
    clearLinetype(linetype);
    return false;
  }
  // 0 is solid: nothing to convert.
  if (lineStyleEntryId == 0)
    return false;
  if (lineStyleEntryId <= 7)
    return builtInLinetype(lineStyleEntryId, linetype);
  OdSmartPtr<OdDgLineStyleTable> table = db->getLineStyleTable();
  const OdDgElementId id = table.isNull() ? OdDgElementId() : table->getAt(lineStyleEntryId, false);
  // A number the file does not define leaves the linetype as it was.
  if (id.isNull())
    return false;
  return getLinetype(database, id, linetype);
}

// Same rules as for a number, taken from the record's entry id: 0 is solid, 1 to 7 are built in,
// and the rest go through their definition. A null or dead id clears the linetype, while an
// element that is no line style throws.
bool OdDgDatabasePE::getLinetype(OdRxObject* database, const OdDgElementId& lineStyleId,
                                 OdDgBaseLinetype& linetype) const
{
  OdDgDatabase* db = toDatabase(database);
  if (!db || lineStyleId.isNull())
  {
    clearLinetype(linetype);
    return false;
  }
  OdDgElementPtr e = lineStyleId.openObject();
  // An id that no longer opens names no line style: as if there were none.
  if (e.isNull())
  {
    clearLinetype(linetype);
    return false;
  }
  const OdDgLineStyleTableRecord* style = dynamic_cast<const OdDgLineStyleTableRecord*>(e.get());
  if (!style)
    throw OdError(eNotThatKindOfClass);
  const OdUInt32 entry = style->getEntryId();
  if (entry == 0)
    return false;
  if (entry <= 7)
    return builtInLinetype(entry, linetype);
  return definedLinetype(*db, *style, linetype);
}

// The database comes from the context, which therefore must be the exporting one. Context,
// database and device are all checked before anything is set, so a failure leaves the device and
// context as they were.
void OdDgDatabasePE::setUpPalette(OdGsDevice* device, OdGiContext* context, const OdGsDCRect& /*outputRect*/,
                                  ODCOLORREF background) const
{
  auto* dg = dynamic_cast<OdGiContextForDgDatabaseToExport*>(context);
  if (!dg)
    throw OdError(eNotThatKindOfClass);
  OdDgDatabase* db = dg->getDatabase();
  if (!db)
    throw OdError(eNoDatabase);
  if (!device)
    throw OdError(eNullPtr);
  const OdDgPalette palette = setUpPalette(db, background);
  // The background is read back from the palette, not from the argument, because the other
  // overload strips its top byte. Device and context thus get the very colour that entry 255
  // holds.
  const ODCOLORREF used = palette[255];
  device->setLogicalPalette(palette.data(), 256);
  device->setBackgroundColor(used);
  dg->setBackgroundColor(used);
}

OdDgElementId OdDgDatabasePE::getObjectId(const OdRxObject* object) const
{
  auto* element = dynamic_cast<const OdDgElement*>(object);
  return element ? element->elementId() : OdDgElementId();
}

OdDgElementId OdDgDatabasePE::getElementIdByHandle(OdRxObject* database, OdUInt64 handle) const
{
  OdDgDatabase* db = toDatabase(database);
  return db ? db->getElementId(handle) : OdDgElementId();
}

// A model serves both as a layout and as the block with its contents, so this and
// getCurrentLayoutId give the same id, and getLayoutBlockId returns the layout's own.
OdDgElementId OdDgDatabasePE::getModelBlockId(OdRxObject* database) const
{
  return requireDatabase(database)->getActiveModelId();
}

OdDgElementId OdDgDatabasePE::getCurrentLayoutId(OdRxObject* database) const
{
  return requireDatabase(database)->getActiveModelId();
}

void OdDgDatabasePE::setMultithreadedAccess(OdRxObject* database, bool on) const
{
  requireDatabase(database)->setMultithreadingMode(on ? 2 : 0);
}

OdDgElementPtr OdDgDatabasePE::openElement(const OdDgElementId& id) const
{
  return id.isNull() ? OdDgElementPtr() : id.openObject();
}

// Builds a changed copy of the current palette with exactly 256 entries, missing ones padded with
// 0, and the background in entry 255.
OdDgPalette OdDgDatabasePE::setUpPalette(OdRxObject* database, OdUInt32 background) const
{
  OdDgPalette palette = odDgCurrentPalette(requireDatabase(database));
  palette.resize(256, 0);
  // Any value in the top byte is dropped: 0xFFFFFFFF becomes 0x00FFFFFF. Without this the same
  // background could reach the device in several forms.
  if (background >> 24)
    background &= 0xFFFFFF;
  palette[255] = background;
  // White drawn on white would vanish.
  if ((palette[255] & 0xFFFFFF) == 0xFFFFFF)
    for (std::size_t i = 0; i < 255; ++i)
      if ((palette[i] & 0xFFFFFF) == 0xFFFFFF)
        palette[i] = palette[i] & 0xFF000000u;
  return palette;
}

// Turns the stored settings into device units and into the page's rotation. The result mixes
// units: paper sizes and the clip box are in dots, while margins and offsets stay in millimetres,
// and callers have to convert accordingly.
OdDgPlotClip OdDgDatabasePE::applyPageSettings(OdRxObject* database, double dotsPerInch, bool sheetModel) const
{
  const OdDgDatabase::PlotSettings& page = plotOf(requireDatabase(database));
  OdDgPlotClip clip;
  // Dots per millimetre. At 254 dpi that is 10, so a paper 210 wide gives 2100.
  const double k = dotsPerInch / 25.4;
  clip.plotType = page.type;
  // Type 2 plots the sheet's boundary, which only a sheet model has; any other model is plotted by
  // its extents, type 1. Callers rely on type 2 coming out only when `sheetModel` is true.
  if (clip.plotType == 2 && !sheetModel)
    clip.plotType = 1;
  clip.paperWidth = page.paperWidth * k;
  clip.paperHeight = page.paperHeight * k;
  double top = page.marginTop, bottom = page.marginBottom, left = page.marginLeft, right = page.marginRight;
  double ox = page.originX, oy = page.originY;
  switch (page.rotation)
  {
  // A quarter turn moves each margin on by one side. With top 1, right 2, bottom 3, left 4 the
  // result is top 2, right 3, bottom 4, left 1. The assignments follow the ring, so only the first
  // value overwritten has to be saved. The origin's axes change places too; the paper size is left
  // as stored.
  case 1:
  {
    const double oldTop = top;
    top = right;
    right = bottom;
    bottom = left;
    left = oldTop;
    std::swap(ox, oy);
    break;
  }
  case 2:
    std::swap(top, bottom);
    std::swap(left, right);
    break;
  // The quarter turn the other way: it takes top 2, right 3, bottom 4, left 1 back to 1, 2, 3, 4.
  case 3:
  {
    const double oldTop = top;
    top = left;
    left = bottom;
    bottom = right;
    right = oldTop;
    std::swap(ox, oy);
    break;
  }
  default:
    break;
  }
  clip.marginTop = top;
  clip.marginBottom = bottom;
  clip.marginLeft = left;
  clip.marginRight = right;
  clip.offsetX = ox;
  clip.offsetY = oy;
  double scale = page.useStandardScale ? page.standardScale
                                       : (page.customDenominator != 0.0 ? page.customNumerator / page.customDenominator
                                                                        : 0.0);
  // Catches a zero scale, the 0.0 that stands for a zero denominator above, and a NaN, for which
  // the comparison is false. The scale is later a divisor, so it may not be zero.
  if (!(std::fabs(scale) > 1e-10))
    scale = 1.0;
  clip.scale = scale;
  // Margins and paper sizes are the file's doubles; the clip box is in
  // whole device units.
  clip.minX = odDoubleToIntClamped<long>(left * k);
  clip.minY = odDoubleToIntClamped<long>(bottom * k);
  clip.maxX = odDoubleToIntClamped<long>(clip.paperWidth - right * k);
  clip.maxY = odDoubleToIntClamped<long>(clip.paperHeight - top * k);
  return clip;
}

// How much larger than the drawing the field is made so that edge lines are not cut off. With bit
// 0 set, half a unit is added to the longer side, but never more than a thousandth: a field of
// 1000 gives 1.0005, and one of 100 would give 1.005 and is held at 1.001.
double OdDgDatabasePE::plotExtentsMarginFactor(OdUInt32 extentsFlags, double fieldWidth, double fieldHeight) const
{
  if (!(extentsFlags & 1))
    return 1.00001;
  const double l = std::max(fieldWidth, fieldHeight);
  // Written as a negated comparison so that a NaN size also lands here and is not divided by.
  if (!(l > 0.0))
    return 1.001;
  return std::min((l + 0.5) / l, 1.001);
}

// An empty result covers three cases alike: no table named, no host services to search with, or a
// search that found nothing.
OdString OdDgDatabasePE::findPlotStyleTableFile(OdRxObject* database) const
{
  OdDgDatabase* db = requireDatabase(database);
  const OdString name = db->getPlotStyleTableName();
  if (name.isEmpty() || !db->appServices())
    return OdString();
  return db->appServices()->findFile(name, nullptr, OdDgHostAppServices::kDefault);
}

void OdDgDatabasePE::loadPlotStyleTable(OdGiContextForDgDatabase* context, OdRxObject* database) const
{
  // This comes before the database is looked at, so a context without plot styles makes the call a
  // no-op even for a null database.
  if (!context || !context->supportsPlotStyles())
    return;
  const OdString path = findPlotStyleTableFile(database);
  if (!path.isEmpty())
    context->loadPlotStyleTable(path);
}

OdUInt32 OdDgDatabasePE::modelCount(OdRxObject* database) const
{
  OdDgDatabase* db = requireDatabase(database);
  OdUInt32 n = 0;
  for (const OdDgModelPtr& m : db->models())
    if (!m.isNull() && !m->isErased())
      ++n;
  return n;
}

// For stepping through the visible views: pass the null id for the first one, then each result
// until null comes back. An id that is no longer among the open views, perhaps because the view
// was turned off meanwhile, also ends the walk.
OdDgElementId OdDgDatabasePE::nextVisibleViewOfActiveModel(OdRxObject* database, const OdDgElementId& viewId) const
{
  const std::vector<OdDgElementId> views = openViews(requireDatabase(database)->findViewGroupOfActiveModel());
  if (viewId.isNull())
    return views.empty() ? OdDgElementId() : views.front();
  const auto it = std::find(views.begin(), views.end(), viewId);
  return it == views.end() || it + 1 == views.end() ? OdDgElementId() : *(it + 1);
}

// Null if the name finds no layout, if no group shows a model of that name, or if the matching
// group has every view off.
OdDgElementId OdDgDatabasePE::findFirstVisibleViewOfLayout(OdRxObject* database, const OdString& layoutName) const
{
  OdDgDatabase* db = requireDatabase(database);
  OdDgElementPtr layout = openLayoutByName(database, layoutName);
  if (layout.isNull())
    return OdDgElementId();
  // Groups are matched by their model's name, as the name was found.
  const OdString name = static_cast<OdDgModel*>(layout.get())->getName();
  for (const OdDgElementId& group : odDgViewGroupIds(db))
  {
    const OdDgElementId modelId = db->getViewGroupModelId(group);
    OdDgElementPtr model = modelId.isNull() ? OdDgElementPtr() : modelId.openObject();
    if (model.isNull() || static_cast<OdDgModel*>(model.get())->getName() != name)
      continue;
    // The first matching group settles the answer; later groups of the same model are not tried,
    // even when this one has no view on.
    const std::vector<OdDgElementId> views = openViews(group);
    return views.empty() ? OdDgElementId() : views.front();
  }
  return OdDgElementId();
}

// Accepts a model name, or a model name followed by "$" and a view digit from 0 to 7, and makes
// that model active after turning on a suitable view. The exact name is tried first, so a model
// really called "Plan$3" wins over view 3 of "Plan".
void OdDgDatabasePE::activateLayoutByName(OdRxObject* database, const OdString& layoutName) const
{
  OdDgDatabase* db = requireDatabase(database);
  auto findModel = [&](const OdString& name) -> OdDgModel* {
    for (const OdDgModelPtr& m : db->models())
      if (!m.isNull() && !m->isErased() && m->getName() == name)
        return m.get();
    return nullptr;
  };
  OdDgModel* model = findModel(layoutName);
  int viewIndex = -1;
  // `select` says whether views may be switched. With a suffix such as "$9" the model is found by
  // its shortened name but `select` stays false, so the model becomes active and no view changes.
  bool select = model != nullptr || layoutName.getLength() < 3;
  if (!model && layoutName.getLength() >= 3 && layoutName.getAt(layoutName.getLength() - 2) == L'$')
  {
    model = findModel(layoutName.left(layoutName.getLength() - 2));
    const wchar_t digit = layoutName.getAt(layoutName.getLength() - 1);
    if (model && digit >= L'0' && digit <= L'7')
    {
      viewIndex = digit - L'0';
      select = true;
    }
  }
  if (select && model)
  {
    // Views store their model as a signed number, so the entry id is brought to the same type for
    // the comparisons below.
    const OdInt32 entry = static_cast<OdInt32>(model->getEntryId());
    // The group: the active one when it shows the model, else the first
    // group that shows only it, else a group of several models with a
    // view of it.
    OdDgElementId chosen;
    const OdDgElementId active = db->getActiveViewGroupId();
    const std::vector<ViewInfo> activeViews = viewsOf(active);
    if (!activeViews.empty())
    {
      // A mixed active group qualifies only if a view number was given and that view shows the
      // model; a uniform one qualifies when its model matches, whatever the number.
      if (isMixed(activeViews))
      {
        if (viewIndex >= 0)
          for (const ViewInfo& v : activeViews)
            if (v.index == viewIndex && v.model == entry)
              chosen = active;
      }
      else if (activeViews.front().model == entry)
        chosen = active;
    }
    // Mixed groups are collected during the first pass and tried afterwards, so a group that shows
    // only this model is preferred even if it comes later in the file.
    std::vector<OdDgElementId> mixed;
    if (chosen.isNull())
      for (const OdDgElementId& g : odDgViewGroupIds(db))
      {
        const std::vector<ViewInfo> views = viewsOf(g);
        if (views.empty())
          continue;
        if (isMixed(views))
          mixed.push_back(g);
        else if (views.front().model == entry)
        {
          chosen = g;
          break;
        }
      }
    // The inner break leaves only the loop over views; the outer loop ends because `chosen` is no
    // longer null.
    for (std::size_t i = 0; chosen.isNull() && i < mixed.size(); ++i)
      for (const ViewInfo& v : viewsOf(mixed[i]))
        if (v.model == entry && (viewIndex < 0 || v.index == viewIndex))
        {
          chosen = mixed[i];
          break;
        }
    if (!chosen.isNull())
    {
      const std::vector<ViewInfo> views = viewsOf(chosen);
      const ViewInfo* stop = nullptr;
      // These pointers refer into `views`, which is const and outlives them, so they stay valid
      // while the views are switched.
      std::vector<const ViewInfo*> closeFirst;
      for (const ViewInfo& v : views)
      {
        if (v.model != entry)
          continue;
        // For a number above 0 the stop is the model's first view with that index or a higher one,
        // and the open views before it are noted for closing. With "Plan$3" and views 0, 1 and 3,
        // the first two on, views 0 and 1 are turned off and 3 on, which makes 3 the first of this
        // model's views that is open.
        if (viewIndex > 0)
        {
          if (v.index != 0xFFFF && v.index >= viewIndex)
          {
            stop = &v;
            break;
          }
          if (v.on)
            closeFirst.push_back(&v);
        }
        else if (viewIndex == 0 || v.on)
        {
          stop = &v;
          break;
        }
      }
      // Views are turned off only when a stop was found. Otherwise nothing is closed and the
      // target is the group's first view.
      if (stop)
        for (const ViewInfo* v : closeFirst)
          setViewOn(db, v->id, false);
      const OdDgElementId target = stop ? stop->id : (views.empty() ? OdDgElementId() : views.front().id);
      if (!target.isNull())
        setViewOn(db, target, true);
    }
  }
  // Runs for every name: one that finds no model sets the null id as the active model.
  db->setActiveModelId(model ? model->elementId() : OdDgElementId());
}

// ---------------------------------------------------------------------------

OdString OdDgBaseLayoutPEImpl::getLayoutName(const OdRxObject* layout) const
{
  // Called for its class check alone: a layout that is no model throws here, and this is what
  // allows the static_cast on the next line. The other layout methods that cast do the same.
  layoutDatabase(layout);
  return layout ? static_cast<const OdDgModel*>(layout)->getName() : OdString();
}

// Plot settings belong to the database, not to the model, so all layouts of one database give the
// same answers here and in the getters below. A null layout, or a model outside any database, gets
// a fixed default instead of an error.
bool OdDgBaseLayoutPEImpl::getPageSwitch1(const OdRxObject* layout) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  return db ? plotOf(db).lineweights : false;
}

bool OdDgBaseLayoutPEImpl::getPageSwitch2(const OdRxObject* layout) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  return db ? plotOf(db).paperSpaceLinetypeScale : false;
}

bool OdDgBaseLayoutPEImpl::getPageSwitch3(const OdRxObject* layout) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  return db ? plotOf(db).showPlotStyles : false;
}

OdString OdDgBaseLayoutPEImpl::getPaperName(const OdRxObject* layout) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  return db ? plotOf(db).paperName : OdDgDatabase::PlotSettings().paperName;
}

void OdDgBaseLayoutPEImpl::getPaperSize(const OdRxObject* layout, double& width, double& height) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  // A copy, so that the stored settings and the default-constructed ones can be read in the same
  // way. The default object also supplies the paper size of a layout without a database.
  const OdDgDatabase::PlotSettings page = db ? plotOf(db) : OdDgDatabase::PlotSettings();
  width = page.paperWidth;
  height = page.paperHeight;
}

OdInt32 OdDgBaseLayoutPEImpl::getPlotRotation(const OdRxObject* layout) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  return db ? plotOf(db).rotation : 0;
}

double OdDgBaseLayoutPEImpl::getTopMargin(const OdRxObject* layout) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  return db ? plotOf(db).marginTop : 20.0;
}

double OdDgBaseLayoutPEImpl::getRightMargin(const OdRxObject* layout) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  return db ? plotOf(db).marginRight : 7.5;
}

double OdDgBaseLayoutPEImpl::getBottomMargin(const OdRxObject* layout) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  return db ? plotOf(db).marginBottom : 20.0;
}

double OdDgBaseLayoutPEImpl::getLeftMargin(const OdRxObject* layout) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  return db ? plotOf(db).marginLeft : 7.5;
}

bool OdDgBaseLayoutPEImpl::getStandardScaleSwitch(const OdRxObject* layout) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  return db ? plotOf(db).useStandardScale : false;
}

double OdDgBaseLayoutPEImpl::getStandardScale(const OdRxObject* layout) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  return db ? plotOf(db).standardScale : 0.0;
}

void OdDgBaseLayoutPEImpl::getCustomScale(const OdRxObject* layout, double& numerator, double& denominator) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  numerator = db ? plotOf(db).customNumerator : 1.0;
  denominator = db ? plotOf(db).customDenominator : 1.0;
}

OdInt32 OdDgBaseLayoutPEImpl::getPlotType(const OdRxObject* layout) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  return db ? plotOf(db).type : 0;
}

void OdDgBaseLayoutPEImpl::getPlotWindow(const OdRxObject* layout, double& x1, double& y1, double& x2,
                                         double& y2) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  const OdDgDatabase::PlotSettings page = db ? plotOf(db) : OdDgDatabase::PlotSettings();
  x1 = page.windowLowerLeftX;
  y1 = page.windowLowerLeftY;
  x2 = page.windowUpperRightX;
  y2 = page.windowUpperRightY;
}

void OdDgBaseLayoutPEImpl::getPlotOffset(const OdRxObject* layout, double& x, double& y) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  x = db ? plotOf(db).originX : 0.0;
  y = db ? plotOf(db).originY : 0.0;
}

OdInt32 OdDgBaseLayoutPEImpl::getPageOption2(const OdRxObject* layout) const
{
  const OdDgDatabase* db = layoutDatabase(layout);
  return db ? plotOf(db).paperUnits : 0;
}

OdDgElementId OdDgBaseLayoutPEImpl::getLayoutBlockId(const OdRxObject* layout) const
{
  layoutDatabase(layout);
  return layout ? static_cast<const OdDgModel*>(layout)->elementId() : OdDgElementId();
}

// A null layout is reported through the result code, but an object of another class throws, so
// callers have to be ready for both.
OdResult OdDgBaseLayoutPEImpl::getModelExtents(const OdRxObject* layout, OdGeExtents3d& extents) const
{
  layoutDatabase(layout);
  if (!layout)
    return eNullObjectPointer;
  return static_cast<const OdDgModel*>(layout)->getGeomExtents(extents);
}

// Tests the range stored with the model and computes nothing from its elements. Equal corners
// count as valid, so a flat model passes; a NaN in any coordinate makes a comparison false and the
// range invalid.
bool OdDgBaseLayoutPEImpl::hasValidRange(const OdRxObject* layout) const
{
  layoutDatabase(layout);
  if (!layout)
    return false;
  const OdDgModel& model = *static_cast<const OdDgModel*>(layout);
  OdGePoint3d low, high;
  model.getStoredRange(low, high);
  const double factor = model.getUnitConversionFactor(0, model.getWorkingUnitKind());
  low = low * factor;
  high = high * factor;
  return high.x >= low.x && low.y <= high.y && low.z <= high.z;
}

// One shared object, made at the first call and kept until the program ends. Callers must not
// delete it; the same goes for odDgLayoutPE.
OdDbBaseDatabasePE* odDgDatabasePE()
{
  static OdDgDatabasePE instance;
  return &instance;
}

OdDbBaseLayoutPE* odDgLayoutPE()
{
  static OdDgBaseLayoutPEImpl instance;
  return &instance;
}

// Goes over the table's child ids directly, not through the table's createIterator, which gives
// null while the records are hidden.
OdRxIteratorPtr OdDgDatabasePE::createDisplayStyleIterator(OdRxObject* database) const
{
  OdDgDatabase* db = requireDatabase(database);
  OdSmartPtr<OdDgDisplayStyleTable> table = db->getDisplayStyleTable();
  return ObjectIteratorWrapper::create(OdRxObjectPtr(table.get()), table.isNull() ? nullptr : &table->childIds());
}

namespace
{
// Shared check of the two view set-up calls: null arguments are reported before a context that has
// no database.
OdDgDatabase* contextDatabase(OdGsDevice* device, OdGiContextForDgDatabase* context)
{
  if (!device || !context)
    throw OdError(eNullPtr);
  OdDgDatabase* db = context->getDatabase();
  if (!db)
    throw OdError(eNoDatabase);
  return db;
}

OdGsDevicePtr setUpLayoutDevice(const OdDgElementId& modelId, const OdDgElementId& viewId, OdGsDevice* device,
                                OdGiContextForDgDatabase* context)
{
  OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device, context, false);
  return OdGsDevicePtr(helper.get());
}
} // namespace

// Sets up the device for the active model and its first view that is on. This may write to the
// database: a model without a view group is given one.
OdGsDevicePtr OdDgDatabasePE::setUpActiveModelViews(OdGsDevice* device, OdGiContextForDgDatabase* context) const
{
  OdDgDatabase* db = contextDatabase(device, context);
  const OdDgElementId modelId = db->getActiveModelId();
  OdDgElementId groupId = db->viewGroupOfModelInTable(modelId);
  if (groupId.isNull() && !modelId.isNull())
  {
    // The model gets a group of its own; that one is used (the active
    // group may show another model).
    OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
    OdDgViewGroupTablePtr table = db->getViewGroupTable(kDgOpenForWrite);
    if (model.get() && table.get())
      groupId = table->createModelViewGroup(model.get());
  }
  OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.isNull() ? nullptr : groupId.openObject().get());
  // Reached when there is no active model with a group or when none could be created; without a
  // group there are no views to draw through.
  if (group.isNull())
    throw OdError(eNullObjectId);
  OdDgElementId viewId;
  for (const OdDgElementId& id : group->getViewIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    if (view.get() && view->getViewOn())
    {
      viewId = id;
      break;
    }
  }
  // The context learns the view before the device is built from it. The id is null when each view
  // of the group is off.
  context->setView(viewId);
  return setUpLayoutDevice(modelId, viewId, device, context);
}

// A view id that is null, erased or does not open falls back to the active model; one that opens
// as something other than a view throws.
OdGsDevicePtr OdDgDatabasePE::setUpModelViewById(OdGsDevice* device, OdGiContextForDgDatabase* context,
                                                 const OdDgElementId& viewId) const
{
  OdDgDatabase* db = contextDatabase(device, context);
  OdDgElementPtr element = viewId.isNull() || viewId.isErased() ? OdDgElementPtr() : viewId.openObject();
  OdDgElementId modelId;
  if (element.get())
  {
    OdDgViewPtr view = OdDgView::cast(element.get());
    if (view.isNull())
      throw OdError(eNotThatKindOfClass);
    context->setView(viewId);
    modelId = view->getModelId();
  }
  // Also covers a view that opens but names no model.
  if (modelId.isNull())
    modelId = db->getActiveModelId();
  return setUpLayoutDevice(modelId, viewId, device, context);
}

// ---------------------------------------------------------------------------

OdGiDefaultContextPtr OdDgDatabasePE::createDrawingContext(OdRxObject* database) const
{
  OdDgDatabase* db = requireDatabase(database);
  // The class is looked up by name in the class dictionary, so the module that registers it has to
  // be loaded first; otherwise the call fails with eNotInitializedYet.
  OdRxClass* cls = OdRxClass::cast(odrxClassDictionary()->getAt(OdString(L"OdGiContextForDgDatabaseToExport")).get())
                       .get();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = cls->create();
  if (made.isNull())
    return OdGiDefaultContextPtr();
  auto* context = dynamic_cast<OdGiContextForDgDatabase*>(made.get());
  // The class's create gives a plain OdRxObject, so both its registered class and its C++ type are
  // checked before it is used as a context.
  if (!made->isKindOf(cls) || !context)
    throw OdError(eNotThatKindOfClass);
  context->setDatabase(db);
  return OdGiDefaultContextPtr(context);
}

namespace
{
// The world box of a view's volume: its origin is the lowest corner in view
// axes, its delta the size along them.
void growByViewVolume(const OdDgView& view, OdGeExtents3d& extents)
{
  const std::array<double, 9> r = view.getRotation();
  const std::array<double, 3> o = view.getOrigin();
  const std::array<double, 3> d = view.getDelta();
  for (int corner = 0; corner < 8; ++corner)
  {
    // The three bits of `corner` choose the near or far end on each axis: corner 3 has bits 1 and
    // 2 set and is (d0, d1, 0).
    const double v[3] = {(corner & 1) ? d[0] : 0.0, (corner & 2) ? d[1] : 0.0, (corner & 4) ? d[2] : 0.0};
    OdGePoint3d p(o[0], o[1], o[2]);
    // The rotation turns world into view axes; its transpose turns back.
    p.x += r[0] * v[0] + r[3] * v[1] + r[6] * v[2];
    p.y += r[1] * v[0] + r[4] * v[1] + r[7] * v[2];
    p.z += r[2] * v[0] + r[5] * v[1] + r[8] * v[2];
    extents.addPoint(p);
  }
}
} // namespace

// Appends to both lists without clearing them. Each name comes with two points, the highest corner
// first and the lowest second, so with lists that start empty name i owns points 2i and 2i + 1.
void OdDgDatabasePE::collectNamedViews(OdRxObject* database, const OdDgElementId& layoutId,
                                       std::vector<OdString>& names, std::vector<OdGePoint3d>& extents) const
{
  OdDgDatabase* db = requireDatabase(database);
  OdDgNamedViewTablePtr table = db->getNamedViewTable();
  if (table.isNull())
    return;
  const bool everyView = db->getActiveModelId() == layoutId;
  for (const OdDgElementId& id : table->members())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr element = id.openObject();
    if (element.isNull())
      continue;
    auto* view = dynamic_cast<OdDgView*>(element.get());
    if (!view)
      throw OdError(eNotThatKindOfClass);
    if (!everyView && id != layoutId)
      continue;
    names.push_back(view->getName());
    OdGeExtents3d box;
    growByViewVolume(*view, box);
    extents.push_back(box.maxPoint());
    extents.push_back(box.minPoint());
  }
}

OdRxObjectPtr OdDgDatabasePE::createTextIterator(OdRxObject* database, const OdChar* text, int length, bool raw,
                                                 const OdGiTextStyle* style) const
{
  // Only the class is checked; a null database is fine, as the text and the style's code page are
  // all the iterator is made from.
  toDatabase(database);
  if (!style)
    throw OdError(eNullPtr);
  return OdRxObjectPtr(OdDgTextIterator::create(text, length, raw, style->getCodePage(), style).get());
}

// Fits the device's active view to what the active model would plot and hands the same box back
// through `plotExtents`.
void OdDgDatabasePE::zoomToPlotExtents(const OdGsDCRect& outputRect, OdGsDevice* device, OdRxObject* database,
                                       OdGeExtents3d& plotExtents, OdUInt32 extentsFlags,
                                       const OdDgElementId& viewId) const
{
  OdDgDatabase* db = requireDatabase(database);
  if (!device)
    throw OdError(eNullPtr);
  device->onSize(outputRect);
  const OdDgElementId modelId = db->getActiveModelId();
  if (modelId.isNull())
    throw OdError(eNullObjectId);
  OdDgElementPtr element = modelId.openObject();
  if (element.isNull())
    throw OdError(ePermanentlyErased);
  auto* model = dynamic_cast<OdDgModel*>(element.get());
  if (!model)
    throw OdError(eNotThatKindOfClass);

  OdGeExtents3d box;
  OdDgViewPtr view;
  if (!viewId.isNull() && !viewId.isErased())
    view = OdDgView::cast(viewId.openObject().get());
  // Type 2 on a sheet model takes the sheet's boundary. Otherwise a 3D model seen through a given
  // view, unless that view has flag 22, is measured for that view, and the rest by the whole
  // model.
  if (db->plotSettings().type == 2 && model->getType() == 1)
    model->getSheetBoundaryExtents(box);
  else if (view.get() && model->is3d() && !view->getViewFlag22())
    model->getGeomExtentsForView(viewId, box);
  else
    model->getGeomExtents(box);
  // Set before the device's class is checked and before an invalid box ends the call, so the
  // caller gets the box even if no zoom follows.
  plotExtents = box;

  auto* layout = dynamic_cast<OdGsDeviceForDgModel*>(device);
  if (!layout)
    throw OdError(eNotThatKindOfClass);
  OdGsViewPtr gsView = layout->activeView();
  // Nothing to plot: a view zoomed to an inverted box would be unusable.
  if (gsView.isNull() || !box.isValidExtents())
    return;
  const double factor = plotExtentsMarginFactor(extentsFlags, gsView->fieldWidth(), gsView->fieldHeight());
  gsView->zoomExtents(box.minPoint(), box.maxPoint());
  // Position and target stay as the zoom left them, so the field grows evenly about its middle and
  // leaves the spare room on all sides.
  gsView->setView(gsView->position(), gsView->target(), gsView->upVector(), gsView->fieldWidth() * factor,
                  gsView->fieldHeight() * factor, gsView->isPerspective() ? OdGsView::kPerspective : OdGsView::kParallel);
}

namespace
{
// A camera as page set-up fits it: looking from target + direction at the
// target.
struct PlotCamera
{
  OdGePoint3d target;
  OdGeVector3d direction;
  OdGeVector3d up;
  double fieldWidth = 0.0, fieldHeight = 0.0;
  bool perspective = false;
};

// Moves the camera's target to the middle of the points as seen on the
// view plane, and makes the field their width and height times `spare`.
// Nothing changes for no points.
void fitCameraTo(PlotCamera& camera, const std::vector<OdGePoint3d>& points, double spare)
{
  if (points.empty())
    return;
  // A direction of no length cannot be normalised, so a fixed one stands in. The negated test also
  // catches NaN.
  if (!(camera.direction.length() > 1e-7))
    camera.direction = OdGeVector3d(0.0, 0.0, -1.0);
  const OdGeVector3d eyeZ = camera.direction.normal();
  // Right, up and direction form a square set of axes: up (0,1,0) and eyeZ (0,0,1) give right
  // (1,0,0). The up used for measuring is derived again below, since the camera's own need not be
  // square to the direction.
  OdGeVector3d right = camera.up.crossProduct(eyeZ);
  // An up vector along the direction says nothing: any axis across will do.
  if (!(right.length() > 1e-12))
    right = eyeZ.perpVector();
  right.normalize();
  const OdGeVector3d up = eyeZ.crossProduct(right).normal();
  double minX = 1e20, minY = 1e20, maxX = -1e20, maxY = -1e20;
  for (const OdGePoint3d& p : points)
  {
    const OdGeVector3d d = p - camera.target;
    const double x = d.dotProduct(right), y = d.dotProduct(up);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // The limits still cross if no point had usable coordinates: a NaN loses every comparison in min
  // and max. The camera then keeps its place and field.
  if (minX > maxX || minY > maxY)
    return;
  // The target moves only within the view plane, so its depth is kept. Points from 0 to 10 along
  // `right` move it by 5, and a spare of 1.05 makes the field 10.5 wide.
  camera.target += right * ((minX + maxX) / 2.0) + up * ((minY + maxY) / 2.0);
  camera.fieldWidth = (maxX - minX) * spare;
  camera.fieldHeight = (maxY - minY) * spare;
}

// An invalid box gives no corners, and fitCameraTo then leaves the camera alone, so an empty model
// needs no special case.
std::vector<OdGePoint3d> boxCorners(const OdGeExtents3d& box)
{
  std::vector<OdGePoint3d> corners;
  if (!box.isValidExtents())
    return corners;
  const OdGePoint3d lo = box.minPoint(), hi = box.maxPoint();
  for (int corner = 0; corner < 8; ++corner)
    corners.emplace_back((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
  return corners;
}

// The sheet's four corners in the model: its rectangle from the origin,
// turned by the sheet's angle about the origin.
std::vector<OdGePoint3d> sheetCorners(OdDgModel& model)
{
  const OdDgSheetModelValues sheet(model);
  const OdGePoint2d o = sheet.getSheetOrigin();
  const double w = sheet.getSheetWidth(), h = sheet.getSheetHeight(), a = sheet.getSheetRotation();
  const double c = std::cos(a), s = std::sin(a);
  std::vector<OdGePoint3d> corners;
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(w, 0), OdGePoint2d(w, h), OdGePoint2d(0, h)})
    corners.emplace_back(o.x + p.x * c - p.y * s, o.y + p.x * s + p.y * c, 0.0);
  return corners;
}

// Paper length over a field length; a view of no size is printed 1:1.
double printScale(double printable, double field)
{
  return field > 1e-10 ? printable / field : 1.0;
}
} // namespace

// Places the plotted view on the paper: finds the device view and its model, fits a camera
// according to the plot type, works out the print scale and sets the viewport as fractions of the
// paper. The clip box is filled in even when there is no view to place.
void OdDgDatabasePE::applyPageSettings(OdGsDCRect& clipBox, OdGsDevice* device, OdRxObject* database,
                                       OdUInt32 extentsFlags, double dotsPerInch) const
{
  (void)extentsFlags;
  OdDgDatabase* db = requireDatabase(database);
  if (!device)
    throw OdError(eNullPtr);

  // The device view that shows a DGN view gives the view and its model.
  OdGsView* gsView = nullptr;
  OdDgViewPtr dgView;
  OdDgElementId dgViewId;
  OdDgModelPtr model;
  for (int i = 0; i < device->numViews(); ++i)
  {
    OdGsView* candidate = device->viewAt(i);
    if (!candidate)
      continue;
    OdGsClientViewInfo info;
    info.viewportId = -1;
    candidate->clientViewInfo(info);
    // Device views that stand for no DGN view carry no object id here and are passed over; the
    // first one that does lead to a view is used.
    if (!info.viewportObjectId)
      continue;
    const OdDgElementId id(reinterpret_cast<OdDgElementStub*>(info.viewportObjectId));
    OdDgViewPtr view = OdDgView::cast(id.isErased() ? nullptr : id.openObject().get());
    if (view.isNull())
      continue;
    gsView = candidate;
    dgView = view;
    dgViewId = id;
    const OdDgElementId modelId = view->getModelId();
    model = OdDgModel::cast(modelId.isNull() || modelId.isErased() ? nullptr : modelId.openObject().get());
    break;
  }
  if (model.isNull())
  {
    const OdDgElementId modelId = db->getActiveModelId();
    model = OdDgModel::cast(modelId.isNull() || modelId.isErased() ? nullptr : modelId.openObject().get());
  }
  // Without a view showing a DGN view the layout's active view (or the
  // first one) is the one plotted.
  if (!gsView)
  {
    if (auto* layout = dynamic_cast<OdGsDeviceForDgModel*>(device))
      gsView = layout->activeView();
    if (!gsView && device->numViews() > 0)
      gsView = device->viewAt(0);
  }

  // A missing model counts as no sheet, so plot type 2 can only come back when `model` is set. The
  // sheet case below depends on that when it dereferences it.
  const OdDgPlotClip page = applyPageSettings(database, dotsPerInch, !model.isNull() && model->getType() == 1);
  clipBox = OdGsDCRect(page.minX, page.maxX, page.minY, page.maxY);
  if (!gsView)
    return;

  PlotCamera camera;
  camera.target = gsView->target();
  camera.direction = gsView->position() - camera.target;
  camera.up = gsView->upVector();
  camera.fieldWidth = gsView->fieldWidth();
  camera.fieldHeight = gsView->fieldHeight();
  camera.perspective = gsView->isPerspective();
  // The view's own size replaces the device's field, made absolute because a delta may be
  // negative. Views with flag 22 keep the field the device has.
  if (dgView.get() && !dgView->getViewFlag22())
  {
    // The DGN view's own volume, in its axes.
    const std::array<double, 3> delta = dgView->getDelta();
    camera.fieldWidth = std::fabs(delta[0]);
    camera.fieldHeight = std::fabs(delta[1]);
  }

  const double s = page.scale;
  switch (page.plotType)
  {
  // The current view: the plot scale shrinks the field here, so scale 2 shows half the width and
  // prints it twice as large. It must not be applied again to the print scale below.
  case 0:
    camera.fieldWidth /= s;
    camera.fieldHeight /= s;
    break;
  case 1:
    if (model.get())
    {
      OdGeExtents3d box;
      if (dgView.get())
        model->getGeomExtentsForView(dgViewId, box);
      else
        model->getGeomExtents(box);
      // Five per cent more than the extents, so that the drawing does not touch the margins; the
      // sheet below is fitted exactly.
      fitCameraTo(camera, boxCorners(box), 1.05);
    }
    break;
  case 2:
    fitCameraTo(camera, sheetCorners(*model), 1.0);
    break;
  default:
    break;
  }
  if (!(camera.direction.length() > 1e-7))
    camera.direction = OdGeVector3d(0.0, 0.0, -1.0);
  gsView->setView(camera.target + camera.direction, camera.target, camera.up, camera.fieldWidth, camera.fieldHeight,
                  camera.perspective ? OdGsView::kPerspective : OdGsView::kParallel);

  // Print scale in millimetres of paper per drawing unit.
  const double k = dotsPerInch / 25.4;
  // Paper sizes come in dots and are turned back to millimetres to match the margins, which never
  // left them. A resolution of zero or less gives a paper of no size, and the viewport is then
  // left alone.
  const double paperWidth = k > 0.0 ? page.paperWidth / k : 0.0, paperHeight = k > 0.0 ? page.paperHeight / k : 0.0;
  const double printableWidth = paperWidth - page.marginLeft - page.marginRight;
  const double printableHeight = paperHeight - page.marginTop - page.marginBottom;
  double scaleX = printScale(printableWidth, camera.fieldWidth);
  double scaleY = printScale(printableHeight, camera.fieldHeight);
  // Extents and sheets keep their proportions by using the smaller scale both ways. A field of 100
  // by 100 on a printable 195 by 257 gives 1.95 and 2.57, so both become 1.95 times `s`.
  if (page.plotType != 0)
    scaleX = scaleY = std::min(scaleX, scaleY) * s;

  // The offsets were turned with the page, so they already lie along the
  // paper's width and height; centring fills what is left on either side.
  double offsetX = page.offsetX, offsetY = page.offsetY;
  if (db->getPlotCentered())
  {
    // Half of what is left over goes on each side. In the example above, with `s` at 1, that is 0
    // across and 0.5 * (257 - 195) = 31 up.
    offsetX += 0.5 * (printableWidth - camera.fieldWidth * scaleX);
    offsetY += 0.5 * (printableHeight - camera.fieldHeight * scaleY);
  }

  // The view covers the part of the paper the plot lands on: from the
  // lower left corner of the printable area moved by the offsets, as large
  // as the field at the print scale. A paper of no size keeps the viewport.
  if (!(paperWidth > 0.0) || !(paperHeight > 0.0))
    return;
  // Continuing with paper 210 by 297, left margin 7.5 and bottom margin 20: the plot runs from
  // (7.5, 51) to (202.5, 246), or about (0.036, 0.172) to (0.964, 0.828) of the paper.
  const double x0 = page.marginLeft + offsetX, y0 = page.marginBottom + offsetY;
  const double x1 = x0 + camera.fieldWidth * scaleX, y1 = y0 + camera.fieldHeight * scaleY;
  // An overflow or NaN from extreme file values would make an unusable viewport, so the view keeps
  // the one it has.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
    return;
  gsView->setViewport(OdGePoint2d(x0 / paperWidth, y0 / paperHeight), OdGePoint2d(x1 / paperWidth, y1 / paperHeight));
}

// The id is searched for in the text style table rather than simply opened, so the id of any other
// element gives false and leaves `style` as it was.
bool OdDgDatabasePE::getTextStyle(OdRxObject* database, const OdDgElementId& textStyleId, OdGiTextStyle& style) const
{
  OdDgDatabase* db = requireDatabase(database);
  if (textStyleId.isNull())
    return false;
  OdSmartPtr<OdDgTextStyleTable> table = db->getTextStyleTable();
  if (table.isNull())
    return false;
  for (const OdDgElementId& id : table->childIds())
  {
    if (id != textStyleId)
      continue;
    OdDgElementPtr element = id.openObject();
    auto* record = dynamic_cast<OdDgTextStyleTableRecord*>(element.get());
    if (!record)
      return false;
    record->getGiTextStyle(style);
    return true;
  }
  return false;
}

// False means the object is no DGN element and nothing was done, not that opening failed.
bool OdDgDatabasePE::upgradeObjectOpen(OdRxObject* object) const
{
  auto* element = dynamic_cast<OdDgElement*>(object);
  if (!element)
    return false;
  // One open for notification stays so: it can be written already.
  if (element->openMode() != kDgForWrite && element->openMode() != kDgForNotify)
    element->setOpenMode(kDgForWrite);
  return true;
}

// Only an element open for writing is lowered. One open for notification is left alone, matching
// upgradeObjectOpen, which leaves it in that mode too.
void OdDgDatabasePE::downgradeObjectOpen(OdRxObject* object) const
{
  if (auto* element = dynamic_cast<OdDgElement*>(object))
    if (element->openMode() == kDgForWrite)
      element->downgradeOpen();
}

namespace
{
// Tells a host's unload reactor that the database goes away. The database
// keeps plain pointers to its reactors, so one that is released while
// still registered takes itself off first.
class OdDgGsXrefUnloadReactor : public OdDgDatabaseReactor
{
public:
  static OdSmartPtr<OdDgGsXrefUnloadReactor> create(OdDbBaseDatabasePE::DatabaseUnloadReactor* unload)
  {
    OdSmartPtr<OdDgGsXrefUnloadReactor> r(new OdRxObjectImpl<OdDgGsXrefUnloadReactor>(), kOdRxAttach);
    r->m_unload = unload;
    return r;
  }
  // Each entry must still be a living database here, which holds because goodbye and
  // removeUnloadReactor both take theirs off the list.
  ~OdDgGsXrefUnloadReactor() override
  {
    for (OdDgDatabase* db : m_databases)
      db->removeReactor(this);
  }
  void goodbye(const OdDgDatabase* database) override
  {
    // The database is struck off before the host is told, so the destructor will not call into a
    // database that has gone.
    forget(database);
    if (m_unload)
      m_unload->goodbye(database);
  }
  // Must be called once for each addReactor with this reactor, because the destructor takes it off
  // only the databases listed here; forget removes one entry at a time.
  void added(OdDgDatabase* database) { m_databases.push_back(database); }
  void forget(const OdDgDatabase* database)
  {
    const auto it = std::find(m_databases.begin(), m_databases.end(), database);
    if (it != m_databases.end())
      m_databases.erase(it);
  }

private:
  // Not owned: the host has to keep it alive as long as this reactor is registered. Null is
  // allowed and makes goodbye only tidy the list.
  OdDbBaseDatabasePE::DatabaseUnloadReactor* m_unload = nullptr;
  std::vector<OdDgDatabase*> m_databases;
};
} // namespace

// Registers the caller's reactor if one is given, and otherwise a new one that passes the farewell
// on to `unloadReactor`. The database holds no reference, so the caller must keep the returned
// pointer: once the last one to a reactor made here is released, it takes itself off and no notice
// comes.
OdRxObjectPtr OdDgDatabasePE::addUnloadReactor(OdRxObject* database, OdRxObject* reactor,
                                               DatabaseUnloadReactor* unloadReactor) const
{
  OdDgDatabase* db = requireDatabase(database);
  OdSmartPtr<OdDgDatabaseReactor> registered;
  if (reactor)
  {
    auto* given = dynamic_cast<OdDgDatabaseReactor*>(reactor);
    if (!given)
      throw OdError(eNotThatKindOfClass);
    registered = given;
  }
  else
    registered = OdDgGsXrefUnloadReactor::create(unloadReactor).get();
  db->addReactor(registered.get());
  // Also true for a reactor that an earlier call returned and that is now added to a second
  // database, so it keeps track of both.
  if (auto* own = dynamic_cast<OdDgGsXrefUnloadReactor*>(registered.get()))
    own->added(db);
  return OdRxObjectPtr(registered.get());
}

// Unlike addUnloadReactor, a null reactor or one of another class is ignored without an error.
void OdDgDatabasePE::removeUnloadReactor(OdRxObject* database, OdRxObject* reactor) const
{
  OdDgDatabase* db = requireDatabase(database);
  auto* given = dynamic_cast<OdDgDatabaseReactor*>(reactor);
  if (!given)
    return;
  db->removeReactor(given);
  // Without this the reactor would keep a pointer to a database it no longer watches, and its
  // destructor would use it after that database is gone.
  if (auto* own = dynamic_cast<OdDgGsXrefUnloadReactor*>(given))
    own->forget(db);
}
