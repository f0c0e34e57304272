// DGN multiline styles as drawing multiline styles: the description of a
// DGN style record, the drawing style built for it (lines, caps, angles,
// fill, name), a new style for every entry, names without spaces, repaired,
// taken, too long or missing, and the table step with its element records,
// inside whole runs and on the real drawings that have multiline styles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

#include "DgnImport.h"
#include "OdAnsiString.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbMlineStyle.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdRxDynamicLinker.h"
#include "OdVariant.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "ImportTestKit.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgUnitDefinition.h"
#include "linestyles/DgMultilineStyle.h"
#include "linestyles/DgTableRecordClasses.h"
#include "module/DgElementKinds.h"
#include "models/DgModelOperations.h"
#include "module/DgModule.h"
#include "symbology/DgnElementSymbology.h"
#include "tables/DgTables.h"
#include "tables/DgnTableRecords.h"

using namespace TD_DGN_IMPORT;

namespace
{
const double kPi = 3.14159265358979323846;

// One line of a multiline style as the DGN record holds it: the distance is in UORs, and the
// colour and line style are numbers still to be mapped to the drawing's.
struct Line
{
  double distance;
  OdUInt32 color;
  OdUInt32 lineStyle;
};

// The values addStyle() writes into a record. A null name leaves the record unnamed, and what a
// test doesn't set gives right-angled caps without lines or arcs and no fill.
struct StyleValues
{
  const wchar_t* name;
  std::vector<Line> lines;
  OdUInt32 originFlags = 0, endFlags = 0, middleFlags = 0;
  double originAngle = 90.0, endAngle = 90.0;
  bool fill = false;
  OdUInt32 fillColor = 0;
};

// Cap flags by bit: 21 draws the straight cap, 19 the inner arcs and 20 the outer arc. On the
// middle cap, bit 21 is what turns the miters on.
const OdUInt32 kLine = 1u << 21, kInner = 1u << 19, kOuter = 1u << 20;

// Builds a DGN style record from the values and returns its id. Tests that check the handle pass
// their own; the others leave it at 0 and use the returned id.
OdDgElementId addStyle(OdDgDatabase* dgn, const StyleValues& values, OdUInt64 handle = 0)
{
  OdDgMultilineStyleTableRecordPtr style = OdDgMultilineStyleTableRecord::createObject();
  // Adding the record to the database gives it its identity; it becomes an entry of the style
  // table only with the append at the end.
  dgn->addElement(style.get(), handle);
  if (values.name)
    style->setName(OdString(values.name));
  for (const Line& l : values.lines)
  {
    OdDgMultilineProfile p;
    p.distance = l.distance;
    p.symbology().colorIndex = l.color;
    p.symbology().lineStyle = l.lineStyle;
    // The "use" marks of the symbology are not the drawing's concern.
    p.symbology().flags = CDGMultiLineStyle::kOwnColor;
    style->addProfile(p);
  }
  // One symbology object serves all three caps, with only its flags replaced between the calls.
  OdDgMultilineSymbology cap;
  cap.flags = values.originFlags;
  style->setOriginCap(cap);
  cap.flags = values.endFlags;
  style->setEndCap(cap);
  cap.flags = values.middleFlags;
  style->setMiddleCap(cap);
  style->setCapAngles(values.originAngle, values.endAngle);
  style->setFillFlag(values.fill);
  style->setFillColorIndex(values.fillColor);
  odDgAppendTableRecord(dgn->getMultilineStyleTable(kDgOpenForWrite).get(), style.get());
  return style->elementId();
}

OdDbMlineStylePtr openStyle(const OdDbObjectId& id)
{
  return OdDbMlineStyle::cast(id.openObject().get());
}

OdDbDictionaryPtr styleDictionary(OdDbDatabase* db)
{
  // The argument asks for the dictionary to be created when the drawing has none, so the result
  // can be used without a check.
  return OdDbDictionary::cast(db->getMLStyleDictionaryId(true).openObject().get());
}

OdDbObjectId linetypeNamed(OdDbDatabase* db, const wchar_t* name)
{
  OdDbSymbolTablePtr types = OdDbSymbolTable::cast(db->getLinetypeTableId().openObject().get());
  return types->getAt(OdString(name));
}

// By level and by cell are the drawing's by layer and by block; the
// other indexes go through the file's colours.
OdCmEntityColor lineColor(const OdDgDatabase* dgn, OdUInt32 index)
{
  OdCmColor color;
  // The expected colour comes from the importer's own conversion, so a comparison with it shows
  // which index a line received, not whether the index itself was mapped well.
  convertDgnColor(dgn, color, index);
  return color.entityColor();
}

OdDbObjectId lineLinetype(OdDbDatabase* db, const OdDgDatabase* dgn, OdUInt32 lineStyle)
{
  OdDbObjectId linetype;
  // As with the colours, this tests which line style number reached a line. That numbers 2 and 7
  // become DGN2 and DGN7 is checked by name in the table step's test.
  getLinetypeForLineStyle(db, dgn, lineStyle, linetype);
  return linetype;
}

// The drawing style a DGN style record must give, read from the record
// itself: caps from bits 21, 19 and 20, angles, fill and its colour, and
// the lines by falling offset with their colour numbers and linetypes (the
// lines go in from the last to the first, each after those of its offset).
void expectStyleOfRecord(const OdDgMultilineStyleTableRecord* record, const OdDbMlineStyle* style, double factor,
                         OdDbDatabase* db, OdDgDatabase* dgn)
{
  SCOPED_TRACE(OdAnsiString(record->getName()).c_str());
  OdDgMultilineSymbology origin, end, middle;
  record->getOriginCap(origin);
  record->getEndCap(end);
  record->getMiddleCap(middle);
  EXPECT_EQ(style->showMiters(), middle.getFlagBit21());
  EXPECT_EQ(style->startSquareCap(), origin.getFlagBit21());
  EXPECT_EQ(style->startInnerArcs(), origin.getFlagBit19());
  EXPECT_EQ(style->startRoundCap(), origin.getFlagBit20());
  EXPECT_EQ(style->endSquareCap(), end.getFlagBit21());
  EXPECT_EQ(style->endInnerArcs(), end.getFlagBit19());
  EXPECT_EQ(style->endRoundCap(), end.getFlagBit20());
  // A negative angle is measured from the other side by adding half a turn: -45 degrees becomes
  // 3/4 pi. A cap along the line itself, at 0 or 180 degrees, can't be drawn and becomes a right
  // angle.
  auto angle = [](double degrees) {
    double a = degrees * kPi / 180.0;
    if (a < 0)
      a += kPi;
    return a > 1e-10 && a < kPi - 1e-10 ? a : kPi / 2;
  };
  EXPECT_NEAR(style->startAngle(), angle(record->getOriginCapAngle()), 1e-9);
  EXPECT_NEAR(style->endAngle(), angle(record->getEndCapAngle()), 1e-9);
  EXPECT_EQ(style->filled(), record->getUseFillFlag());
  // The fill colour is kept also when the style is not filled.
  EXPECT_EQ(style->fillColor(), lineColor(dgn, record->getFillColorIndex()));

  struct Expected
  {
    double offset;
    OdUInt32 color;
    OdUInt32 lineStyle;
  };
  std::vector<Expected> lines;
  // Walks the profiles backwards and inserts each by falling offset. Wall's offsets 0, 5, -5 are
  // taken as -5, 5, 0 and end as 5, 0, -5.
  for (OdUInt32 i = record->getProfilesCount(); i-- > 0;)
  {
    OdDgMultilineProfile p;
    record->getProfile(i, p);
    Expected e{p.getDistance() * factor, p.symbologyConst().getColorIndex(),
               p.symbologyConst().getLineStyleEntryId()};
    std::size_t at = 0;
    // The >= steps past lines of equal offset, so of two lines at the same distance the one later
    // in the record comes first in the drawing style. With > they would swap places and their
    // colours would no longer match.
    while (at < lines.size() && lines[at].offset >= e.offset)
      ++at;
    lines.insert(lines.begin() + std::ptrdiff_t(at), e);
  }
  // The counts must agree before the elements are fetched by index.
  ASSERT_EQ(style->numElements(), int(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i)
  {
    double offset = 0;
    OdCmEntityColor color;
    OdDbObjectId linetype;
    style->getElementAt(int(i), offset, color, linetype);
    // The tolerance grows with offsets beyond 1 and stays at 1e-9 for smaller ones, so that large
    // drawings aren't held to more digits than a double has.
    EXPECT_NEAR(offset, lines[i].offset, 1e-9 * std::max(1.0, std::fabs(lines[i].offset)));
    EXPECT_EQ(color, lineColor(dgn, lines[i].color));
    EXPECT_EQ(linetype, lineLinetype(db, dgn, lines[i].lineStyle));
  }
}

// The base fixture supplies the DGN database, the drawing and the importer that the tests below
// share within one case.
class MlineStyles : public importtest::DgnAndDrawing
{
protected:
  OdDgModelPtr defaultModel() { return OdDgModel::cast(dgn->getDefaultModelId().openObject().get()); }

};

// The working-unit factor of the model a run puts into model space: the
// active model, else the first model that is no sheet.
double runUnitFactor(OdDgDatabase* dgn)
{
  OdDgModelPtr model = OdDgModel::cast(dgn->getActiveModelId().openObject().get());
  // Runs only while no model has been found, so an active model wins even when it is a sheet.
  // Without either, the offsets stay in UORs with a factor of 1.
  for (OdUInt32 i = 0; model.isNull() && i < dgn->numModels(); ++i)
    if (!dgn->modelAt(i)->isKindOf(OdDgSheetModel::desc()))
      model = dgn->modelAt(i);
  return model.isNull() ? 1.0 : model->convertUORsToWorkingUnits(1.0);
}

// A description with square angles, colour 1 and line style 0 for every line. The three lists are
// given the same length because getMlineStyle() throws when they differ.
OdDgnImportMlineStyleData plainDescription(const wchar_t* name, std::vector<double> offsets)
{
  OdDgnImportMlineStyleData d;
  d.name = name;
  d.startCapAngle = d.endCapAngle = kPi / 2;
  d.offsets = offsets;
  d.colors.assign(offsets.size(), 1);
  d.lineStyles.assign(offsets.size(), 0);
  return d;
}
} // namespace

namespace
{
// The description reads the record once; each getter reads it whole: both
// must give the same values.
void expectDescribedAsItsGettersSay(const OdDgMultilineStyleTableRecord* record, double factor)
{
  const OdDgnImportMlineStyleData d = describeMlineStyle(record, factor);
  const OdString name = record->getName();
  // A record without a name is described as Default; its own getter still returns the empty name.
  EXPECT_EQ(d.name, name.isEmpty() ? OdString(L"Default") : name);
  EXPECT_EQ(d.handle, record->elementId().getHandle());
  OdDgMultilineSymbology origin, end, middle;
  record->getOriginCap(origin);
  record->getEndCap(end);
  record->getMiddleCap(middle);
  EXPECT_EQ(d.middleCapLine, middle.getFlagBit21());
  EXPECT_EQ(d.startCapLine, origin.getFlagBit21());
  EXPECT_EQ(d.startCapBit19, origin.getFlagBit19());
  EXPECT_EQ(d.startCapBit20, origin.getFlagBit20());
  EXPECT_EQ(d.endCapLine, end.getFlagBit21());
  EXPECT_EQ(d.endCapBit19, end.getFlagBit19());
  EXPECT_EQ(d.endCapBit20, end.getFlagBit20());
  EXPECT_EQ(d.fill, record->getUseFillFlag());
  EXPECT_EQ(d.fillColor, record->getFillColorIndex());
  // Exact equality is meant here and for the offsets: the expected value is computed with the same
  // operations in the same order, so even the rounding has to agree.
  EXPECT_EQ(d.startCapAngle, record->getOriginCapAngle() * kPi / 180.0);
  EXPECT_EQ(d.endCapAngle, record->getEndCapAngle() * kPi / 180.0);
  // All three lists are checked for length first, as the loop below reads them with one index.
  ASSERT_EQ(d.offsets.size(), record->getProfilesCount());
  ASSERT_EQ(d.colors.size(), d.offsets.size());
  ASSERT_EQ(d.lineStyles.size(), d.offsets.size());
  for (OdUInt32 i = 0; i < record->getProfilesCount(); ++i)
  {
    OdDgMultilineProfile profile;
    record->getProfile(i, profile);
    EXPECT_EQ(d.offsets[i], profile.getDistance() * factor);
    EXPECT_EQ(d.colors[i], profile.symbologyConst().getColorIndex());
    EXPECT_EQ(d.lineStyles[i], profile.symbologyConst().getLineStyleEntryId());
  }
}
} // namespace

TEST_F(MlineStyles, ARecordIsDescribedWithItsNameHandleCapsFillAnglesAndLines)
{
  // The three caps carry different flags, so a description that mixed up origin, end and middle
  // would fail. The factor 0.001 turns the distance 5000 into 5.
  StyleValues wall{L"Wall", {{0, 3, 0}, {5000, 4, 2}, {-5000, 5, 7}}, kLine | kInner, kOuter, kLine, 90.0, 45.0,
                 true, 6};
  // The opposite extreme: no name, no lines, no fill, and angles outside the range a drawing style
  // can show.
  StyleValues unnamed{nullptr, {}, 0, 0, 0, -30.0, 180.0, false, 9};
  const OdDgElementId wallId = addStyle(dgn.get(), wall, 0x7100);
  const OdDgElementId unnamedId = addStyle(dgn.get(), unnamed, 0x7101);

  const OdDgnImportMlineStyleData w =
      describeMlineStyle(OdDgMultilineStyleTableRecord::cast(wallId.openObject().get()).get(), 0.001);
  EXPECT_EQ(w.name, OdString(L"Wall"));
  EXPECT_EQ(w.handle, 0x7100u);
  EXPECT_TRUE(w.middleCapLine);
  EXPECT_TRUE(w.startCapLine);
  EXPECT_TRUE(w.startCapBit19);
  EXPECT_FALSE(w.startCapBit20);
  EXPECT_FALSE(w.endCapLine);
  EXPECT_FALSE(w.endCapBit19);
  EXPECT_TRUE(w.endCapBit20);
  EXPECT_TRUE(w.fill);
  EXPECT_EQ(w.fillColor, 6u);
  EXPECT_EQ(w.tableStyle, 1u);
  EXPECT_EQ(w.justification, 0u);
  EXPECT_DOUBLE_EQ(w.startCapAngle, kPi / 2);
  EXPECT_DOUBLE_EQ(w.endCapAngle, kPi / 4);
  // The description keeps the order of the record; sorting by offset happens only when the drawing
  // style is built.
  EXPECT_EQ(w.offsets, (std::vector<double>{0, 5, -5}));
  EXPECT_EQ(w.colors, (std::vector<OdUInt32>{3, 4, 5}));
  EXPECT_EQ(w.lineStyles, (std::vector<OdUInt32>{0, 2, 7}));

  const OdDgnImportMlineStyleData u =
      describeMlineStyle(OdDgMultilineStyleTableRecord::cast(unnamedId.openObject().get()).get(), 1.0);
  EXPECT_EQ(u.name, OdString(L"Default"));
  EXPECT_FALSE(u.fill);
  // The fill colour is read whether or not the fill is on.
  EXPECT_EQ(u.fillColor, 9u);
  // Angles are only turned into radians here, so -30 degrees stays -pi/6 and 180 stays pi.
  // Bringing them into range is left to getMlineStyle().
  EXPECT_DOUBLE_EQ(u.startCapAngle, -kPi / 6);
  EXPECT_DOUBLE_EQ(u.endCapAngle, kPi);
  EXPECT_TRUE(u.offsets.empty());
  EXPECT_TRUE(u.colors.empty());
  EXPECT_TRUE(u.lineStyles.empty());

  expectDescribedAsItsGettersSay(OdDgMultilineStyleTableRecord::cast(wallId.openObject().get()).get(), 0.001);
  expectDescribedAsItsGettersSay(OdDgMultilineStyleTableRecord::cast(unnamedId.openObject().get()).get(), 1.0);
  // A null record is an error, not an empty description.
  EXPECT_THROW(describeMlineStyle(nullptr, 1.0), OdError);
}

TEST_F(MlineStyles, TheStepMakesAStylePerRecordInTheModelsWorkingUnitsAndRecordsIt)
{
  // 1000 UORs to the master unit, in which the model works.
  OdDgModelPtr model = defaultModel();
  ASSERT_FALSE(model.isNull());
  OdDgStorageUnitDefinition storage = model->getStorageUnit();
  storage.uorPerStorage = 1000.0;
  model->setStorageUnit(storage);
  ASSERT_EQ(model->setWorkingUnitKind(3), eOk);
  // Asserted because the expected offsets rest on it: 5000 UORs must come out as 5.
  const double factor = model->convertUORsToWorkingUnits(1.0);
  ASSERT_DOUBLE_EQ(factor, 0.001);

  // The order must match the names listed further down. The records cover lines not sorted by
  // offset, different flags at the two ends, a negative angle, no name and no lines at all.
  const StyleValues records[] = {
      {L"Wall", {{0, 3, 0}, {5000, 4, 2}, {-5000, 5, 7}}, kLine, kLine, kLine, 90.0, 90.0, false, 0},
      {L"Road", {{-2000, 1, 0}, {2000, 2, 0}}, kLine | kOuter, kInner | kOuter, 0, 60.0, 120.0, true, 4},
      {L"Fence", {{250, 7, 3}}, 0, 0, 0, 45.0, -45.0, false, 0},
      {nullptr, {{500, 0, 0}, {-500, 0, 0}}, 0, 0, 0, 90.0, 90.0, false, 0},
      {L"Empty", {}, kLine, kLine, 0, 90.0, 90.0, true, 2},
  };
  std::vector<OdDgElementId> ids;
  for (const StyleValues& s : records)
    ids.push_back(addStyle(dgn.get(), s));
  // Set before the step runs, because the test then expects each new style among the importer's
  // unused resources.
  importer.properties()->putAt(OdString("EraseUnusedResources"), OdRxVariant::createObject(OdVariant(true)).get());

  // The run's context has to be open while the steps below work. The colour map and the line
  // styles come before the multiline styles, whose lines refer to both.
  DgnImportContextScope run(&importer, false);
  setColorIndexMapFromDatabase(dgn.get());
  importLineStyles(importer, dgn.get(), drawing.get());
  importMultilineStyles(importer, dgn.get(), drawing.get(), model.get());

  OdDbDictionaryPtr styles = styleDictionary(drawing.get());
  // The unnamed record is looked up as Default, the name its description gets.
  const wchar_t* names[] = {L"Wall", L"Road", L"Fence", L"Default", L"Empty"};
  const OdDbObjectIdArray unused = importer.unusedResources();
  for (std::size_t i = 0; i < ids.size(); ++i)
  {
    SCOPED_TRACE(i);
    OdDgnImportPathData path;
    // The record of the import must lead from the DGN element to exactly one drawing object, the
    // same one the dictionary holds under the name.
    ASSERT_TRUE(importer.getImportedPath(ids[i], path));
    ASSERT_EQ(path.objectIds.size(), 1u);
    EXPECT_EQ(path.objectIds[0], styles->getAt(OdString(names[i])));
    EXPECT_EQ(path.value32, 0u);
    EXPECT_EQ(path.value64, 0u);
    EXPECT_TRUE(path.wholeElement);
    // A style just made counts as unused until something refers to it, which is what lets a later
    // clean-up erase it.
    EXPECT_NE(std::find(unused.begin(), unused.end(), path.objectIds[0]), unused.end());
    OdDbMlineStylePtr style = openStyle(path.objectIds[0]);
    ASSERT_FALSE(style.isNull());
    EXPECT_EQ(style->name(), OdString(names[i]));
    OdDgMultilineStyleTableRecordPtr record = OdDgMultilineStyleTableRecord::cast(ids[i].openObject().get());
    expectStyleOfRecord(record.get(), style.get(), factor, drawing.get(), dgn.get());
  }
  // A few values written out, beside the comparison with the records.
  OdDbMlineStylePtr wall = openStyle(styles->getAt(L"Wall"));
  double offset = 0;
  OdCmEntityColor color;
  OdDbObjectId linetype;
  // Element 0 is the line at 5, though the record lists the line at 0 first. Line style 0 of that
  // middle line is the drawing's continuous linetype.
  wall->getElementAt(0, offset, color, linetype);
  EXPECT_DOUBLE_EQ(offset, 5.0);
  EXPECT_EQ(linetype, linetypeNamed(drawing.get(), L"DGN2"));
  wall->getElementAt(2, offset, color, linetype);
  EXPECT_DOUBLE_EQ(offset, -5.0);
  EXPECT_EQ(linetype, linetypeNamed(drawing.get(), L"DGN7"));
  wall->getElementAt(1, offset, color, linetype);
  EXPECT_EQ(linetype, drawing->getLinetypeContinuousId());
  OdDbMlineStylePtr fence = openStyle(styles->getAt(L"Fence"));
  EXPECT_NEAR(fence->endAngle(), 3 * kPi / 4, 1e-9);  // a negative angle measured the other way
  OdDbMlineStylePtr road = openStyle(styles->getAt(L"Road"));
  EXPECT_NEAR(road->startAngle(), kPi / 3, 1e-9);
  EXPECT_TRUE(road->filled());
}

// Each table entry is a style of its own, also when an equal one was
// made before; a name already taken gives way to the next free number, and
// the style made first stays as it was.
TEST_F(MlineStyles, EveryDescriptionIsANewStyleAndATakenNameGivesWayToANumber)
{
  DgnImportContextScope run(&importer, false);
  setColorIndexMapFromDatabase(dgn.get());
  OdDbDictionaryPtr styles = styleDictionary(drawing.get());
  // Counted first, since the drawing may hold styles before the import adds its own.
  const OdUInt32 before = styles->numEntries();

  OdDgnImportMlineStyleData wall = plainDescription(L"Wall", {0.5, -0.5});
  // The handle becomes the DGN style's key in the cache. The copy made for capped carries it too,
  // while wider keeps the one of a fresh description.
  wall.handle = 0x7F00;
  const OdDbObjectId first = getMlineStyle(wall, drawing.get(), dgn.get());
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first, styles->getAt(L"Wall"));

