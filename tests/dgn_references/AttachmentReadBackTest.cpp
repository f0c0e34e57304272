// What an attachment answers after it was made or changed: a new one holds
// its fixed part, its file name moves it in the index of attachments that
// show their own file, its level is set like any element's, and its colour
// settings read back as they were set.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "elements/DgRecordOnlyElements.h"
#include "levels/DgLevelClasses.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceRecord.h"
#include "tables/DgTables.h"
#include "OdError.h"

namespace
{
// Checks that what an attachment answers agrees with its record bytes, its linkages, the index of
// reference links and the level table. The fixture supplies a database with one model, and
// attach() puts an attachment into it. The record tests write an attachment to bytes and read them
// into a blank one, so that the answers must come from the record. The table-driven tests run
// their rows in order on one attachment, so a row starts from the state the row before it left.
class AttachmentReadBack : public dbtest::FreshModel
{
protected:
  OdDgReferenceAttachmentHeaderPtr attach(const char* file = "other.dgn")
  {
    // The file name is set before the attachment joins the model, so it is already there when the
    // database first sees the element.
    OdDgReferenceAttachmentHeaderPtr a = OdDgReferenceAttachmentHeader::createObject();
    a->setFileName(OdString(file));
    model->addElement(a.get());
    return a;
  }
};

// Counts how often one watched element is opened for modification. It lives on the stack, so
// addRef and release do nothing, and it must be taken off the database before it goes out of
// scope.
class OpenLog : public OdDgDatabaseReactor
{
public:
  const OdDgElement* watched = nullptr;
  int opened = 0;
  // The comparison adds 1 for the watched element and 0 for another one.
  void elementOpenedForModify(const OdDgDatabase*, const OdDgElement* e) override { opened += e == watched; }
  void addRef() override {}
  void release() override {}
};

// Compares the serialised bytes, so doubles must match bit for bit and a field that write() leaves
// out is not compared.
bool sameFields(const OdDgReferenceFields& a, const OdDgReferenceFields& b)
{
  std::vector<OdUInt8> x, y;
  a.write(x);
  b.write(y);
  return x == y;
}
} // namespace

TEST_F(AttachmentReadBack, ANewAttachmentWritesItsFixedPartUntouched)
{
  OdDgReferenceAttachmentHeaderPtr fresh = OdDgReferenceAttachmentHeader::createObject();
  EXPECT_TRUE(fresh->isComplex());
  const OdDgByteArray& bytes = fresh->recordBytes();
  // The flag word is read from bytes 6 and 7, low byte first, so a shorter record must stop the
  // test here. A byte 7 of 0x20, for example, gives 0x2000.
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(0, (bytes[6] | (bytes[7] << 8)) & 0x0400) << "header flag bit 10 is clear";
  EXPECT_NE(0, (bytes[6] | (bytes[7] << 8)) & 0x2000) << "the stored header is complex";
  const OdDgReferenceAttachment stored(*fresh);
  ASSERT_TRUE(stored.isValid()) << "the fixed part is in the record before any setter";
  EXPECT_TRUE(sameFields(OdDgReferenceFields(), stored.fields()));
  EXPECT_TRUE(stored.fields().transformation.isEqualTo(OdGeMatrix3d()));
  EXPECT_EQ(0u, stored.getClipPointCount());

  // Written as it is and read into another attachment: the same fields.
  OdDgByteArray written;
  fresh->writeRecord(written);
  EXPECT_GE(written.size(), OdDgReferenceFields::kFieldsAt + OdDgReferenceFields::kFixedSize);
  // The key is taken from the written bytes themselves, and readRecord then fills an object that
  // the class descriptor created empty.
  OdDgRecordKey key;
  key.read(written.data(), written.size(), 0);
  OdDgElementPtr read = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
  read->readRecord(key, written.data(), static_cast<OdUInt32>(written.size()));
  const OdDgReferenceAttachment back(*read);
  ASSERT_TRUE(back.isValid());
  EXPECT_TRUE(sameFields(stored.fields(), back.fields()));

  // Components are taken once it is in a database, with no setter first.
  OdDgReferenceAttachmentHeaderPtr held = OdDgReferenceAttachmentHeader::createObject();
  model->addElement(held.get());
  OdDgReferenceOverridePtr o = OdDgReferenceOverride::createObject();
  held->appendChild(o.get());
  EXPECT_EQ(1u, held->childIds().size());
}

