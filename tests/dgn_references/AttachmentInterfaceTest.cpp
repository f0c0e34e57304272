// The attachment's interface: its flags by name, its per-view display
// flags, the fields offered as they are, the effective scale through the
// unit kinds, the transformation into the host, path resolution through an
// attachment, and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "elements/DgRecordOnlyElements.h"
#include "elements/DgUnitDefinition.h"
#include "geometry/DgLinearElements.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "models/DgViewClasses.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferenceViewFlags.h"
#include "references/DgReferencedFiles.h"
#include "OdError.h"

#include "ReferenceTestKit.h"

namespace
{
using dbtest::codeOf;

// Gives the tests one host model, with short ways to attach a file to it and to add further models
// to the same database.
class AttachmentInterface : public dbtest::FreshModel
{
protected:
  OdDgReferenceAttachmentHeaderPtr attach(const char* file = "other.dgn")
  {
    return reftest::attachFile(model, file);
  }
  OdDgModelPtr addModel(const char* name) { return reftest::addNamedModel(db.get(), name); }
};

// One flag or narrow field of the two flag words: word is 1 or 2, bit the lowest bit and width the
// number of bits. Both accessors go through OdUInt32, so single bits and wider fields share one
// test loop.
struct NamedFlag
{
  const char* name;
  int word, bit, width;
  std::function<OdUInt32(const OdDgReferenceAttachmentHeader&)> get;
  std::function<void(OdDgReferenceAttachmentHeader&, OdUInt32)> set;
};

std::vector<NamedFlag> namedFlags()
{
  std::vector<NamedFlag> out;
// The .def file holds one macro call per flag, and this definition turns each into a list entry.
// Name, accessors and position thus come from the same line, and a flag added there is tested
// without a change here, apart from the expected count.
#define DG_REF_ATTACH_FLAG(name, word, bit, width)                                                   \
  out.push_back({#name, word, bit, width,                                                            \
                 [](const OdDgReferenceAttachmentHeader& a) { return static_cast<OdUInt32>(a.get##name()); }, \
                 [](OdDgReferenceAttachmentHeader& a, OdUInt32 v) {                                  \
                   a.set##name(static_cast<OdDgReferenceFlagValue<width>::type>(v));                 \
                 }});
#include "references/DgReferenceAttachFlags.def"
#undef DG_REF_ATTACH_FLAG
  // Added by hand, as its accessors already work on OdUInt32: bits 25 and 26 of the second word.
  out.push_back({"NewLevelMode", 2, 25, 2,
                 [](const OdDgReferenceAttachmentHeader& a) { return a.getNewLevelMode(); },
                 [](OdDgReferenceAttachmentHeader& a, OdUInt32 v) { a.setNewLevelMode(v); }});
  return out;
}

bool nearPoint(const OdGePoint3d& a, const OdGePoint3d& b) { return a.distanceTo(b) <= 1e-9; }

// Metres in one unit of a standard code.
double metresPer(int code)
{
  UnitDefinition def;
  EXPECT_TRUE(odDgGetStandardUnitDefinition(code, def)) << code;
  return def.denominator / def.numerator;
}
} // namespace

TEST(ReferenceViewFlags, DefaultsAndEachFlagAloneInItsWord)
{
  const OdDgReferenceViewFlags d;
  // The default first word has bits 3 to 6, 9, 12, 13, 15, 16 and 18 set. That is why bit 3 reads
  // true and bit 0 false below, and why the "Clear" getters are true for a second word of 0.
  EXPECT_EQ(0x0005B278u, d.getWord1());
  EXPECT_EQ(0u, d.getWord2());
  EXPECT_TRUE(d.getWord1Bit3());
  EXPECT_FALSE(d.getWord1Bit0());
  EXPECT_TRUE(d.getWord2Bit12Clear());
  EXPECT_TRUE(d.getWord2Bit20Clear());

  // Every flag by name sets its own bit of a cleared value, nothing else;
  // the "Clear" flags set their bit for false.
  struct Flag
  {
    int word, bit;
    // True for a flag whose accessors speak of the bit being clear, so that set(true) clears the
    // bit and get answers true for a 0.
    bool clear;
    std::function<void(OdDgReferenceViewFlags&, bool)> set;
    std::function<bool(const OdDgReferenceViewFlags&)> get;
  };
  std::vector<Flag> flags;
// The accessor names are pasted together from the numbers, so word 1 and bit 3 become
// setWord1Bit3. The third argument plays no part in this expansion.
#define DG_REF_VIEW_FLAG(word, bit, copied)                                                          \
  flags.push_back({word, bit, false, [](OdDgReferenceViewFlags& f, bool on) { f.setWord##word##Bit##bit(on); }, \
                   [](const OdDgReferenceViewFlags& f) { return f.getWord##word##Bit##bit(); }});
#define DG_REF_VIEW_FLAG_CLEAR(word, bit, copied)                                                    \
  flags.push_back({word, bit, true,                                                                 \
                   [](OdDgReferenceViewFlags& f, bool on) { f.setWord##word##Bit##bit##Clear(on); },    \
                   [](const OdDgReferenceViewFlags& f) { return f.getWord##word##Bit##bit##Clear(); }});
#include "references/DgReferenceViewFlagBits.def"
#undef DG_REF_VIEW_FLAG
#undef DG_REF_VIEW_FLAG_CLEAR
  // Ties the test to the number of entries in the .def file: a flag added or lost there has to be
  // reflected here.
  ASSERT_EQ(39u, flags.size());
  for (const Flag& f : flags)
  {
    // The bit set from a cleared value (a "Clear" flag by false) ...
    OdDgReferenceViewFlags v(0, 0);
    EXPECT_EQ(f.clear, f.get(v));
    // Passing !clear sets the bit for both sorts of flag: a plain one gets true, a "Clear" one
    // false.
    f.set(v, !f.clear);
    EXPECT_EQ(f.word == 1 ? (1u << f.bit) : 0u, v.getWord1()) << f.word << ":" << f.bit;
    EXPECT_EQ(f.word == 2 ? (1u << f.bit) : 0u, v.getWord2()) << f.word << ":" << f.bit;
    EXPECT_EQ(!f.clear, f.get(v));
    // ... and cleared from a full one, the others staying.
    OdDgReferenceViewFlags all(~0u, ~0u);
    f.set(all, f.clear);
    EXPECT_EQ(f.word == 1 ? ~(1u << f.bit) : ~0u, all.getWord1()) << f.word << ":" << f.bit;
    EXPECT_EQ(f.word == 2 ? ~(1u << f.bit) : ~0u, all.getWord2()) << f.word << ":" << f.bit;
  }
  OdDgReferenceViewFlags field(0, 0);
  // The field is 6 bits wide: of 0x7F the low 0x3F stays, which fills bits 23 to 28. The seventh
  // bit must not spill into bit 29.
  field.setWord1Field23(0x7F);
  EXPECT_EQ(0x3Fu, field.getWord1Field23());
  EXPECT_EQ(0x3Fu << 23, field.getWord1());
}

TEST_F(AttachmentInterface, EveryNamedFlagChangesOnlyItsBitsAndFieldsKeepTheirLowBits)
{
  OdDgReferenceAttachmentHeaderPtr a = attach();
  const std::vector<NamedFlag> flags = namedFlags();
  ASSERT_EQ(35u, flags.size());
  for (const NamedFlag& f : flags)
  {
    SCOPED_TRACE(f.name);
    // Starting from all zeros shows a setter that sets too much, and starting from all ones shows
    // one that clears too much.
    for (OdUInt32 start : {0u, ~0u})
    {
      OdDgReferenceFields fields = OdDgReferenceAttachment(*a).fields();
      fields.flags1 = fields.flags2 = start;
      ASSERT_EQ(eOk, odDgReferenceSetFields(*a, fields));
      // The largest value of the field, 1 for a single bit and 3 for two. The shift needs a width
      // below 32.
      const OdUInt32 all = (1u << f.width) - 1u;
      const OdUInt32 value = start ? 0u : all;
      f.set(*a, value);
      EXPECT_EQ(value, f.get(*a));
      const OdUInt32 mask = all << f.bit;
      const OdDgReferenceFields after = OdDgReferenceAttachment(*a).fields();
      // The word that holds the flag changes under the mask alone, and the other word stays at its
      // start. NewLevelMode set to 3 from zero gives 3 << 25, or 0x06000000; a single bit 13
      // cleared from all ones gives 0xFFFFDFFF.
      EXPECT_EQ(f.word == 1 ? ((start & ~mask) | (value << f.bit)) : start, after.flags1);
      EXPECT_EQ(f.word == 2 ? ((start & ~mask) | (value << f.bit)) : start, after.flags2);
    }
  }
  // Fields keep their low bits.
  a->setAttachFlag1Field10(9);
  EXPECT_EQ(1u, a->getAttachFlag1Field10());
  a->setAttachFlag2Field20(6);
  EXPECT_EQ(2u, a->getAttachFlag2Field20());
  a->setNewLevelMode(7);
  EXPECT_EQ(3u, a->getNewLevelMode());
  // The names the drawing reads are the record's bits.
  a->setDisplayFlag(true);
  a->setTrueScaleFlag(true);
  EXPECT_TRUE(OdDgReferenceAttachment(*a).getDisplayFlag());
  EXPECT_EQ(2, OdDgReferenceAttachment(*a).getScaleUnitKind());

  // Opened for reading, the attachment has to refuse a setter from the .def file, the hand-added
  // one and a plain field alike, by throwing.
  a->setOpenMode(kDgForRead);
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { a->setFrontClipFlag(true); }));
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { a->setNewLevelMode(1); }));
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { a->setNestDepth(1); }));
}

TEST_F(AttachmentInterface, ViewFlagsFieldsAndWhichSettersMarkTheGraphicsChanged)
{
  OdDgReferenceAttachmentHeaderPtr a = attach();
  // View 2 gets the words 1 and 2 and the value -5; the next call replaces the two words and must
  // leave the value alone.
  a->setViewEntry(2, 1, 2, -5);
  a->setViewFlags(2, OdDgReferenceViewFlags(0x11, 0x22));
  OdUInt32 w1 = 0, w2 = 0;
  OdInt32 value = 0;
  a->getViewEntry(2, w1, w2, value);
  EXPECT_EQ(0x11u, w1);
  EXPECT_EQ(0x22u, w2);
  EXPECT_EQ(-5, value);  // the view value stays
  EXPECT_EQ(OdDgReferenceViewFlags(0x11, 0x22), a->getViewFlags(2));
  // There are eight views, 0 to 7. Asked for the flags of view 8, the attachment answers the
  // defaults and does not throw.
  EXPECT_EQ(OdDgReferenceViewFlags(), a->getViewFlags(8));
  // The whole record is compared, so a write past the last view entry would show even if it landed
  // in a neighbouring field.
  const std::vector<OdUInt8> before(a->recordBytes().begin(), a->recordBytes().end());
  a->setViewFlags(8, OdDgReferenceViewFlags(1, 1));
  a->setViewEntry(9, 1, 1, 1);
  EXPECT_EQ(before, std::vector<OdUInt8>(a->recordBytes().begin(), a->recordBytes().end()));
  a->getViewEntry(9, w1, w2, value);  // past the eight: entry 0
  // Entry 0 was never set in this test, so its first word is 0, and not the 1 just offered for
  // view 9.
  EXPECT_EQ(0u, w1);

  a->setAttachmentNumber(7);
  a->setDisplayPriority(-12);
  a->setNestLevel(3);
  a->setNestDepth(99);
  a->setFrontClipDepth(1.5);
  a->setBackClipDepth(-2.5);
  a->setAuxPoint(OdGePoint3d(4, 5, 6));
  a->setAuxValue(0.125);
  EXPECT_EQ(7, a->getAttachmentNumber());
  EXPECT_EQ(-12, a->getDisplayPriority());
  EXPECT_EQ(3, a->getNestLevel());
  EXPECT_EQ(99, a->getNestDepth());
  EXPECT_EQ(1.5, a->getFrontClipDepth());
  EXPECT_EQ(-2.5, a->getBackClipDepth());
  EXPECT_TRUE(a->getAuxPoint().isEqualTo(OdGePoint3d(4, 5, 6)));
  EXPECT_EQ(0.125, a->getAuxValue());
  // The same numbers seen through the record's own fields: the setters have written to the record
  // and not just to the object.
  const OdDgReferenceFields f = OdDgReferenceAttachment(*a).fields();
  EXPECT_EQ(7, f.attachmentNumber);
  EXPECT_EQ(99, f.nestDepth);
  EXPECT_EQ(3, f.nestLevel);

  // The placement setters mark the graphics changed, all but the master
  // origin; a refused scale still marks them.
  const std::vector<std::pair<const char*, std::function<void()>>> marking = {
      {"reference origin", [&] { a->setReferenceOrigin(OdGePoint3d(1, 1, 1)); }},
      {"transformation", [&] { a->setTransformation(OdGeMatrix3d::scaling(2.0)); }},
      {"scale", [&] { EXPECT_EQ(eOk, a->setScale(2.0)); }},
      {"refused scale", [&] { EXPECT_EQ(eInvalidInput, a->setScale(0.0)); }},
      {"clip count", [&] { EXPECT_EQ(eOk, a->setClipPointCount(2)); }},
      {"clip point", [&] { a->setClipPoint(1, OdGePoint2d(3, 4)); }},
  };
  for (const auto& m : marking)
  {
    // Cleared before each setter; otherwise the mark of the first would let the rest pass.
    a->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
    m.second();
    EXPECT_TRUE(a->isGraphicsChanged()) << m.first;
  }
  a->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
  a->setMasterOrigin(OdGePoint3d(9, 9, 9));
  EXPECT_FALSE(a->isGraphicsChanged());
  EXPECT_EQ(2.0, a->getScale());
  EXPECT_EQ(2u, a->getClipPointCount());
  // 65536 is one more than 16 bits can hold. The refusal leaves the count of 2 in place.
  EXPECT_EQ(eInvalidInput, a->setClipPointCount(65536));
  EXPECT_EQ(2u, a->getClipPointCount());
  // With two points the indices are 0 and 1, so 2 is the first one refused.
  EXPECT_EQ(eInvalidIndex, codeOf([&] { a->getClipPoint(2); }));
  EXPECT_EQ(eOk, a->setClipPointCount(0));
  EXPECT_EQ(0u, a->getClipPointCount());
}

TEST_F(AttachmentInterface, EffectiveScaleThroughTheUnitKindsOfBothModels)
{
  // Another model of the host file, shown through key 36, so that the
  // referenced model is found without a file.
  OdDgModelPtr plan = addModel("Plan");
  OdDgReferenceAttachmentHeaderPtr a = attach();
  // The name leads from the attachment to the plan model, which makes its units available to the
  // scale.
  a->setHostModelName(OdString("Plan"));
  ASSERT_EQ(eOk, model->setWorkingUnitKind(3));
  ASSERT_EQ(eOk, plan->setWorkingUnitKind(3));
  // Unit codes: the host in metres, the referenced model in each code in
  // turn; with the true scale the factor goes through metres.
  int metre = 0, millimetre = 0;
  // Looks the codes up by their definitions instead of fixing numbers: the metre has the ratio 1
  // to 1 and the millimetre 1000 to 1. Codes without a definition or with another base are passed
  // over.
  for (int code = 1; code <= 16; ++code)
  {
    UnitDefinition def;
    if (!odDgGetStandardUnitDefinition(code, def) || def.base != 1)
      continue;
    if (def.numerator == 1.0 && def.denominator == 1.0)
      metre = code;
    if (def.numerator == 1000.0 && def.denominator == 1.0)
      millimetre = code;
  }
  // Without both codes the cases below would run with code 0, so the test stops here.
  ASSERT_NE(0, metre);
  ASSERT_NE(0, millimetre);
  model->setMasterUnitCode(metre);
  struct Case
  {
    int referencedCode;
    bool trueScale;
    double scale;
  };
  std::vector<Case> cases;
  for (int code = 1; code <= 16; ++code)
  {
    UnitDefinition def;
    if (odDgGetStandardUnitDefinition(code, def) && def.base == 1)
      for (double s : {0.0, 2.0})
        cases.push_back({code, true, s});
  }
  cases.push_back({millimetre, false, 0.0});
  for (const Case& c : cases)
  {
    plan->setMasterUnitCode(c.referencedCode);
    OdDgReferenceFields f = OdDgReferenceAttachment(*a).fields();
    // Bit 13 of the second word is the true scale flag. The word is assigned as a whole, so the
    // other flags in it are 0 in each case.
    f.flags2 = c.trueScale ? (1u << 13) : 0u;
    f.scale = c.scale;
    ASSERT_EQ(eOk, odDgReferenceSetFields(*a, f));
    // Without the true scale both go through design units, which these
    // models keep alike.
    const double units = c.trueScale ? metresPer(c.referencedCode) / metresPer(metre)
                                     : plan->getUnitConversionFactor(3, 0) * model->getUnitConversionFactor(0, 3);
    const double expected = units * (c.scale == 0.0 ? 1.0 : c.scale);
    // The tolerance grows with the expected value, as the factors of the different units lie far
    // apart.
    EXPECT_NEAR(expected, a->getEffectiveScale(), 1e-12 * expected) << c.referencedCode << " " << c.scale;
  }
  plan->setMasterUnitCode(millimetre);
  // The same result through the public setters: true scale, millimetres shown in metres and a
  // stored scale of 1.
  a->setTrueScaleFlag(true);
  a->setScale(1.0);
  EXPECT_NEAR(0.001, a->getEffectiveScale(), 1e-15);

  // No referenced model: not applicable.
  a->setHostModelName(OdString());
  EXPECT_EQ(eNotApplicable, codeOf([&] { a->getEffectiveScale(); }));
}

TEST_F(AttachmentInterface, TheTransformationIntoTheHostAndAPathThroughTheAttachment)
{
  OdDgModelPtr plan = addModel("Plan");
  OdDgReferenceAttachmentHeaderPtr a = attach();
  a->setHostModelName(OdString("Plan"));
  a->setReferenceOrigin(OdGePoint3d(1, 2, 0));
  a->setMasterOrigin(OdGePoint3d(10, 10, 0));
  // The points below are checked on the assumption that one unit of the plan is one unit of the
  // host, so this has to hold first.
  ASSERT_NEAR(1.0, a->getEffectiveScale(), 1e-12);
  const OdGeMatrix3d placed = odDgReferenceToMasterTransform(*a);
  // The reference origin has to land on the master origin: (1, 2) goes to (10, 10), and a point
  // one unit further in x goes to (11, 10). The second point rules out a scale or a turn about the
  // origin.
  EXPECT_TRUE(nearPoint(OdGePoint3d(10, 10, 0), OdGePoint3d(1, 2, 0).transformBy(placed)));
  EXPECT_TRUE(nearPoint(OdGePoint3d(11, 10, 0), OdGePoint3d(2, 2, 0).transformBy(placed)));

  // A line of the shown model, named through the attachment.
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  plan->addElement(line.get());
  // Builds a path element from the handles in the order given and files it in the database, so
  // that its handles can be looked up there.
  const auto pathOf = [&](const std::vector<OdUInt64>& handles) {
    OdDgElementPtr e = OdDgElement::cast(OdDgElementIdPath::desc()->create().get());
    OdDgElementIdPath& path = static_cast<OdDgElementIdPath&>(*e);
    for (OdUInt64 h : handles)
      path.append(h);
    db->addElement(e.get(), 0);
    return e;
  };
  // The path is held in a local pointer for the whole call, because the resolver is given a
  // reference to it.
  const auto resolve = [&](const std::vector<OdUInt64>& handles, OdDgElementPtr& found, OdGeMatrix3d& m) {
    OdDgElementPtr path = pathOf(handles);
    return odDgResolveElementPath(static_cast<const OdDgElementIdPath&>(*path), found, m);
  };
  OdDgElementPtr found;
  OdGeMatrix3d m;
  // The element itself comes first and the attachment it is seen through after it. The matrix
  // answered is then the attachment's placement.
  ASSERT_TRUE(resolve({line->elementId().getHandle(), a->elementId().getHandle()}, found, m));
  EXPECT_EQ(line.get(), found.get());
  EXPECT_TRUE(m.isEqualTo(placed));
  // A handle nobody has, and an attachment whose model is not there.
  EXPECT_FALSE(resolve({0x7FFFFFF, a->elementId().getHandle()}, found, m));
  // Both handles still exist; what fails is the step from the attachment to its model.
  a->setHostModelName(OdString());
  EXPECT_FALSE(resolve({line->elementId().getHandle(), a->elementId().getHandle()}, found, m));
  // An empty path consumes nothing and succeeds.
  OdDgElementPtr untouched;
  EXPECT_TRUE(resolve({}, untouched, m));
  EXPECT_TRUE(untouched.isNull());
}

TEST_F(AttachmentInterface, ACopyRemembersItsSourceAndCopiesItsComponents)
{
  OdDgReferenceAttachmentHeaderPtr a = attach();
  a->setLogicalName(OdString("Site"));
  a->setColorAdjustmentFlag3(true);
  OdDgReferenceOverridePtr o = OdDgReferenceOverride::createObject();
  a->appendChild(o.get());
  // Taken before the copy, so an unchanged seed below proves that cloning used up no handle of the
  // database.
  const OdUInt64 seed = db->getHandleSeed();
  OdDgElementPtr copy = a->clone();
  OdDgReferenceAttachmentHeaderPtr made = OdDgReferenceAttachmentHeader::cast(copy.get());
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(a->elementId().getHandle(), made->getCloneSourceHandle());
  EXPECT_EQ(OdString("Site"), made->getLogicalName());
  EXPECT_TRUE(made->getColorAdjustmentFlag3());
  // The copy and its components are in no database until the copy is put
  // in one: a copy let go leaves nothing behind.
  EXPECT_TRUE(made->elementId().isNull());
  EXPECT_TRUE(made->childIds().empty());
  EXPECT_EQ(seed, db->getHandleSeed());
  // They wait as its pending members, over ids the copy made for them,
  // which its child walk reaches while it is free.
  ASSERT_EQ(1u, made->getSecondListCount());
  const OdDgElementId waitingId = made->getSecondListItem(0);
  EXPECT_TRUE(made->hasSecondListChild(waitingId));
  OdDgElementPtr waitingComponent = waitingId.openObject();
  ASSERT_FALSE(waitingComponent.isNull());
  // The waiting component is an object of its own and not the source's override, which stays with
  // the source.
  EXPECT_NE(o.get(), waitingComponent.get());
  EXPECT_TRUE(waitingComponent->elementId().isNull());
  OdSmartPtr<OdDgElementIterator> freeWalk = made->createIterator();
  ASSERT_FALSE(freeWalk->done());
  EXPECT_EQ(waitingId, freeWalk->item());
  freeWalk.release();
  // Filing the copy files its waiting component as well: the walk below finds one child, with an
  // id other than the source's and with the copy as its owner.
  model->addElement(made.get());
  std::size_t children = 0;
  for (OdSmartPtr<OdDgElementIterator> it = made->createIterator(); !it->done(); it->step())
  {
    EXPECT_NE(o->elementId(), it->item());
    EXPECT_EQ(made->elementId(), it->item().openObject()->ownerId());
    ++children;
  }
  EXPECT_EQ(1u, children);
  EXPECT_EQ(1u, a->childIds().size()) << "the source keeps its own";

  // A copy filed by hand and stored at once stores its components too.
  OdDgReferenceAttachmentHeaderPtr stored = OdDgReferenceAttachmentHeader::cast(a->clone().get());
  // Here the copy goes straight into the database without a model, and writing its record comes
  // next. By then the component has to be among its child ids.
  db->addElement(stored.get(), 0);
  OdDgByteArray record;
  stored->writeRecord(record);
  EXPECT_EQ(1u, stored->childIds().size());
  // A copy of a copy whose components still wait takes them along.
  OdDgReferenceAttachmentHeaderPtr waiting = OdDgReferenceAttachmentHeader::cast(a->clone().get());
  OdDgReferenceAttachmentHeaderPtr second = OdDgReferenceAttachmentHeader::cast(waiting->clone().get());
  model->addElement(second.get());
  std::size_t secondChildren = 0;
  for (OdSmartPtr<OdDgElementIterator> it = second->createIterator(); !it->done(); it->step())
    ++secondChildren;
  EXPECT_EQ(1u, secondChildren);
}

TEST_F(AttachmentInterface, ViewFlagsFollowAViewAndGoBackIntoIt)
{
  OdDgViewGroupPtr group = OdDgViewGroup::cast(model->getViewGroup(true).openObject().get());
  ASSERT_FALSE(group.isNull());
  // Opened for writing, since the setters below prepare the state that the flags are read from.
  OdDgViewPtr view = OdDgView::cast(db->openForWrite(group->getAt(0)).get());
  ASSERT_FALSE(view.isNull());
  view->setViewFlag(0, true);
  view->setViewFlag(3, false);
  view->setViewFlagB(12, true);
  view->setViewFlagB(13, true);
  const OdDgReferenceViewFlags read = odDgReferenceViewFlagsFromView(*view);
  EXPECT_TRUE(read.getWord1Bit0());
  EXPECT_FALSE(read.getWord1Bit3());
  // The view's flag 12 is on, and the "Clear" getter answers the opposite of its bit.
  EXPECT_FALSE(read.getWord2Bit12Clear());
  // Not followed: bit 13 of the second word.
  EXPECT_FALSE(read.getWord2Bit13());

  // Starts from the default words and not from those just read, so what is applied differs from
  // what the view holds.
  OdDgReferenceViewFlags flags;
  flags.setWord1Bit0(false);
  flags.setWord1Bit31(true);
  flags.setWord2Bit12Clear(true);
  flags.setWord2Bit14(true);  // not followed: stays as the view has it
  // The view is given up for writing before the call. The function has to gain write access by
  // itself and leave the view as it found it, which the next check confirms.
  view->downgradeOpen();
  odDgApplyReferenceViewFlags(flags, *view);
  EXPECT_FALSE(view->isWriteEnabled());
  EXPECT_FALSE(view->getViewFlag(0));
  EXPECT_TRUE(view->getViewFlag(31));
  // Applying goes through the same inversion: "Clear" set to true switches off the flag that was
  // on before.
  EXPECT_FALSE(view->getViewFlagB(12));
  EXPECT_FALSE(view->getViewFlagB(14));
  // Still on from the start of the test: applying leaves this flag alone, just as reading does.
  EXPECT_TRUE(view->getViewFlagB(13));
}