  OdDgnImportMlineStyleData wider = plainDescription(L"Wall", {1.0, -1.0});
  OdDgnImportMlineStyleData capped = wall;
  capped.startCapLine = true;
  const struct
  {
    const OdDgnImportMlineStyleData* description;
    const wchar_t* name;
  } cases[] = {{&wall, L"MLStyle_1"}, {&wider, L"MLStyle_2"}, {&capped, L"MLStyle_3"}};
  std::vector<OdDbObjectId> made{first};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(OdString(c.name)).c_str());
    const OdDbObjectId id = getMlineStyle(*c.description, drawing.get(), dgn.get());
    // The id must not be one already returned: an equal description is not answered with the
    // earlier style.
    EXPECT_EQ(std::find(made.begin(), made.end(), id), made.end());
    EXPECT_EQ(id, styles->getAt(OdString(c.name)));
    EXPECT_EQ(openStyle(id)->name(), OdString(c.name));
    made.push_back(id);
  }
  // The first style and the three numbered ones.
  EXPECT_EQ(styles->numEntries(), before + 4);
  OdDbMlineStylePtr kept = openStyle(first);
  EXPECT_EQ(kept->name(), OdString(L"Wall"));
  ASSERT_EQ(kept->numElements(), 2);
  // The capped description asked for a start cap under the same name, so a cap here would mean
  // that the first style had been overwritten.
  EXPECT_FALSE(kept->startSquareCap());
  double offset = 0;
  OdCmEntityColor color;
  OdDbObjectId linetype;
  kept->getElementAt(0, offset, color, linetype);
  EXPECT_DOUBLE_EQ(offset, 0.5);

  // The cache knows every style as a table style; the DGN style's key
  // leads to the last one made for it.
  const DgnImportContext* context = currentImportContext();
  ASSERT_NE(context, nullptr);
  for (const OdDbObjectId& id : made)
  {
    const auto entry = context->multilineStyles.find(id);
    ASSERT_NE(entry, context->multilineStyles.end());
    EXPECT_TRUE(entry->second.isTableStyle);
  }
  const auto own = context->multilineStylesByDgnStyle.find(0x7F00);
  ASSERT_NE(own, context->multilineStylesByDgnStyle.end());
  // Three descriptions carried the handle 0x7F00: wall twice, then capped. Each took over the key,
  // so it leads to the last of them.
  EXPECT_EQ(own->second, made[3]);
  // A multiline element with the table style's definition finds that
  // style through the key; table styles of other keys serve no element.
  MultilineStyleSignature element = context->multilineStyles.at(made[3]);
  element.isTableStyle = false;
  EXPECT_EQ(findMultilineStyle(element), made[3]);
  element.dgnStyleKey = 0x7F01;
  EXPECT_TRUE(findMultilineStyle(element).isNull());
}