TEST_F(AttachmentReadBack, TheFileNameMovesTheAttachmentInTheIndexOfItsOwnFile)
{
  db->setFilename(OdString("host.dgn"));
  OdDgReferenceAttachmentHeaderPtr a = attach("other.dgn");
  // The attachment names the model that holds it, so the file name alone decides whether it shows
  // its own file.
  a->setModelName(model->getName());
  const OdDgElementId own = model->elementId();
  EXPECT_EQ(0u, db->referenceLinks().linksOf(own).count(a->elementId()));

  // The steps alternate between the host's name, with and without its extension, and other names,
  // so both entering and leaving the index are tried twice. The last step must be one that is not
  // shown, since the index is expected to be empty afterwards.
  struct Step
  {
    const char* file;
    bool shown;
  } steps[] = {{"host.dgn", true}, {"other.dgn", false}, {"host", true}, {"far.dgn", false}};
  for (const Step& s : steps)
  {
    a->setFileName(OdString(s.file));
    EXPECT_EQ(s.shown, a->getSelfReferencedModel() == own) << s.file;
    EXPECT_EQ(s.shown ? 1u : 0u, db->referenceLinks().linksOf(own).count(a->elementId())) << s.file;
  }
  EXPECT_FALSE(db->referenceLinks().hasReferenceLinks());
}

TEST_F(AttachmentReadBack, TheLevelIsSetByEntryOrRecordAndTellsItsReactorsAsAsked)
{
  OdDgLevelTableRecordPtr other = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Refs"), 30).get());
  ASSERT_FALSE(other.isNull());
  const OdDgElementId otherId = db->getLevelTable(kDgOpenForWrite)->add(other.get());
  const OdDgElementId defaultId = db->getLevelTable()->getAt(64);
  ASSERT_FALSE(otherId.isNull());
  ASSERT_FALSE(defaultId.isNull());

  OdDgReferenceAttachmentHeaderPtr a = attach();
  EXPECT_EQ(0u, a->getLevelEntryId());
  EXPECT_TRUE(a->getLevelId().isNull());
  const OdDgReferenceFields before = OdDgReferenceAttachment(*a).fields();
  OpenLog log;
  log.watched = a.get();
  db->addReactor(&log);

  // The order of the rows matters: entry 999 is refused and leaves the 30 of the row before, yet
  // the opening for modification is still heard once.
  struct Case
  {
    const char* what;
    std::function<void()> change;
    OdUInt32 entry;
    OdDgElementId level;
    int heard;
  } cases[] = {
      {"by entry id", [&] { a->setLevelEntryId(30); }, 30, otherId, 1},
      {"an entry no level has", [&] { a->setLevelEntryId(999); }, 30, otherId, 1},
      {"by record, told", [&] { a->setLevelId(defaultId, true); }, 64, defaultId, 1},
      {"by record, not told", [&] { a->setLevelId(otherId, false); }, 30, otherId, 0},
      {"on no level", [&] { a->setLevelId(OdDgElementId(), true); }, 0, OdDgElementId(), 1},
  };
  for (const Case& c : cases)
  {
    // The modified mark and the count are reset before the change, so that a row hears only its
    // own notification.
    a->setModified(false);
    log.opened = 0;
    c.change();
    EXPECT_EQ(c.entry, a->getLevelEntryId()) << c.what;
    EXPECT_EQ(c.level, a->getLevelId()) << c.what;
    EXPECT_EQ(c.heard, log.opened) << c.what;
    // The level word is the header's: the fixed part stays as it was.
    EXPECT_TRUE(sameFields(before, OdDgReferenceAttachment(*a).fields())) << c.what;
  }
  db->removeReactor(&log);

  // The level word is in the record: a reading of the bytes finds it.
  a->setLevelEntryId(30);
  OdDgByteArray written;
  a->writeRecord(written);
  OdDgRecordKey key;
  key.read(written.data(), written.size(), 0);
  OdDgElementPtr read = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
  read->readRecord(key, written.data(), static_cast<OdUInt32>(written.size()));
  EXPECT_EQ(30u, read->getLevelEntryId());
  // The entry went 30, 64, 30, none and 30 again, so a count of 1 shows that leaving a level takes
  // the use back and that repeated settings do not add up.
  EXPECT_EQ(1u, other->getElementUsageCount()) << "the attachment stands on the level once";

  // What is no level is refused before anything changes.
  EXPECT_THROW(a->setLevelId(model->elementId(), true), OdError);
  EXPECT_EQ(30u, a->getLevelEntryId());
}

TEST_F(AttachmentReadBack, ColourSettingsReadBackAsSetUntilTheLinkagesChangeOtherwise)
{
  OdDgReferenceAttachmentHeaderPtr a = attach();
  // Every alpha value reads back as set, and setting it again is no change.
  int roundedByTheLinkage = 0;
  for (OdUInt32 alpha = 0; alpha < 256; ++alpha)
  {
    // Alpha fills the low byte beside a fixed high byte of 0x02, so 127 gives 0x0200007F.
    const OdUInt32 t = 0x02000000u | alpha;
    a->setTransparency(t);
    EXPECT_EQ(t, a->getTransparency()) << alpha;
    EXPECT_FALSE(a->setTransparency(t)) << alpha;
    // The linkage keeps the alpha as a fraction, 1 - alpha/255, which need not convert back to the
    // same integer. At least one value must differ here, or the loop would not show that the
    // getter answers more than the linkage holds.
    if (OdDgReferenceAttachment(*a).getColorAdjustment().transparency != t)
      ++roundedByTheLinkage;
  }
  EXPECT_GT(roundedByTheLinkage, 0) << "the linkage alone would read some values one lower";

  // The getters share the type double, which holds 0x01000080 exactly, so an exact comparison
  // works for each row. Values outside the usual range must come back unclamped.
  struct Case
  {
    const char* what;
    std::function<bool()> set;
    std::function<double()> get;
    double value;
  } cases[] = {
      {"another method", [&] { return a->setTransparency(0x01000080u); }, [&] { return double(a->getTransparency()); },
       double(0x01000080u)},
      {"value above 100", [&] { return a->setValueAdjustment(150.0); }, [&] { return a->getValueAdjustment(); }, 150.0},
      {"saturation below 0", [&] { return a->setSaturationAdjustment(-20.0); },
       [&] { return a->getSaturationAdjustment(); }, -20.0},
      {"hue above 360", [&] { return a->setHue(400.0); }, [&] { return a->getHue(); }, 400.0},
  };
  for (const Case& c : cases)
  {
    EXPECT_TRUE(c.set()) << c.what;
    EXPECT_EQ(c.value, c.get()) << c.what;
    EXPECT_FALSE(c.set()) << c.what << ": the same value again changes nothing";
  }
  // No row switched hue replacement on: setHue(400.0) did it.
  EXPECT_TRUE(a->getHueReplacement());

  // A copy answers the same.
  OdDgReferenceAttachmentHeaderPtr copy = OdDgReferenceAttachmentHeader::cast(a->clone().get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(400.0, copy->getHue());
  EXPECT_EQ(150.0, copy->getValueAdjustment());

  // Linkages written by another hand are read as they stand.
  OdDgReferenceAttachment::ColorAdjustment other;
  other.brightness = 40.0;
  other.transparency = 0x02000080u;
  // This writes the linkages without going through the attachment's setters, so the 150 and the
  // hue of 400 set earlier must no longer be answered.
  odDgReferenceSetColorAdjustment(*a, other);
  EXPECT_DOUBLE_EQ(40.0, a->getValueAdjustment());
  // Compared with the linkage's own reading and not with 0x02000080, because the stored fraction
  // may round the alpha.
  EXPECT_EQ(OdDgReferenceAttachment(*a).getColorAdjustment().transparency, a->getTransparency());
  EXPECT_FALSE(a->getHueReplacement());
}