// A second import into the same drawing builds its styles anew beside the
// ones the drawing holds, which stay as they are.
TEST_F(MlineStyles, ALaterImportMakesNewStylesBesideThoseTheDrawingHolds)
{
  const OdDgnImportMlineStyleData wall = plainDescription(L"Wall", {0.5, 0.0, -0.5});
  OdDbObjectId first;
  {
    DgnImportContextScope run(&importer, false);
    setColorIndexMapFromDatabase(dgn.get());
    first = getMlineStyle(wall, drawing.get(), dgn.get());
  }
  // A style the drawing was given by someone else: by-layer lines.
  OdDbDictionaryPtr styles = OdDbDictionary::cast(drawing->getMLStyleDictionaryId(true).openObject(OdDb::kForWrite).get());
  OdDbMlineStylePtr given = OdDbMlineStyle::createObject();
  given->setName(L"Given");
  given->addElement(1.0, OdCmEntityColor(OdCmEntityColor::kByLayer), OdDbObjectId());
  given->addElement(-1.0, OdCmEntityColor(OdCmEntityColor::kByLayer), OdDbObjectId());
  const OdDbObjectId givenId = styles->setAt(L"Given", given.get());
  // Letting go of the pointer closes the style, so the reads through its id below open it anew.
  given.release();

  DgnImporter second;
  DgnImportContextScope run(&second, false);
  setColorIndexMapFromDatabase(dgn.get());
  const OdDbObjectId again = getMlineStyle(wall, drawing.get(), dgn.get());
  EXPECT_NE(again, first);
  // The name Wall is held by the first import's style, so the second gets a number even though the
  // description is the same.
  EXPECT_EQ(openStyle(again)->name(), OdString(L"MLStyle_1"));
  // This takes the name and the offsets of the given style, listed in the other order. It must
  // still become a style of its own, as must the one that differs in a colour.
  OdDgnImportMlineStyleData same = plainDescription(L"Given", {-1.0, 1.0});
  same.colors.assign(2, 0xFFFFFFFF);
  same.lineStyles.assign(2, 0x7FFFFFFF);
  OdDgnImportMlineStyleData red = same;
  red.colors[0] = 3;
  const OdDbObjectId sameId = getMlineStyle(same, drawing.get(), dgn.get());
  const OdDbObjectId redId = getMlineStyle(red, drawing.get(), dgn.get());
  EXPECT_NE(sameId, givenId);
  EXPECT_EQ(openStyle(sameId)->name(), OdString(L"MLStyle_2"));
  EXPECT_EQ(openStyle(redId)->name(), OdString(L"MLStyle_3"));
  EXPECT_EQ(openStyle(first)->name(), OdString(L"Wall"));
  EXPECT_EQ(openStyle(first)->numElements(), 3);
  double offset = 0;
  OdCmEntityColor color;
  OdDbObjectId linetype;
  openStyle(givenId)->getElementAt(0, offset, color, linetype);
  // The given style keeps its by-layer lines, so nothing was written into it under the shared
  // name.
  EXPECT_TRUE(color.isByLayer());
  EXPECT_EQ(openStyle(givenId)->name(), OdString(L"Given"));
}

// Names lose their spaces and are repaired; a name taken, emptied or over
// the 32 characters a style name may have becomes the next free number.
TEST_F(MlineStyles, NamesLoseTheirSpacesAndAreRepairedOrNumberedWhenTakenTooLongOrMissing)
{
  DgnImportContextScope run(&importer, false);
  setColorIndexMapFromDatabase(dgn.get());
  // Without its spaces this name still has 49 characters, so it is over the limit either way.
  const OdString longName(L"A multiline style name longer than thirty-two characters");
  // 32 characters once its spaces are out: it stays.
  const OdString withoutSpaces(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef");
  const OdString withSpaces(L" ABCD EFGH IJKLMNOPQRSTUVWXYZ abcdef ");
  // The cases run in order in one drawing, and each takes a name the later ones have to avoid. The
  // first empty name gets 0 while that is free; the blank one and the second empty one find 0, 1
  // and 2 taken and get 3 and 4.
  const struct
  {
    OdString name;
    OdString expected;
  } cases[] = {
      {L"Road Edge", L"RoadEdge"},
      {L"Road Edge", L"MLStyle_1"},
      {L"Wall<inner>", repairedSymbolName(L"Wall<inner>", drawing.get())},
      {withSpaces, withoutSpaces},
      {longName, L"MLStyle_2"},
      {OdString(), L"MLStyle_0"},
      {L"   ", L"MLStyle_3"},
      {OdString(), L"MLStyle_4"},
  };
  // Holds the test data to the limit itself: the name must be kept at 32 characters, the longest
  // length allowed.
  ASSERT_EQ(withoutSpaces.getLength(), 32);
  // The repair has to change this name, or the case would show nothing.
  EXPECT_NE(repairedSymbolName(L"Wall<inner>", drawing.get()), OdString(L"Wall<inner>"));
  for (const auto& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(c.expected).c_str());
    const OdDbObjectId id = getMlineStyle(plainDescription(c.name, {1.0}), drawing.get(), dgn.get());
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(openStyle(id)->name(), c.expected);
    EXPECT_EQ(styleDictionary(drawing.get())->getAt(c.expected), id);
  }
  // Neither the name with its space nor the long name cut to 32 characters may be left in the
  // dictionary as an entry.
  EXPECT_TRUE(styleDictionary(drawing.get())->getAt(L"Road Edge").isNull());
  EXPECT_TRUE(styleDictionary(drawing.get())->getAt(longName.left(32)).isNull());
}

TEST_F(MlineStyles, CapAnglesOutsideAHalfTurnAndBadDescriptionsAreHandled)
{
  DgnImportContextScope run(&importer, false);
  setColorIndexMapFromDatabase(dgn.get());
  // What each angle is drawn as. Minus pi/3 gains half a turn and gives 2/3 pi, pi + 0.5 loses one
  // and gives 0.5. Zero, pi and a value that is no number fall back to a right angle, which is
  // also where 2.5 pi ends.
  const struct
  {
    double angle, drawn;
  } cases[] = {
      {kPi / 3, kPi / 3},   {-kPi / 3, 2 * kPi / 3}, {0.0, kPi / 2},
      {kPi, kPi / 2},       {2.5 * kPi, kPi / 2},    {std::nan(""), kPi / 2},
      {kPi + 0.5, 0.5},
  };
  int n = 0;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(n);
    OdDgnImportMlineStyleData d = plainDescription(L"", {});
    // Every case has its own name, so none is affected by the one before; the number is also the
    // one shown in the trace.
    d.name.format(L"Angle%d", n++);
    d.startCapAngle = c.angle;
    d.endCapAngle = kPi / 2;
    OdDbMlineStylePtr style = openStyle(getMlineStyle(d, drawing.get(), dgn.get()));
    ASSERT_FALSE(style.isNull());
    EXPECT_NEAR(style->startAngle(), c.drawn, 1e-9);
  }

  OdDgnImportMlineStyleData uneven = plainDescription(L"Uneven", {1.0, 2.0});
  // Two offsets with one colour: lists of unequal length are refused with an exception.
  uneven.colors.pop_back();
  EXPECT_THROW(getMlineStyle(uneven, drawing.get(), dgn.get()), OdError);
  // Without a drawing the single call returns a null id, whereas the table step throws when either
  // database is null.
  EXPECT_TRUE(getMlineStyle(plainDescription(L"None", {1.0}), nullptr, dgn.get()).isNull());
}

TEST_F(MlineStyles, TheStepPassesOverWhatIsNoStyleAndNeedsBothDatabases)
{
  addStyle(dgn.get(), StyleValues{L"Kept", {{100, 1, 0}}});
  // A level record does not belong in this table.
  OdDgElementPtr stranger = odDgCreateLevelRecord(OdString(L"Stranger"), 7);
  dgn->addElement(stranger.get(), 0);
  odDgAppendTableRecord(dgn->getMultilineStyleTable(kDgOpenForWrite).get(), stranger.get());
  DgnImportContextScope run(&importer, false);
  setColorIndexMapFromDatabase(dgn.get());
  // The model may be null, unlike the databases, and the style is still made.
  importMultilineStyles(importer, dgn.get(), drawing.get(), nullptr);
  OdDgnImportPathData path;
  EXPECT_FALSE(importer.getImportedPath(stranger->elementId(), path));
  EXPECT_FALSE(styleDictionary(drawing.get())->getAt(L"Kept").isNull());
  EXPECT_THROW(importMultilineStyles(importer, nullptr, drawing.get(), nullptr), OdError);
  EXPECT_THROW(importMultilineStyles(importer, dgn.get(), nullptr, nullptr), OdError);
}

TEST(MlineStylesRun, AWrittenFileBringsItsStylesAndItsActiveStyleIntoTheDrawing)
{
  // Declared first so that it is destroyed last, after the DGN objects that depend on the module.
  OdDgModuleScope module;
  // The process id keeps test runs at the same time from writing the same file.
  const std::string path = "/tmp/vt_mlinestyles_" + std::to_string(::getpid()) + ".dgn";
  {
    // The writing database lives in this block only, so the import can know the styles just from
    // the file.
    OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
    OdDgDatabasePtr dgn = dgnServices->createDatabase();
    dgn->initialize();
    addStyle(dgn.get(), StyleValues{L"Wall", {{0, 3, 0}, {50000, 4, 0}, {-50000, 5, 0}}, kLine, kLine, kLine});
    const OdDgElementId road = addStyle(dgn.get(), StyleValues{L"Road", {{20000, 1, 0}, {-20000, 2, 0}}, kOuter,
                                                             kOuter, 0, 90.0, 90.0, true, 4});
    // Road is made active, not the first style, so a current style in the drawing that was simply
    // the first would be noticed.
    dgn->getMultilineStyleTable(kDgOpenForWrite)
        ->setActiveStyle(OdDgMultilineStyleTableRecord::cast(road.openObject().get()).get());
    dgn->writeFile(OdString(path.c_str()));
  }
  odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
  OdDgnImportModulePtr importModule =
      OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
  ASSERT_FALSE(importModule.isNull());
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
  OdDgnImportPtr run = importModule->create();
  run->properties()->putAt(OdString("Services"), services.get());
  run->properties()->putAt(OdString("DgnPath"), OdRxVariant::createObject(OdVariant(OdString(path.c_str()))).get());
  // Zero means success; the Database property is read only after that.
  ASSERT_EQ(run->import(), 0);
  OdDbDatabasePtr db = OdDbDatabase::cast(run->properties()->getAt(OdString("Database")).get());
  ASSERT_FALSE(db.isNull());

  OdDgHostAppServicesPtr readServices = odDgCreateHostAppServices();
  // The file is read a second time for the comparison, so the expected values come from what was
  // written and not from the values passed to addStyle().
  OdDgDatabasePtr dgn = readServices->createDatabase();
  dgn->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  const double factor = runUnitFactor(dgn.get());
  OdDgMultilineStyleTablePtr table = dgn->getMultilineStyleTable();
  {
    // The colours are compared under the colour map of the file.
    DgnImportContextScope scope(static_cast<DgnImporter*>(run.get()), false);
    setColorIndexMapFromDatabase(dgn.get());
    OdDbDictionaryPtr styles = styleDictionary(db.get());
    int seen = 0;
    for (const wchar_t* name : {L"Wall", L"Road"})
    {
      OdDgMultilineStyleTableRecordPtr record = OdDgMultilineStyleTableRecord::cast(table->getAt(name).openObject().get());
      ASSERT_FALSE(record.isNull());
      OdDbMlineStylePtr style = openStyle(styles->getAt(name));
      ASSERT_FALSE(style.isNull()) << OdAnsiString(OdString(name)).c_str();
      expectStyleOfRecord(record.get(), style.get(), factor, db.get(), dgn.get());
      ++seen;
    }
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(db->headerText("$CMLSTYLE"), OdString(L"Road"));
  }

  // Erasing what nothing uses keeps the current style only: no multiline
  // of the file uses the other.
  OdDgnImportPtr erasing = importModule->create();
  erasing->properties()->putAt(OdString("Services"), services.get());
  // The temporary file is gone by now, so this run works from the database already loaded.
  erasing->properties()->putAt(OdString("DgnDatabase"), dgn.get());
  erasing->properties()->putAt(OdString("DgnPath"), OdRxVariant::createObject(OdVariant(OdString(path.c_str()))).get());
  erasing->properties()->putAt(OdString("EraseUnusedResources"), OdRxVariant::createObject(OdVariant(true)).get());
  ASSERT_EQ(erasing->import(), 0);
  OdDbDatabasePtr erased = OdDbDatabase::cast(erasing->properties()->getAt(OdString("Database")).get());
  ASSERT_FALSE(erased.isNull());
  OdDbDictionaryPtr left = styleDictionary(erased.get());
  // The dictionary still returns the id of an erased style, so both entries are found and only
  // isErased() tells the kept one from the other.
  ASSERT_FALSE(left->getAt(L"Road").isNull());
  ASSERT_FALSE(left->getAt(L"Wall").isNull());
  EXPECT_FALSE(left->getAt(L"Road").isErased());
  EXPECT_TRUE(left->getAt(L"Wall").isErased());
  EXPECT_EQ(erased->headerText("$CMLSTYLE"), OdString(L"Road"));
  // Everything created by the module is let go before the module is unloaded, the runs first and
  // then the module itself.
  erasing.release();
  run.release();
  importModule.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
}

// A file of sheets only: no model fills model space, and the styles still
// take the working units of the sheet the run met last.
TEST(MlineStylesRun, AFileOfSheetsOnlyGivesItsStylesInTheSheetsWorkingUnits)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = dgnServices->createDatabase();
  dgn->initialize();
  // The default model is no sheet; erasing it leaves the sheet added below as the only model.
  dgn->eraseElement(dgn->getDefaultModelId());
  OdSmartPtr<OdDgSheetModel> sheet = OdDgSheetModel::createObject();
  sheet->setName(OdString("Sheet A"));
  odDgModelTableAdd(dgn.get(), sheet.get(), false);
  OdDgStorageUnitDefinition storage = sheet->getStorageUnit();
  storage.uorPerStorage = 1000.0;
  sheet->setStorageUnit(storage);
  ASSERT_EQ(sheet->setWorkingUnitKind(3), eOk);
  // With this factor the distances 5000 and -5000 must arrive as 5 and -5. A run that fell back to
  // a factor of 1 would give 5000.
  ASSERT_DOUBLE_EQ(sheet->convertUORsToWorkingUnits(1.0), 0.001);
  addStyle(dgn.get(), StyleValues{L"Wall", {{0, 3, 0}, {5000, 4, 0}, {-5000, 5, 0}}, kLine, kLine, kLine});

  odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
  OdDgnImportModulePtr importModule =
      OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
  ASSERT_FALSE(importModule.isNull());
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
  // Both runs read the same DGN database, and the offsets must be the same wherever the sheet ends
  // up.
  for (const bool sheets : {true, false})
  {
    SCOPED_TRACE(sheets ? "sheets as layouts" : "the sheet in model space");
    OdDgnImportPtr run = importModule->create();
    run->properties()->putAt(OdString("Services"), services.get());
    run->properties()->putAt(OdString("DgnDatabase"), dgn.get());
    run->properties()->putAt(OdString("ImportPaperSpaceModels"), OdRxVariant::createObject(OdVariant(sheets)).get());
    run->properties()->putAt(OdString("ImportActiveModelToModelSpace"), OdRxVariant::createObject(OdVariant(false)).get());
    ASSERT_EQ(run->import(), 0);
    OdDbDatabasePtr db = OdDbDatabase::cast(run->properties()->getAt(OdString("Database")).get());
    ASSERT_FALSE(db.isNull());
    OdDbMlineStylePtr wall = openStyle(styleDictionary(db.get())->getAt(L"Wall"));
    ASSERT_FALSE(wall.isNull());
    // Three elements are required before the first and the last are read by index.
    ASSERT_EQ(wall->numElements(), 3);
    double offset = 0;
    OdCmEntityColor color;
    OdDbObjectId linetype;
    wall->getElementAt(0, offset, color, linetype);
    EXPECT_DOUBLE_EQ(offset, 5.0);
    wall->getElementAt(2, offset, color, linetype);
    EXPECT_DOUBLE_EQ(offset, -5.0);
  }
  // Each run ended with its pass through the loop, so only the module pointer is left to release
  // before unloading.
  importModule.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
}

TEST(MlineStylesRun, TheRealDrawingsGiveAStyleForEveryMultilineStyleTheyHold)
{
  // The first function picks the drawings worth importing, those with at least one live style
  // record; the second checks the result of each import.
  importtest::importEachRealDrawing(
      "multiline styles",
      [](OdDgDatabase* dgn) {
        OdDgMultilineStyleTablePtr table = dgn->getMultilineStyleTable();
        return !table.isNull() && !liveRecords(table.get()).empty();
      },
      [](OdDgDatabasePtr& dgn, OdDbDatabasePtr& db, DgnImporter* importer) {
        const double factor = runUnitFactor(dgn.get());
        DgnImportContextScope scope(importer, false);
        setColorIndexMapFromDatabase(dgn.get());
        // The importer's records lead to a style per record, each in the
        // drawing under its name and with the record's lines.
        OdDbDictionaryPtr styles = styleDictionary(db.get());
        int compared = 0;
        for (const OdDgElementId& id : liveRecords(dgn->getMultilineStyleTable().get()))
        {
          OdDgMultilineStyleTableRecordPtr record = OdDgMultilineStyleTableRecord::cast(id.openObject().get());
          // The table may hold entries that are no style records; the import step passes over them
          // as well.
          if (record.isNull())
            continue;
          const OdString name = record->getName().isEmpty() ? OdString(L"Default") : record->getName();
          OdDbMlineStylePtr style = openStyle(importer->getImportedObjectId(id));
          ASSERT_FALSE(style.isNull()) << OdAnsiString(name).c_str();
          // The name the style carries and the name it is filed under must agree, also when it was
          // generated.
          EXPECT_EQ(styles->getAt(style->name()), style->objectId());
          // The record's name without its spaces, repaired, unless another
          // style holds it or it is too long: then a generated name.
          OdString wanted = name;
          // The spaces go first and the repair follows, so that the result can be compared with
          // the style's name: Road Edge is expected as RoadEdge.
          wanted.remove(L' ');
          wanted = repairedSymbolName(wanted, db.get());
          if (style->name() != wanted)
          {
            // The prefix is eight characters long; the number after it depends on the names
            // already taken and is not checked.
            EXPECT_EQ(style->name().left(8), OdString(L"MLStyle_")) << OdAnsiString(name).c_str();
            // A generated name needs a reason: the wanted one is over 32 characters or another
            // entry of the dictionary has it.
            EXPECT_TRUE(wanted.getLength() > 32 || !styles->getAt(wanted).isNull()) << OdAnsiString(name).c_str();
          }
          expectStyleOfRecord(record.get(), style.get(), factor, db.get(), dgn.get());
          expectDescribedAsItsGettersSay(record.get(), factor);
          ++compared;
        }
        // The drawing was chosen for its live records, so at least one of them must have been a
        // style that was compared.
        EXPECT_GT(compared, 0);
      });
}
