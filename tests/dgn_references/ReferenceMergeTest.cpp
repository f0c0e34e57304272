// Reference attachment records as the merge reads them, the merge's own
// rules (colour map, scale, level display, names) and merges of
// attachments of the host file and of files that cannot be found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "database/DgDatabase.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgHostAppServices.h"
#include "elements/DgHatchPatterns.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "models/DgReferenceMerge.h"
#include "references/DgReferenceRecord.h"
#include "models/DgViewClasses.h"
#include "OdError.h"
#include "linkages/DgValueLinkages.h"
#include "linkages/DgDependencyKinds.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferencedFiles.h"
#include "references/DgReferenceClip.h"
#include "linkages/DgLinkageKinds.h"
#include "tables/DgTables.h"
#include "cells/DgSharedCellElements.h"
#include "groups/DgNamedGroup.h"
#include "symbology/DgDrawUtilities.h"

#include "ReferenceTestKit.h"
#include "../dgn_testkit/AttachPathProxy.h"

namespace
{
// Copies the four bytes in the machine's own order. `at` needs no alignment, but at + 4 must lie
// within the buffer.
void put32(std::vector<OdUInt8>& b, std::size_t at, OdUInt32 v)
{
  std::memcpy(b.data() + at, &v, 4);
}
void putDouble(std::vector<OdUInt8>& b, std::size_t at, double v)
{
  std::memcpy(b.data() + at, &v, 8);
}

// A whole type-100 record: complex header, component count 0, the fixed
// part of `fields` and `extra` bytes after it (clip points that a count
// claims, say), no linkages.
std::vector<OdUInt8> attachmentRecord(const OdDgReferenceFields& fields, std::size_t extra = 0)
{
  // The header area is left at zero and filled in further down, once the full length is known. The
  // fixed part then starts exactly at kFieldsAt.
  std::vector<OdUInt8> b(OdDgReferenceFields::kFieldsAt, 0);
  std::vector<OdUInt8> fixed;
  fields.write(fixed);
  b.insert(b.end(), fixed.begin(), fixed.end());
  b.resize(b.size() + extra, 0);
  // The length is given in 16-bit words, so an odd number of bytes is padded to an even one first.
  if (b.size() % 2)
    b.push_back(0);
  const OdInt16 type = 100;
  std::memcpy(b.data() + 4, &type, 2);
  const OdUInt16 flags = 0x2000;
  std::memcpy(b.data() + 6, &flags, 2);
  // Words after the first four bytes: a record of 404 bytes gives (404 - 4) / 2 = 200. Both count
  // fields get the same value, and whoever changes the length later must write both again.
  put32(b, 8, static_cast<OdUInt32>((b.size() - 4) / 2));
  put32(b, 12, static_cast<OdUInt32>((b.size() - 4) / 2));
  return b;
}

// The key is read from the header first and then handed over together with the whole record, so
// the bytes must start at the record's first byte.
void load(OdDgElement& e, const std::vector<OdUInt8>& bytes)
{
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  e.readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
}

// The attachment is made by reading a record and not through setters, so the tests cover the
// reading code as well. It belongs to no database until a test adds it.
OdDgElementPtr newAttachment(const OdDgReferenceFields& fields)
{
  OdRxObjectPtr o = OdDgReferenceAttachmentHeader::desc()->create();
  OdDgElementPtr e = OdDgElement::cast(o.get());
  load(*e, attachmentRecord(fields));
  return e;
}

// Layout: the kind in 4 bytes, the number of values in 4, then 8 bytes for each value and a
// closing zero word. One value makes 8 + 8 + 4 = 20 bytes.
void addDoubles(OdDgElement& e, OdInt32 kind, std::vector<double> values)
{
  std::vector<OdUInt8> data(8 + 8 * values.size() + 4, 0);  // a 32-bit zero word ends the values
  std::memcpy(data.data(), &kind, 4);
  const OdUInt32 n = static_cast<OdUInt32>(values.size());
  std::memcpy(data.data() + 4, &n, 4);
  for (std::size_t i = 0; i < values.size(); ++i)
    std::memcpy(data.data() + 8 + 8 * i, &values[i], 8);
  ASSERT_EQ(eOk, e.addRawLinkage(0x56D5, data.data(), data.size()));
}

bool near(double a, double b)
{
  return std::fabs(a - b) <= 1e-9 * (1.0 + std::fabs(b));
}

// `host` is the model that merges go into and `db` its database; both come from the base class, as
// does `services`.
class ReferenceMerge : public reftest::HostTest
{
};
} // namespace

TEST(ReferenceRecord, FixedFieldsReadBackAndChangeInPlace)
{
  OdDgModuleScope module;
  OdDgReferenceFields f;
  // Read back below: bit 1 is the display flag, the 2 at bit 20 the colour table usage, bit 23 the
  // storage unit for the scale, the 3 at bit 25 the level display mode and the 2 at bit 30 the
  // model scale mode.
  f.flags2 = (1u << 1) | (1u << 3) | (2u << 20) | (1u << 23) | (3u << 25) | (2u << 30);
  f.nestLevel = 2;
  f.referenceOrigin = OdGePoint3d(1, 2, 3);
  f.masterOrigin = OdGePoint3d(4, 5, 6);
  f.transformation(0, 1) = 0.5;
  f.scale = 2.5;
  f.clipPoints = {OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1)};
  OdDgElementPtr e = newAttachment(f);
  OdDgReferenceAttachment ref(*e);
  ASSERT_TRUE(ref.isValid());
  EXPECT_TRUE(ref.getDisplayFlag());
  EXPECT_TRUE(ref.getFlag2Bit(3));
  EXPECT_EQ(2, ref.getColorTableUsage());
  EXPECT_EQ(3, ref.getLevelDisplayMode());
  EXPECT_EQ(2, ref.getModelScaleMode());
  EXPECT_EQ(1, ref.getScaleUnitKind());
  EXPECT_EQ(2, ref.getNestingDepth());
  EXPECT_EQ(OdGePoint3d(1, 2, 3), ref.getReferenceOrigin());
  EXPECT_EQ(OdGePoint3d(4, 5, 6), ref.getMasterOrigin());
  EXPECT_EQ(0.5, ref.getTransformation()(0, 1));
  // Entry (0, 1) alone was set; the last corner of the 4 by 4 matrix still reads as 1.
  EXPECT_EQ(1.0, ref.getTransformation()(3, 3));
  EXPECT_EQ(2.5, ref.getScale());
  EXPECT_EQ(3u, ref.getClipPointCount());

  // The true scale bit outranks the storage bit.
  ASSERT_TRUE(odDgReferenceSetFlags2(*e, f.flags2 | (1u << 13)));
  // Bit 23 is still set, which alone gave kind 1. With bit 13 added the answer becomes 2.
  EXPECT_EQ(2, OdDgReferenceAttachment(*e).getScaleUnitKind());
  ASSERT_TRUE(odDgReferenceSetNestingDepth(*e, 7));
  // A new reader is made after the change; `ref` was built on the record as it was before and is
  // not asked again.
  OdDgReferenceAttachment changed(*e);
  EXPECT_EQ(7, changed.getNestingDepth());
  // Nothing else moved.
  EXPECT_EQ(OdGePoint3d(4, 5, 6), changed.getMasterOrigin());
  // The clip points follow the fixed part, so their count shows that the change in place left the
  // rest of the record where it was.
  EXPECT_EQ(3u, changed.getClipPointCount());

  // Names live in string linkages.
  e->setStringLinkageText(kDgRefFileName, OdString("C:\\work\\site.dgn"));
  // The name comes back whole, with drive and folders; cutting it down to a base name is left to
  // odDgReferenceBaseName.
  EXPECT_EQ(OdString("C:\\work\\site.dgn"), OdDgReferenceAttachment(*e).getFileName());
}

TEST(ReferenceRecord, RecordsShortOfTheirClipPointsAreRefused)
{
  OdDgModuleScope module;
  OdDgReferenceFields f;
  OdRxObjectPtr o = OdDgReferenceAttachmentHeader::desc()->create();
  OdDgElementPtr e = OdDgElement::cast(o.get());
  // A count of 1000 points with room for one.
  std::vector<OdUInt8> bytes = attachmentRecord(f, 16);
  // The claimed points would need 1000 * 16 = 16000 bytes, while 16 bytes follow the fixed part.
  const OdUInt16 count = 1000;
  // The number of clip points is the last 16-bit field of the fixed part, hence the offset two
  // bytes before its end.
  std::memcpy(bytes.data() + OdDgReferenceFields::kFieldsAt + OdDgReferenceFields::kFixedSize - 2, &count, 2);
  load(*e, bytes);
  OdDgReferenceAttachment ref(*e);
  // The whole record counts as invalid and not just its points, so no half-read list of points
  // comes out.
  EXPECT_FALSE(ref.isValid());
  EXPECT_EQ(0u, ref.getClipPointCount());

  // A record cut inside its fixed part: nothing read, nothing patched.
  std::vector<OdUInt8> cut = attachmentRecord(f);
  // Leaves 100 bytes of the fixed part. The word counts are then written again, so the header
  // agrees with the shorter length and the missing fields are the one thing wrong.
  cut.resize(OdDgReferenceFields::kFieldsAt + 100);
  put32(cut, 8, static_cast<OdUInt32>((cut.size() - 4) / 2));
  put32(cut, 12, static_cast<OdUInt32>((cut.size() - 4) / 2));
  load(*e, cut);
  EXPECT_FALSE(OdDgReferenceAttachment(*e).isValid());
  // The setter answers false on a record it cannot read and does not write past its end.
  EXPECT_FALSE(odDgReferenceSetNestingDepth(*e, 1));
}

TEST(ReferenceRecord, ColourAdjustmentAndTransparencyFromTheDoubleArrays)
{
  OdDgModuleScope module;
  struct Case
  {
    // The stored value is a share from 0 to 1, and the low byte of the result is the alpha: (1 -
    // 0.5) * 255 = 127.5, cut to 0x7F. Values outside the range are limited, so 1.5 gives alpha 0
    // and -0.5 gives 0xFF.
    double t;
    OdUInt32 transparency;
  };
  for (const Case& c : {Case{0.5, 0x0200007F}, Case{1.5, 0x02000000}, Case{-0.5, 0x020000FF}})
  {
    OdDgElementPtr e = newAttachment(OdDgReferenceFields());
    addDoubles(*e, 14, {c.t});
    EXPECT_EQ(c.transparency, OdDgReferenceAttachment(*e).getColorAdjustment().transparency) << c.t;
  }
  OdDgElementPtr e = newAttachment(OdDgReferenceFields());
  // Kind 9 stores how much to take away: brightness is 100 minus the first value, saturation 100
  // minus the second. -20 is limited to 0 and gives 100; 150 is limited to 100 and gives 0.
  addDoubles(*e, 9, {-20, 150});
  OdDgReferenceAttachment::ColorAdjustment a = OdDgReferenceAttachment(*e).getColorAdjustment();
  EXPECT_EQ(100.0, a.brightness);
  EXPECT_EQ(0.0, a.saturation);
  // Flags value 4 sets neither switch.
  addDoubles(*e, 11, {10, 20, 400, 4});
  // Arrays of kind 9 and kind 11 are now both present, and kind 11 decides: 100 - 10 = 90 and 100
  // - 20 = 80. The hue of 400 is limited to 360.
  a = OdDgReferenceAttachment(*e).getColorAdjustment();
  EXPECT_EQ(90.0, a.brightness);
  EXPECT_EQ(80.0, a.saturation);
  EXPECT_EQ(360.0, a.hue);
  EXPECT_FALSE(a.absolute);
  EXPECT_FALSE(a.hueOn);

  // Written back: the three arrays replaced, any other array kept.
  addDoubles(*e, 4, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  // `absolute` keeps its default, so the check below that it is off also shows that the hue switch
  // is stored apart from it.
  OdDgReferenceAttachment::ColorAdjustment w;
  w.brightness = 70;
  w.saturation = 100;
  w.hueOn = true;
  w.hue = 120;
  w.transparency = 0x02000000;  // alpha 0: fully transparent
  odDgReferenceSetColorAdjustment(*e, w);
  a = OdDgReferenceAttachment(*e).getColorAdjustment();
  EXPECT_EQ(70.0, a.brightness);
  EXPECT_EQ(100.0, a.saturation);
  EXPECT_EQ(120.0, a.hue);
  EXPECT_TRUE(a.hueOn);
  EXPECT_FALSE(a.absolute);
  EXPECT_EQ(w.transparency, a.transparency);
  // Before the write the element had kinds 9, 11 and 4. Kind 9 went and kind 14 came, so the count
  // is three again and the rotation of kind 4 is still among them.
  EXPECT_EQ(3u, e->linkages().count(0x56D5));  // 4, 14 and 11
}

TEST(ReferenceMergeRules, ColourMapOntoTheHostPalette)
{
  // Entry i has the low bytes i and i and the high byte 255 - i. No two entries are equal, so each
  // colour has exactly one place in the host palette.
  OdDgPalette palette(256);
  for (OdUInt32 i = 0; i < 256; ++i)
    palette[i] = i | (i << 8) | ((255 - i) << 16);
  OdDgMergeColorMap map;
  // The result tells whether any colour needs a change. The map is filled in either case.
  EXPECT_FALSE(odDgBuildMergeColorMap(palette, palette, map));
  ASSERT_EQ(256u, map.size());
  // A colour found in the host palette becomes 0xC7000000 plus its index there, here index 5.
  EXPECT_EQ(0xC7000005u, map[5]);

  // Entries 0 and 255 alone never call for a remap.
  OdDgPalette host = palette;
  std::swap(host[0], host[255]);
  EXPECT_FALSE(odDgBuildMergeColorMap(palette, host, map));
  // The map still follows the colour to its new place, entry 255, although the call reports that
  // no remap is needed.
  EXPECT_EQ(0xC70000FFu, map[0]);

  // Two entries swapped move; a colour the host lacks is a true colour.
  host = palette;
  std::swap(host[3], host[4]);
  // Takes the file's colour 9 out of the host palette, so that it has no index to go to.
  host[9] = 0x123456;
  EXPECT_TRUE(odDgBuildMergeColorMap(palette, host, map));
  EXPECT_EQ(0xC7000004u, map[3]);
  EXPECT_EQ(0xC7000003u, map[4]);
  // A true colour has its red and blue bytes exchanged. Entry 9 is 0xF60909, which becomes
  // 0x0909F6 and, with the leading byte, 0xC20909F6.
  const OdUInt32 rgb9 = palette[9];
  EXPECT_EQ(0xC2000000u | ((rgb9 & 0xFF) << 16) | (rgb9 & 0xFF00) | ((rgb9 >> 16) & 0xFF), map[9]);
}

TEST(ReferenceMergeRules, BaseNamesAndLevelDisplayModes)
{
  // The folder is cut at either kind of slash and the last extension goes, so "a.b.dgn" keeps its
  // inner dot and gives "a.b".
  EXPECT_EQ(OdString("site"), odDgReferenceBaseName(OdString("C:\\work\\plans\\site.dgn")));
  EXPECT_EQ(OdString("site"), odDgReferenceBaseName(OdString("site")));
  EXPECT_EQ(OdString("a.b"), odDgReferenceBaseName(OdString("/x/a.b.dgn")));

  OdDgModuleScope module;
  // Level display modes of an attachment outside any database.
  struct Case
  {
    // The mode sits at bit 25 of flags2. Outside a database mode 2 hides new levels, and the other
    // three show them.
    OdUInt32 mode;
    bool shown;
  };
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, true}})
  {
    OdDgReferenceFields f;
    f.flags2 = c.mode << 25;
    OdDgElementPtr e = newAttachment(f);
    EXPECT_EQ(c.shown, odDgReferenceNewLevelsShown(*e)) << c.mode;
    // Even mode 0, which leaves the choice to the host, cannot follow one while the attachment is
    // in no database.
    EXPECT_FALSE(odDgReferenceLevelDisplayFollowsHost(e.get())) << c.mode;
  }
  // A null attachment is allowed and follows no host.
  EXPECT_FALSE(odDgReferenceLevelDisplayFollowsHost(nullptr));
}

// The referenced file's colours through the attachment's adjustment: a
// neutral one keeps the file's 256 colours, half brightness halves them.
TEST_F(ReferenceMerge, TheAdjustedColourTableIsTheFilesPaletteThroughTheAdjustment)
{
  OdDgElementPtr e = newAttachment(OdDgReferenceFields());
  host->addElement(e.get());
  OdDgPalette table;
  // The attachment stores no adjustment yet, so the table must equal the file's palette entry by
  // entry.
  buildAdjustedColorTable(OdDgReferenceAttachment(*e), db.get(), table);
  const OdDgPalette file = odDgCurrentPalette(db.get());
  ASSERT_EQ(256u, table.size());
  for (std::size_t i = 0; i < 256 && i < file.size(); ++i)
    EXPECT_EQ(file[i], table[i]) << i;

  OdDgReferenceAttachmentHeader* header = OdDgReferenceAttachmentHeader::cast(e.get()).get();
  ASSERT_NE(header, nullptr);
  // Sets the brightness to 50 percent on the element, so the next table has to be built through a
  // new reader.
  ASSERT_TRUE(header->setValueAdjustment(50.0));
  buildAdjustedColorTable(OdDgReferenceAttachment(*e), db.get(), table);
  // A palette of one white entry, put through the same adjustment, gives the value to expect: 255
  // * 0.5 = 127.5, cut to 0x7F in each channel.
  OdDgPalette white{0xFFFFFFu};
  odDgAdjustPalette(white, 50.0, 100.0, 0, false, 0.0);
  EXPECT_EQ(0x7F7F7Fu, white[0]);
  std::size_t whites = 0;
  for (std::size_t i = 0; i < 256 && i < file.size(); ++i)
    if (file[i] == 0xFFFFFFu)
    {
      ++whites;
      EXPECT_EQ(white[0], table[i]) << i;
    }
  // The loop above checks white entries only. Without this count it would also pass on a palette
  // that has none.
  EXPECT_GT(whites, 0u);
}

TEST_F(ReferenceMerge, AnAttachmentLeavingNewLevelsToTheHostTakesItsDefault)
{
  struct Case
  {
    // Mode 0 gives whatever the host's default says and is the one that follows it. Modes 1 and 3
    // show new levels against a host that hides them, and mode 2 hides them against a host that
    // shows them.
    OdUInt32 mode;
    bool hostShows;
    bool shown;
    bool followsHost;
  } cases[] = {
      {0, false, false, false}, {0, true, true, true},   {1, false, true, false},
      {2, true, false, false},  {3, false, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", host " << c.hostShows);
    // The default is set before the attachment is asked and changes from case to case, so an
    // answer kept from an earlier case would show.
    services->setLevelDisplayDefault(c.hostShows);
    OdDgReferenceFields f;
    f.flags2 = c.mode << 25;
    OdDgElementPtr e = newAttachment(f);
    // Owned by the host model, and so within reach of the host's services. Without a database mode
    // 0 shows new levels whatever the default is.
    db->addElement(e.get(), 0, host->elementId());
    EXPECT_EQ(c.shown, odDgReferenceNewLevelsShown(*e));
    EXPECT_EQ(c.followsHost, odDgReferenceLevelDisplayFollowsHost(e.get()));
  }
}

TEST_F(ReferenceMerge, ScaleAndPlacementOfTheCopies)
{
  OdDgModelPtr source = addModel("Source");
  OdDgReferenceFields f;
  // Model scale mode 1, flag bit 3, scale 2: the copies' scale is 0.5.
  f.flags2 = (1u << 30) | (1u << 3);
  f.scale = 2.0;
  f.masterOrigin = OdGePoint3d(100, 0, 0);
  f.referenceOrigin = OdGePoint3d(10, 0, 0);
  OdDgElementPtr e = newAttachment(f);
  OdDgReferenceAttachment ref(*e);
  // The merge scale is the inverse of the stored scale, 1 / 2 = 0.5, while the effective scale
  // that places the geometry is 2.
  EXPECT_EQ(0.5, odDgReferenceMergeScale(*host, *source, ref));
  const double s = odDgReferenceEffectiveScale(*host, *source, ref);
  EXPECT_EQ(2.0, s);
  // The reference origin lands on the master origin, lengths doubled.
  const OdGeMatrix3d m = odDgReferencePlacement(*source, ref, s);
  EXPECT_TRUE(OdGePoint3d(10, 0, 0).transformBy(m).isEqualTo(OdGePoint3d(100, 0, 0)));
  // Taken from the reference origin the point is (1, 1, 0). Doubled it is (2, 2, 0), and added to
  // the master origin it gives (102, 2, 0).
  EXPECT_TRUE(OdGePoint3d(11, 1, 0).transformBy(m).isEqualTo(OdGePoint3d(102, 2, 0)));
}

TEST_F(ReferenceMerge, MergedModelNamesAreNumberedPastTakenOnes)
{
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vt_refmerge_names";
  std::filesystem::create_directories(dir);
  // Writing the database gives it a file name, and the base name "site" becomes the first part of
  // the merged model's name.
  db->writeFile(OdString((dir / "site.dgn").string().c_str()));
  EXPECT_EQ(OdString("site|Design"), odDgReferenceMergedModelName(db.get(), OdString("Design")));
  addModel("site|Design");
  // The plain name is taken now, so numbering starts with 1 directly behind it.
  EXPECT_EQ(OdString("site|Design1"), odDgReferenceMergedModelName(db.get(), OdString("Design")));
  addModel("SITE|design1");
  // "SITE|design1" blocks "site|Design1": names that differ in case alone count as the same.
  EXPECT_EQ(OdString("site|Design2"), odDgReferenceMergedModelName(db.get(), OdString("Design")));
  std::filesystem::remove_all(dir);
}

TEST_F(ReferenceMerge, AttachmentsOfOtherModelsAreNotMerged)
{
  OdDgModelPtr other = addModel("Other");
  OdDgElementPtr e = newAttachment(OdDgReferenceFields());
  other->addElement(e.get());
  // Copies could turn up among the graphic or the control elements, so both lists are counted.
  const std::size_t before = host->graphicElementIds().size() + host->controlElementIds().size();
  // The attachment belongs to another model than the one asked to merge it. The refusal has to
  // come before anything is copied.
  EXPECT_FALSE(host->mergeReferenceAttachment(e.get(), OdDgElementId(), 1, true, false, false));
  EXPECT_FALSE(host->mergeReferenceAttachment(nullptr, OdDgElementId(), 1, true, false, false));
  EXPECT_EQ(before, host->graphicElementIds().size() + host->controlElementIds().size());
}

TEST_F(ReferenceMerge, AnUnresolvedAttachmentKeptAsCellIsNamedAfterItsFile)
{
  OdDgElementPtr e = newAttachment(OdDgReferenceFields());
  // No such file is at hand, so the attachment cannot be resolved. What is left to name the result
  // by are its own string linkages.
  e->setStringLinkageText(kDgRefFileName, OdString("D:\\jobs\\north\\site.dgn"));
  e->setStringLinkageText(kDgRefModelName, OdString("Design"));
  host->addElement(e.get());
  const std::size_t before = host->graphicElementIds().size();
  // With the last argument set, an attachment that cannot be resolved still succeeds and leaves a
  // cell.
  EXPECT_TRUE(host->mergeReferenceAttachment(e.get(), OdDgElementId(), 1, true, false, true));
  ASSERT_EQ(before + 1, host->graphicElementIds().size());
  // Merged elements are added at the end of the model's list, so the newest one is last.
  OdDgElementPtr cellElement = host->graphicElementIds().back().openObject();
  OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(cellElement.get());
  ASSERT_NE(cell, nullptr);
  // The file's base name is used, without folders or extension, and not the model name "Design".
  EXPECT_EQ(OdString("site"), cell->getName());
}

TEST_F(ReferenceMerge, AModelOfTheHostFileIsCopiedWhereTheAttachmentShowsIt)
{
  OdDgModelPtr source = addModel("Plan");
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(10, 0, 0));
  source->addElement(line.get());

  OdDgReferenceFields f;
  f.flags2 = 1u << 1;
  f.masterOrigin = OdGePoint3d(100, 50, 0);
  OdDgElementPtr e = newAttachment(f);
  // The attachment has a host model name and no file name, which makes it show a model of its own
  // file.
  e->setStringLinkageText(kDgRefHostModelName, OdString("Plan"));
  host->addElement(e.get());
  EXPECT_EQ(source->elementId(), odDgReferenceSelfReferencedModel(*e));

  // Without a clip the plain model goes into one cell named after it.
  const std::size_t before = host->graphicElementIds().size();
  // The fifth argument asks for the clip. Here it is off, so the result goes into a cell.
  ASSERT_TRUE(host->mergeReferenceAttachment(e.get(), OdDgElementId(), 1, false, false, false));
  ASSERT_EQ(before + 1, host->graphicElementIds().size());
  OdDgElementPtr cellElement = host->graphicElementIds().back().openObject();
  OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(cellElement.get());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(OdString("Plan"), cell->getName());
  ASSERT_EQ(1u, cell->childIds().size());
  OdSmartPtr<OdDgLine3d> copy = OdDgLine3d::cast(cell->childIds()[0].openObject().get());
  ASSERT_FALSE(copy.isNull());
  // The reference origin is zero and the scale plain, so each point just moves by the master
  // origin: (0, 0) to (100, 50) and (10, 0) to (110, 50).
  EXPECT_TRUE(copy->getStartPoint().isEqualTo(OdGePoint3d(100, 50, 0))) << copy->getStartPoint().x;
  EXPECT_TRUE(copy->getEndPoint().isEqualTo(OdGePoint3d(110, 50, 0)));
  // The source stays as it was.
  EXPECT_TRUE(line->getEndPoint().isEqualTo(OdGePoint3d(10, 0, 0)));

  // Asked for a clip it has none of: the plain copy, straight into the
  // host model.
  const std::size_t cells = host->graphicElementIds().size();
  ASSERT_TRUE(host->mergeReferenceAttachment(e.get(), OdDgElementId(), 1, false, true, false));
  // One more element again, but this time it is the line itself and no cell around it.
  ASSERT_EQ(cells + 1, host->graphicElementIds().size());
  OdSmartPtr<OdDgLine3d> plain = OdDgLine3d::cast(host->graphicElementIds().back().openObject().get());
  ASSERT_FALSE(plain.isNull());
  EXPECT_TRUE(plain->getStartPoint().isEqualTo(OdGePoint3d(100, 50, 0)));
  EXPECT_TRUE(plain->getEndPoint().isEqualTo(OdGePoint3d(110, 50, 0)));

  // With clip points the cell keeps them as its boundary clip, in its own
  // coordinates (the cell is placed where the attachment shows the model).
  OdDgReferenceAttachmentHeader* header = OdDgReferenceAttachmentHeader::cast(e.get()).get();
  ASSERT_NE(header, nullptr);
  // The count is set first, so that the four corners have slots to go into.
  ASSERT_EQ(eOk, header->setClipPointsCount(4));
  const OdGePoint2d corners[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  for (OdUInt32 i = 0; i < 4; ++i)
    header->setClipPoint(i, corners[i]);
  ASSERT_TRUE(host->mergeReferenceAttachment(e.get(), OdDgElementId(), 1, false, true, false));
  OdDgElementPtr clippedCell = host->graphicElementIds().back().openObject();
  ASSERT_NE(dynamic_cast<OdDgCellHeaderElement*>(clippedCell.get()), nullptr);
  OdSmartPtr<OdDgBoundaryClipLinkageImpl> boundary;
  // Keeps the first boundary clip linkage found and passes over linkages of other kinds, for which
  // the cast gives null.
  for (const auto& l : clippedCell->getLinkageObjects())
    if (boundary.isNull())
      boundary = OdDgBoundaryClipLinkageImpl::cast(l.get());
  ASSERT_FALSE(boundary.isNull());
  // The clip corners are in working units, while the linkage stores units of resolution, so each
  // expected coordinate is multiplied by this factor.
  const double w = host->convertWorkingUnitsToUORs(1.0);
  ASSERT_EQ(5u, boundary->getPointsCount());  // closed
  // The placement (100, 50) does not show up in these points, because they lie in the cell's own
  // coordinates. The first corner is repeated at the end to close the loop.
  const OdGePoint2d expected[] = {{0, 0}, {4 * w, 0}, {4 * w, 3 * w}, {0, 3 * w}, {0, 0}};
  for (OdUInt32 i = 0; i < 5; ++i)
    EXPECT_TRUE(boundary->getPointAt(i).isEqualTo(expected[i]))
        << i << ": " << boundary->getPointAt(i).x << ", " << boundary->getPointAt(i).y << " w " << w;
}

// The cell merge: the named group is taken unless the attachment has a
// logical name, and the copies' line style scales take the merge's scale
// (the host's drawing scale for model scale mode 0) in one file's units.
TEST_F(ReferenceMerge, ACellMergeTakesTheNamedGroupUnlessNamedLogicallyAndScalesLineStyles)
{
  OdDgModelPtr source = addModel("Plan");
  std::vector<OdSmartPtr<OdDgLine3d>> lines;
  // Two parallel lines. The one at y = 5 will be the group's sole member, which makes a filtered
  // copy easy to recognise.
  for (double y : {0.0, 5.0})
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(0, y, 0));
    line->setEndPoint(OdGePoint3d(10, y, 0));
    // The starting value for the scale check: each merged copy must come out at 2 * 4 = 8.
    line->setLineStyleScale(2.0);
    source->addElement(line.get());
    lines.push_back(line);
  }
  OdDgNamedGroupHeaderPtr group = OdDgNamedGroupHeader::createObject();
  group->setName(OdString("Walls"));
  source->addElement(group.get());
  OdDgNamedGroupItem member;
  // The member is named by the handle the line received when it was added to the model, so the
  // line has to be added first.
  member.setPath({lines[1]->elementId().getHandle()});
  ASSERT_TRUE(group->addMember(member));
  host->setLineStyleScale(4.0);
  // Makes sure that the factor in use is the host's line style scale before the copies are
  // measured by it.
  ASSERT_EQ(4.0, getModelScaleFactor(host.get()));

  struct Case
  {
    const char* logicalName;
    // Without a logical name the group filters the copy down to one line. With the name "North"
    // the group is ignored and both lines are copied.
    std::size_t lines;
  } cases[] = {{"", 1}, {"North", 2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.logicalName);
    OdDgReferenceFields f;
    f.flags2 = 1u << 1;
    // A new attachment for each case, so the merge of the first case leaves nothing on the second.
    OdDgElementPtr e = newAttachment(f);
    e->setStringLinkageText(kDgRefHostModelName, OdString("Plan"));
    e->setStringLinkageText(kDgRefNamedGroupName, OdString("Walls"));
    if (*c.logicalName)
      e->setStringLinkageText(kDgRefLogicalName, OdString(c.logicalName));
    host->addElement(e.get());
    ASSERT_TRUE(host->mergeReferenceAttachment(e.get(), OdDgElementId(), 1, false, false, false));
    OdDgElementPtr cellElement = host->graphicElementIds().back().openObject();
    OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(cellElement.get());
    ASSERT_NE(cell, nullptr);
    std::vector<OdSmartPtr<OdDgLine3d>> copies;
    for (const OdDgElementId& id : cell->childIds())
    {
      // The cell's children are filtered by class, so a child that is not a line would not disturb
      // the count.
      OdSmartPtr<OdDgLine3d> l = OdDgLine3d::cast(id.openObject().get());
      if (!l.isNull())
        copies.push_back(l);
    }
    ASSERT_EQ(c.lines, copies.size());
    if (c.lines == 1)
    {
      // Shows that the copied line is the group's member at y = 5 and not merely any one of the
      // two.
      EXPECT_TRUE(copies[0]->getStartPoint().isEqualTo(OdGePoint3d(0, 5, 0)));
    }
    for (const OdSmartPtr<OdDgLine3d>& l : copies)
      EXPECT_DOUBLE_EQ(8.0, l->getLineStyleScale());
  }
  // The sources keep theirs.
  EXPECT_DOUBLE_EQ(2.0, lines[0]->getLineStyleScale());
}

TEST(ReferenceClip, ClipPointsGiveABoundaryLoopAndMaskLoops)
{
  OdDgModuleScope module;
  // A point with both coordinates at this value is no corner but ends one run of points and starts
  // the next.
  const double sep = 1e300;
  struct Case
  {
    const char* name;
    std::vector<OdGePoint2d> points;
    bool computed;
    // A positive count is the boundary, a negative one a mask. An open run is closed by repeating
    // its first point, so a square gives 5 and a masked triangle -4. A run that is already closed
    // is left as it is.
    std::vector<OdInt32> counts;
  } cases[] = {
      {"one square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true, {5}},
      {"already closed", {{0, 0}, {4, 0}, {4, 4}, {0, 0}}, true, {4}},
      {"square and a masked triangle",
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {sep, sep}, {1, 1}, {2, 1}, {2, 2}},
       true,
       {5, -4}},
      {"masks only", {{sep, sep}, {0, 0}, {4, 0}, {4, 4}}, true, {-4}},
      {"a run of two points is dropped", {{0, 0}, {4, 0}, {sep, sep}, {1, 1}, {2, 1}, {2, 2}}, true, {-4}},
      {"too few points", {{0, 0}, {4, 0}}, false, {}},
      {"no points", {}, false, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgReferenceFields f;
    f.masterOrigin = OdGePoint3d(10, 20, 0);
    f.clipPoints = c.points;
    OdDgElementPtr e = newAttachment(f);
    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    EXPECT_EQ(c.computed, odDgGetReferenceClipBoundary(*e, clip, loops, true, nullptr, true, 1e-6, OdGeMatrix3d::kIdentity));
    // Compared as a whole list, so a loop too many or in another order fails as well.
    EXPECT_EQ(c.counts, std::vector<OdInt32>(loops.m_loopCounts.begin(), loops.m_loopCounts.end()));
    // A clip point (x, y) lies at the master origin plus (x, y); without
    // clip points the plane stays as the caller set it.
    if (c.points.empty())
      continue;
    // The transform leads from clip coordinates back to the model: (1, 2) plus the master origin
    // (10, 20) gives (11, 22).
    EXPECT_TRUE(OdGePoint3d(1, 2, 0).transformBy(clip.m_xInverseBlockRefXForm).isEqualTo(OdGePoint3d(11, 22, 0)));
    EXPECT_TRUE(clip.m_vNormal.isEqualTo(OdGeVector3d(0, 0, -1)));
  }

  // A stored clip rotation turns the clip plane; the placement is undone.
  OdDgReferenceFields f;
  f.masterOrigin = OdGePoint3d(10, 20, 0);
  f.clipPoints = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  OdDgElementPtr turned = newAttachment(f);
  // An array of kind 4 holds the clip rotation row by row. This one is a quarter turn that takes
  // the x axis to the y axis.
  addDoubles(*turned, 4, {0, -1, 0, 1, 0, 0, 0, 0, 1});
  OdGiClipBoundary clip;
  OdGiComplexClipBoundary loops;
  const OdGeMatrix3d placement = OdGeMatrix3d::translation(OdGeVector3d(5, 5, 0));
  ASSERT_TRUE(odDgGetReferenceClipBoundary(*turned, clip, loops, true, nullptr, true, 1e-6, placement));
  // The clip origin is (10, 20) less the placement (5, 5), that is (5, 15). The point (1, 0) is
  // turned to (0, 1), which gives (5, 16).
  EXPECT_TRUE(OdGePoint3d(1, 0, 0).transformBy(clip.m_xInverseBlockRefXForm).isEqualTo(OdGePoint3d(5, 16, 0)));
  // A rotation that folds the plane gives no clip.
  OdDgElementPtr folded = newAttachment(f);
  // A matrix of zeros sends every point to one place. It has no inverse and spans no plane, so the
  // call must refuse it.
  addDoubles(*folded, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(odDgGetReferenceClipBoundary(*folded, clip, loops, true, nullptr, true, 1e-6, OdGeMatrix3d::kIdentity));
}

TEST(ReferenceClip, TheCellLinkageHoldsLoopsOfMoreThanTwoPointsApartByTheSeparator)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* name;
    std::vector<OdInt32> counts;
    // Two loops of four give 4 + 1 + 4 = 9 points with the separator between them. The loop of two
    // adds no points but still its separator: 4 + 1 + 1 + 4 = 10.
    OdUInt32 points;  // 0: no linkage
  } cases[] = {
      {"one loop of four", {4}, 4},
      {"two loops of four", {4, -4}, 9},
      {"one loop of three", {3}, 0},
      {"a short loop still separates", {4, 2, 4}, 10},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdGiClipBoundary clip;
    // A shift by (1, 1) makes it visible whether the transform is applied before the scale or
    // after it.
    clip.m_xInverseBlockRefXForm = OdGeMatrix3d::translation(OdGeVector3d(1, 1, 0));
    OdGiComplexClipBoundary loops;
    for (OdInt32 n : c.counts)
    {
      loops.m_loopCounts.push_back(n);
      // The sign of a count only marks a mask, so the number of points to fill in is its absolute
      // value.
      for (OdInt32 k = 0; k < std::abs(n); ++k)
        loops.m_loopPoints.push_back(OdGePoint2d(k, 0));
    }
    OdSmartPtr<OdDgAttributeLinkage> l = odDgReferenceMergeClipLinkage(clip, loops, OdGeMatrix3d::kIdentity, 10.0);
    if (c.points == 0)
    {
      EXPECT_TRUE(l.isNull());
      continue;
    }
    OdSmartPtr<OdDgBoundaryClipLinkageImpl> b = OdDgBoundaryClipLinkageImpl::cast(l.get());
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(c.points, b->getPointsCount());
    // Through the boundary's transform, in the cell's units.
    EXPECT_TRUE(b->getPointAt(1).isEqualTo(OdGePoint2d(20, 10)));
    // Index 4 comes right after the first loop of four points. The separator written there is the
    // largest double, not the 1e300 used for attachment points.
    if (c.counts.size() > 1)
      EXPECT_EQ(b->getPointAt(4).x, 1.7976931348623157e308);
  }
}

TEST_F(ReferenceMerge, TheViewsOwnMaskDecidesBeforeTheAttachmentsMaskForItsIndex)
{
  OdDgElementPtr e = newAttachment(OdDgReferenceFields());
  host->addElement(e.get());
  OdDgViewGroupPtr group = OdDgViewGroup::cast(host->getViewGroup(true).openObject().get());
  ASSERT_FALSE(group.isNull());
  OdDgViewPtr view = OdDgView::cast(group->getAt(2).openObject().get());
  ASSERT_FALSE(view.isNull());
  // Confirms that place in the group and view index agree, since masks are matched by the view's
  // index below.
  ASSERT_EQ(2, view->getIndex());

  // Three cases without a mask: a null id, the id of something that is not a view, and a view for
  // which no mask exists yet. Each gives a null id back.
  EXPECT_TRUE(OdDgReferenceAttachmentHeader::cast(e.get())->findLevelMaskForView(OdDgElementId()).isNull());
  EXPECT_TRUE(OdDgReferenceAttachmentHeader::cast(e.get())->findLevelMaskForView(host->elementId()).isNull());
  EXPECT_TRUE(OdDgReferenceAttachmentHeader::cast(e.get())->findLevelMaskForView(view->elementId()).isNull());

  // The attachment's masks for views 1 and 2.
  OdDgElementId attachmentMask;
  for (OdUInt16 index : {1, 2})
  {
    OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::createObject();
    ASSERT_EQ(eOk, mask->setViewIndex(index));
    // Adding the mask names the attachment as its owner, but does not enter it in the attachment's
    // child list. The next statement does that, and the search goes over the children.
    const OdDgElementId id = db->addElement(mask.get(), 0, e->elementId());
    e->appendChildId(id);
    if (index == 2)
      attachmentMask = id;
  }
  // Two masks hang on the attachment; the one whose index equals the view's index, 2, is chosen.
  EXPECT_EQ(attachmentMask, OdDgReferenceAttachmentHeader::cast(e.get())->findLevelMaskForView(view->elementId()));
  EXPECT_EQ(attachmentMask, odDgReferenceFindChildLevelMask(*e, 2)->elementId());
  EXPECT_TRUE(odDgReferenceFindChildLevelMask(*e, 5).isNull());

  // A mask the view keeps for the attachment comes first.
  OdSmartPtr<OdDgLevelMask> own = OdDgLevelMask::createObject();
  // A mask kept by a view says through this id which attachment it is for, where a mask kept by
  // the attachment says which view it is for.
  own->setReferenceAttachId(e->elementId());
  view->add(own.get());
  ASSERT_FALSE(own->elementId().isNull());
  // The attachment's own mask for index 2 is still there, so this checks the order of the two
  // sources and not just that a mask is found.
  EXPECT_EQ(own->elementId(), OdDgReferenceAttachmentHeader::cast(e.get())->findLevelMaskForView(view->elementId()));

  // Named views have no say.
  OdDgViewPtr named = OdDgView::createObject();
  // This flag is what isNamedView() reads, as checked two lines down.
  named->setViewFlagB15(true);
  db->addElement(named.get(), 0);
  EXPECT_TRUE(named->isNamedView());
  EXPECT_TRUE(OdDgReferenceAttachmentHeader::cast(e.get())->findLevelMaskForView(named->elementId()).isNull());
}

TEST_F(ReferenceMerge, AnAttachmentIsClippedByPointsOrByAClipElementThatExists)
{
  OdDgReferenceFields f;
  // Neither clip points nor a dependency on a clip element: not clipped.
  EXPECT_FALSE(odDgReferenceIsAttachmentClipped(*newAttachment(f)));
  f.clipPoints = {OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1)};
  EXPECT_TRUE(odDgReferenceIsAttachmentClipped(*newAttachment(f)));

  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  host->addElement(line.get());
  for (bool exists : {true, false})
  {
    OdDgElementPtr e = newAttachment(OdDgReferenceFields());
    host->addElement(e.get());
    OdDgElementIdDependency dependency;
    dependency.appId = 10000;
    // The second handle belongs to no element of the file, so the same linkage is tried once with
    // a live target and once without.
    dependency.roots = {exists ? line->elementId().getHandle() : 0x7FFFFFF0ull};
    const OdDgLinkageBytes whole = odDgMakeElementIdDependency(dependency);
    // Leaves out the first four bytes, since the linkage's id is passed as a separate argument and
    // the rest is its data.
    ASSERT_EQ(eOk, e->addRawLinkage(0x56D0, whole.data() + 4, whole.size() - 4));
    // A plain line is enough here: the question is whether the named element exists, not whether
    // it could bound an area.
    EXPECT_EQ(exists, odDgReferenceIsAttachmentClipped(*e));
  }
}

TEST_F(ReferenceMerge, CopiedNestedAttachmentsAreDroppedOrGoOneLevelLessDeep)
{
  // The copies below name this model. It has to exist, so that those which are dropped go because
  // of their depth or their mark.
  addModel("Plan");
  OdDgReferenceFields outerFields;
  OdDgElementPtr outer = newAttachment(outerFields);
  // Takes 30 off the brightness of whatever the outer attachment shows.
  addDoubles(*outer, 9, {30, 0});
  host->addElement(outer.get());

  struct Case
  {
    // A copy with no depth left is dropped. One of depth 2 stays with depth 1, unless bit 19 marks
    // it as not to be followed.
    OdUInt16 depth;
    bool bit19;
    bool kept;
  };
  for (const Case& c : {Case{0, false, false}, Case{2, false, true}, Case{2, true, false}})
  {
    OdDgReferenceFields f;
    f.nestLevel = c.depth;
    f.flags2 = c.bit19 ? 1u << 19 : 0;
    OdDgElementPtr copy = newAttachment(f);
    copy->setStringLinkageText(kDgRefHostModelName, OdString("Plan"));
    host->addElement(copy.get());
    odDgAdaptNestedAttachmentCopy(copy->elementId(), *outer, false);
    // A dropped copy is erased from the database; the pointer held here stays valid, and its id
    // says so.
    EXPECT_EQ(c.kept, !copy->elementId().isErased()) << c.depth << c.bit19;
    if (c.kept)
    {
      OdDgReferenceAttachment ref(*copy);
      EXPECT_EQ(c.depth - 1, ref.getNestingDepth());
      // The copy had no adjustment of its own and now carries the outer one, 100 - 30 = 70,
      // because the outer attachment will no longer be there to apply it.
      EXPECT_EQ(70.0, ref.getColorAdjustment().brightness);
    }
  }

  // Copy handles: the copy of the source with that handle, else the handle.
  OdSmartPtr<OdDgLine3d> source = OdDgLine3d::createObject();
  OdSmartPtr<OdDgLine3d> copy = OdDgLine3d::createObject();
  host->addElement(source.get());
  host->addElement(copy.get());
  // The map leads from copy to source, so finding the copy of a source means looking through the
  // values and not the keys.
  const OdDgElementIdMap<OdDgElementId> copies{{copy->elementId(), source->elementId()}};
  EXPECT_EQ(copy->elementId().getHandle(), odDgReferenceFindCopyHandle(source->elementId().getHandle(), copies));
  // A handle without a copy comes back unchanged.
  EXPECT_EQ(0x1234u, odDgReferenceFindCopyHandle(0x1234, copies));
}

TEST_F(ReferenceMerge, AClipElementBoundsTheClipAndClipPointsAfterASeparatorMaskIt)
{
  // A square shape of the host file, named by the attachment's first
  // dependency linkage.
  OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::cast(OdDgShape3d::desc()->create().get());
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0),
                               OdGePoint3d(0, 10, 0), OdGePoint3d(0, 0, 0)})
    ASSERT_EQ(eOk, shape->addVertex(p));
  host->addElement(shape.get());
  // Makes an attachment whose dependency linkage names the shape by handle. The shape must have
  // been added before, as its handle is read here.
  auto attachmentNaming = [&](const std::vector<OdGePoint2d>& clipPoints) {
    OdDgReferenceFields f;
    f.clipPoints = clipPoints;
    OdDgElementPtr e = newAttachment(f);
    host->addElement(e.get());
    OdSmartPtr<OdDgDepLinkageElementIdImpl> dependency = OdDgDepLinkageElementIdImpl::createObject();
    dependency->append(shape->elementId().getHandle());
    OdDgLinkageBytes data;
    dependency->getData(data);
    EXPECT_EQ(eOk, e->addRawLinkage(0x56D0, data.data(), data.size()));
    return e;
  };
  const double sep = 1e300;
  struct Case
  {
    const char* name;
    std::vector<OdGePoint2d> points;
    // The element gives the first loop in each case. Points that would form a boundary are
    // ignored, while points behind a separator are added as a mask.
    std::size_t loops;
  } cases[] = {
      {"the element alone", {}, 1},
      {"clip points of a boundary give way to the element", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1},
      {"clip points after a separator mask the element", {{sep, sep}, {2, 2}, {4, 2}, {4, 4}}, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr e = attachmentNaming(c.points);
    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    ASSERT_TRUE(odDgGetReferenceClipBoundary(*e, clip, loops, true, nullptr, true, 1e-6, OdGeMatrix3d::kIdentity));
    ASSERT_EQ(c.loops, loops.m_loopCounts.size());
    // A closed outline of a square needs at least four points; how many the element is broken into
    // is left open.
    EXPECT_GT(loops.m_loopCounts[0], 3);
    // Every point of the first loop lies on the square's outline.
    OdInt32 at = 0;
    // `at` runs on beyond this loop, so that it stands on the first point of the second one when
    // the mask is checked.
    for (OdInt32 k = 0; k < loops.m_loopCounts[0]; ++k, ++at)
    {
      const OdGePoint2d& q = loops.m_loopPoints[at];
      const OdGePoint3d p = OdGePoint3d(q.x, q.y, 0).transformBy(clip.m_xInverseBlockRefXForm);
      // Tests against the endless lines through the four edges. The box check further down narrows
      // this to the edges themselves.
      const bool onEdge = std::fabs(p.x) < 1e-9 || std::fabs(p.x - 10) < 1e-9 || std::fabs(p.y) < 1e-9 ||
                          std::fabs(p.y - 10) < 1e-9;
      EXPECT_TRUE(onEdge) << p.x << ", " << p.y;
      // ... and inside the square's box, not mirrored or turned out of it.
      EXPECT_TRUE(p.x > -1e-9 && p.x < 10 + 1e-9 && p.y > -1e-9 && p.y < 10 + 1e-9) << p.x << ", " << p.y;
      EXPECT_NEAR(0.0, p.z, 1e-9);
    }
    if (c.loops == 2)
    {
      // The mask, closed, lands where its clip points say.
      EXPECT_EQ(-4, loops.m_loopCounts[1]);
      // The mask's second point, which was given as (4, 2). The corner is compared after the way
      // back to the model, so the axes the clip plane uses do not matter.
      const OdGePoint2d& q = loops.m_loopPoints[at + 1];
      EXPECT_TRUE(OdGePoint3d(q.x, q.y, 0).transformBy(clip.m_xInverseBlockRefXForm).isEqualTo(OdGePoint3d(4, 2, 0)));
    }
  }
}

namespace
{
// The handles of an override's path, read back.
std::vector<OdUInt64> pathOf(const OdDgElement& e)
{
  std::vector<OdUInt64> path;
  // The cast is unchecked: `e` has to be an override.
  static_cast<const OdDgReferenceOverride&>(e).getPath(path);
  return path;
}

// The live children of `e` that are of class T.
template <class T>
std::vector<OdDgElementPtr> liveChildren(const OdDgElement& e)
{
  // Ids of erased children can remain in the list, so null and erased ones are skipped before the
  // element is opened.
  std::vector<OdDgElementPtr> out;
  for (const OdDgElementId& id : e.childIds())
    if (!id.isNull() && !id.isErased())
    {
      OdDgElementPtr child = id.openObject();
      if (T::cast(child.get()).get())
        out.push_back(child);
    }
  return out;
}

// Sorted, so that callers can compare with a fixed list whatever the order of the children. The
// elements passed in must be level masks, since the cast is not checked.
std::vector<OdUInt16> viewIndexes(const std::vector<OdDgElementPtr>& masks)
{
  std::vector<OdUInt16> out;
  for (const OdDgElementPtr& m : masks)
    out.push_back(OdDgLevelMask::cast(m.get())->getViewIndex());
  std::sort(out.begin(), out.end());
  return out;
}

// Reads the first path linkage; an element without one gives an empty path. `count` tells how many
// there are, so a caller can see that a path was replaced and not added beside the old one.
std::vector<OdUInt64> attachPathOf(const OdDgElement& e, std::size_t* count = nullptr)
{
  if (count)
    *count = e.linkages().linkages(0x56F1).size();
  std::vector<OdUInt64> out;
  OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> l =
      OdDgReferenceAttachPathLinkageImpl::cast(odDgLinkageAt(e, 0x56F1, 0).get());
  for (OdUInt32 i = 0; !l.isNull() && i < l->getCount(); ++i)
    out.push_back(l->getId(i));
  return out;
}

// Hangs a level mask below any kind of owner and returns it, so the caller can look at its id
// later.
OdDgElementPtr addMask(const OdDgElementId& owner, OdUInt16 viewIndex, OdUInt64 levelTableHandle = 0)
{
  OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::createObject();
  EXPECT_EQ(eOk, mask->setViewIndex(viewIndex));
  // 0 stands for "no handle given" here, and the mask then keeps the value it was created with.
  if (levelTableHandle)
    mask->setLevelTableHandle(levelTableHandle);
  OdDgElementPtr o = owner.openObject();
  // Overrides and attachments have an add() of their own. For other owners, such as proxies,
  // adding to the database and entering the child are two separate steps.
  if (OdDgReferenceOverride* override = OdDgReferenceOverride::cast(o.get()).get())
    override->add(mask.get());
  else if (OdDgReferenceAttachmentHeader* attachment = OdDgReferenceAttachmentHeader::cast(o.get()).get())
    attachment->add(mask.get());
  else
  {
    o->database()->addElement(mask.get(), 0, owner);
    o->appendChildId(mask->elementId());
  }
  return OdDgElementPtr(mask.get());
}
} // namespace

TEST(ReferenceOverride, PathSlotsDisplayWordsAndTheRecordTheyLieIn)
{
  OdDgModuleScope module;
  OdDgReferenceOverridePtr o = OdDgReferenceOverride::createObject();
  ASSERT_FALSE(o.isNull());
  EXPECT_EQ(108, o->getElementType());
  EXPECT_TRUE(o->isComplex());
  EXPECT_TRUE(pathOf(*o).empty());

  // The second handle needs more than 32 bits, so a slot written or read too narrow would show.
  const std::vector<OdUInt64> three{0x10, 0x123456789ull, 0x30};
  ASSERT_EQ(eOk, o->setPath(three));
  EXPECT_EQ(three, pathOf(*o));
  // Three handles, then zeros in the seventeen other slots.
  const OdDgByteArray& bytes = o->recordBytes();
  // The slots start at byte 44, 8 bytes each. Twenty of them take 160 bytes, which is the least
  // the record must hold beyond that point.
  const std::size_t at = 36 + 4 + 4;
  ASSERT_GE(bytes.size(), at + 160);
  OdUInt64 slot = 0;
  std::memcpy(&slot, bytes.data() + at + 8, 8);
  EXPECT_EQ(0x123456789ull, slot);
  for (std::size_t i = 3; i < 20; ++i)
  {
    std::memcpy(&slot, bytes.data() + at + 8 * i, 8);
    EXPECT_EQ(0u, slot) << i;
  }
  // A record whose second slot is 0 holds a path of one handle.
  OdDgByteArray cut = bytes;
  // The third slot still holds 0x30. That the path read back has one entry shows that the first
  // zero ends it.
  std::memset(cut.data() + at + 8, 0, 8);
  OdDgReferenceOverridePtr read = OdDgReferenceOverride::createObject();
  load(*read, cut);
  EXPECT_EQ(std::vector<OdUInt64>{0x10}, pathOf(*read));

  // Twenty handles fit, twenty-one are refused and the path stays.
  std::vector<OdUInt64> many(21, 7);
  // One handle more than there are slots. The call has to refuse before it writes, as the old path
  // is expected to be whole afterwards.
  EXPECT_EQ(eInvalidInput, o->setPath(many));
  EXPECT_EQ(three, pathOf(*o));
  many.pop_back();
  EXPECT_EQ(eOk, o->setPath(many));
  // With all twenty slots in use no zero follows the path, so reading must also stop at the last
  // slot.
  EXPECT_EQ(many, pathOf(*o));
  // An empty path is valid input and clears the slots.
  EXPECT_EQ(eOk, o->setPath({}));
  EXPECT_TRUE(pathOf(*o).empty());

  // The display value counts only with its mask bit.
  o->setDisplay(true, false);
  // The value reads back as set even while it is not in force; whoever applies it must ask
  // isDisplayOverridden() as well.
  EXPECT_TRUE(o->getDisplay());
  EXPECT_FALSE(o->isDisplayOverridden());
  o->setDisplay(false, true);
  EXPECT_FALSE(o->getDisplay());
  EXPECT_TRUE(o->isDisplayOverridden());
  // Clears the mask bit alone; the override then no longer has a say in the display.
  o->setDisplayOverridden(false);
  EXPECT_FALSE(o->isDisplayOverridden());
}

TEST_F(ReferenceMerge, AnOverrideClonesWithCopiesOfItsMasks)
{
  OdDgElementPtr attachment = newAttachment(OdDgReferenceFields());
  host->addElement(attachment.get());
  OdDgReferenceOverridePtr o = OdDgReferenceOverride::createObject();
  static_cast<OdDgReferenceAttachmentHeader&>(*attachment).add(o.get());
  // add() has set the owner, so the override is a live child of the attachment before it is
  // cloned.
  ASSERT_EQ(attachment->elementId(), o->ownerId());
  ASSERT_EQ(eOk, o->setPath({0x44, 0x55}));
  // Views 1 and 4 leave a gap, so the clone has to carry the indexes over and cannot just count
  // its masks.
  addMask(o->elementId(), 1);
  addMask(o->elementId(), 4);

  OdDgElementPtr copy = o->clone();
  OdDgReferenceOverride* made = OdDgReferenceOverride::cast(copy.get()).get();
  ASSERT_TRUE(made);
  EXPECT_EQ((std::vector<OdUInt64>{0x44, 0x55}), pathOf(*made));
  const std::vector<OdDgElementPtr> masks = liveChildren<OdDgLevelMask>(*made);
  EXPECT_EQ((std::vector<OdUInt16>{1, 4}), viewIndexes(masks));
  for (const OdDgElementPtr& m : masks)
  {
    // Each mask names the clone as owner and is not among the source's children, so later changes
    // to one side do not reach the other.
    EXPECT_EQ(made->elementId(), m->ownerId());
    EXPECT_FALSE(o->hasChild(m->elementId()));
  }
  // The source keeps its own.
  EXPECT_EQ(2u, liveChildren<OdDgLevelMask>(*o).size());
}

TEST_F(ReferenceMerge, OverridesOfTheSourceArePushedDownToItsNestedCopy)
{
  addModel("Plan");
  OdDgElementPtr outer = newAttachment(OdDgReferenceFields());
  host->addElement(outer.get());
  // The source attachment (of the referenced file, here only its handle
  // matters) and the copy the merge made of it.
  OdDgElementPtr source = newAttachment(OdDgReferenceFields());
  host->addElement(source.get());
  OdDgReferenceFields f;
  // Deep enough for the copy to survive the step down; with depth 0 it would be erased and there
  // would be nothing to push overrides to.
  f.nestLevel = 2;
  OdDgElementPtr copy = newAttachment(f);
  copy->setStringLinkageText(kDgRefHostModelName, OdString("Plan"));
  host->addElement(copy.get());
  // Paths in the outer attachment's overrides start with this handle when they concern the source
  // or something below it.
  const OdUInt64 s = source->elementId().getHandle();
  // Adds the override to its owner first and sets the path afterwards.
  auto addOverride = [&](const OdDgElementPtr& owner, const std::vector<OdUInt64>& path) {
    OdDgReferenceOverridePtr o = OdDgReferenceOverride::createObject();
    static_cast<OdDgReferenceAttachmentHeader&>(*owner).add(o.get());
    EXPECT_EQ(eOk, o->setPath(path));
    return OdDgElementPtr(o.get());
  };

  // The outer attachment overrides the source itself (masks of views 1
  // and 2), an attachment below it, and an attachment of another branch.
  OdDgElementPtr own = addOverride(outer, {s});
  addMask(own->elementId(), 1);
  addMask(own->elementId(), 2);
  // Concerns an attachment two steps below the source. Without the leading source handle the path
  // is {0x70, 0x71}, which is how the copy must name it.
  OdDgElementPtr deeper = addOverride(outer, {s, 0x70, 0x71});
  addMask(deeper->elementId(), 3);
  addOverride(outer, {0x99, 0x70});

  // What the copy had: masks of views 1 and 3, and overrides of its own.
  OdDgElementPtr oldMask1 = addMask(copy->elementId(), 1);
  OdDgElementPtr oldMask3 = addMask(copy->elementId(), 3);
  struct Kept
  {
    std::vector<OdUInt64> path;
    // An old override of the copy goes when its path equals the pushed-down {0x70, 0x71} or is a
    // beginning of it. {0x70, 0x72} and the longer {0x70, 0x71, 0x73} are neither and stay.
    bool stays;
  };
  const Kept olds[] = {
      {{0x70}, false},            // begins the pushed-down path
      {{0x70, 0x71}, false},      // the same attachment
      {{}, false},                // an empty path begins every path
      {{0x72}, true},             // another attachment
      {{0x70, 0x72}, true},       // parts company on the way down
      {{0x70, 0x71, 0x73}, true}, // an attachment deeper still
  };
  std::vector<OdDgElementPtr> oldOverrides;
  for (const Kept& k : olds)
    oldOverrides.push_back(addOverride(copy, k.path));

  // This form also takes the source's id. It is what the overrides are matched by, since the copy
  // has a handle of its own.
  odDgAdaptNestedAttachmentCopy(copy->elementId(), source->elementId(), *outer, false);
  ASSERT_FALSE(copy->elementId().isErased());

  // The masks of views 1 and 2 come from the override; the copy's own mask
  // of view 1 went, that of view 3 stays.
  EXPECT_TRUE(oldMask1->elementId().isErased());
  EXPECT_FALSE(oldMask3->elementId().isErased());
  const std::vector<OdDgElementPtr> masks = liveChildren<OdDgLevelMask>(*copy);
  // Views 1 and 2 come from the override of the source, and view 3 is the copy's old mask. Just
  // one mask for view 1 is left, so the new one replaced the old.
  EXPECT_EQ((std::vector<OdUInt16>{1, 2, 3}), viewIndexes(masks));
  // The masks were copied and not moved: none of them is a child of the outer attachment's
  // override.
  for (const OdDgElementPtr& m : masks)
    EXPECT_FALSE(own->hasChild(m->elementId()));

  for (std::size_t i = 0; i < oldOverrides.size(); ++i)
    EXPECT_EQ(olds[i].stays, !oldOverrides[i]->elementId().isErased()) << i;
  // The deeper override joined the copy one entry shorter, with its mask;
  // the other branch's did not.
  std::vector<OdDgElementPtr> pushed;
  for (const OdDgElementPtr& o : liveChildren<OdDgReferenceOverride>(*copy))
    if (pathOf(*o) == std::vector<OdUInt64>{0x70, 0x71})
      pushed.push_back(o);
  // The copy's own override with this path was erased above, so the one that is found must be the
  // pushed-down one.
  ASSERT_EQ(1u, pushed.size());
  // The mask for view 3 came along with the override it belongs to.
  EXPECT_EQ((std::vector<OdUInt16>{3}), viewIndexes(liveChildren<OdDgLevelMask>(*pushed[0])));
  for (const OdDgElementPtr& o : liveChildren<OdDgReferenceOverride>(*copy))
    EXPECT_NE((std::vector<OdUInt64>{0x70}), pathOf(*o));
  // The outer attachment keeps its overrides as they were.
  EXPECT_EQ((std::vector<OdUInt64>{s, 0x70, 0x71}), pathOf(*deeper));
  // The three overrides of the outer attachment are read as a source and stay in place.
  EXPECT_EQ(3u, liveChildren<OdDgReferenceOverride>(*outer).size());

  // No source: nothing moves.
  const std::size_t before = copy->childIds().size();
  // A null source id matches no path, so the call ends without adding a child.
  odDgReferencePushDownReferenceOverrides(*outer, *copy, OdDgElementId());
  EXPECT_EQ(before, copy->childIds().size());
}

TEST_F(ReferenceMerge, TheNewAttachmentsOverridesNameTheCopiesRightBelowIt)
{
  OdDgElementPtr oldAttachment = newAttachment(OdDgReferenceFields());
  OdDgElementPtr newAttachmentElement = newAttachment(OdDgReferenceFields());
  host->addElement(oldAttachment.get());
  host->addElement(newAttachmentElement.get());
  OdSmartPtr<OdDgLine3d> source = OdDgLine3d::createObject();
  OdSmartPtr<OdDgLine3d> copy = OdDgLine3d::createObject();
  host->addElement(source.get());
  host->addElement(copy.get());
  // Says that `copy` was made from `source`. A line does as well as an attachment here, because
  // the handles alone are used.
  const OdDgElementIdMap<OdDgElementId> copies{{copy->elementId(), source->elementId()}};
  const OdUInt64 s = source->elementId().getHandle();
  struct Case
  {
    // Only the first entry is translated, since it names an element of this file. The later ones
    // are handles in the files further down, so an equal number there is left alone.
    std::vector<OdUInt64> path, expected;
  };
  const Case cases[] = {
      {{s, 0x81}, {copy->elementId().getHandle(), 0x81}},
      {{0x82, s}, {0x82, s}},  // only the first entry lies in this file
      {{}, {}},
  };
  std::vector<OdDgReferenceOverridePtr> overrides;
  for (const Case& c : cases)
  {
    OdDgReferenceOverridePtr o = OdDgReferenceOverride::createObject();
    // The overrides hang on the new attachment before the call, as if copied there, and still name
    // the old handles.
    static_cast<OdDgReferenceAttachmentHeader&>(*newAttachmentElement).add(o.get());
    ASSERT_EQ(eOk, o->setPath(c.path));
    overrides.push_back(o);
  }
  odDgReferenceTransferAttachmentLevelMasks(*oldAttachment, *newAttachmentElement, {}, copies, false);
  for (std::size_t i = 0; i < overrides.size(); ++i)
    EXPECT_EQ(cases[i].expected, pathOf(*overrides[i])) << i;
}

TEST_F(ReferenceMerge, NestedMaskGroupsKeptAsProxiesNameTheNewAttachmentAndTheCopies)
{
  OdDgElementPtr oldAttachment = newAttachment(OdDgReferenceFields());
  OdDgElementPtr newAttachmentElement = newAttachment(OdDgReferenceFields());
  host->addElement(oldAttachment.get());
  host->addElement(newAttachmentElement.get());
  OdDgViewGroupPtr group = OdDgViewGroup::cast(host->getViewGroup(true).openObject().get());
  ASSERT_FALSE(group.isNull());
  OdDgViewPtr view = OdDgView::cast(group->getAt(0).openObject().get());
  ASSERT_FALSE(view.isNull());
  ASSERT_EQ(host->elementId(), view->getModelId());

  // A nested attachment of the old one and its copy.
  OdSmartPtr<OdDgLine3d> source = OdDgLine3d::createObject();
  OdSmartPtr<OdDgLine3d> copy = OdDgLine3d::createObject();
  host->addElement(source.get());
  host->addElement(copy.get());
  const OdUInt64 s = source->elementId().getHandle(), c = copy->elementId().getHandle();
  const OdDgElementIdMap<OdDgElementId> copies{{copy->elementId(), source->elementId()}};

  // The view's group of the old attachment, kept as a proxy: a mask of the
  // nested attachment and a nested group (also a proxy) of it.
  const OdUInt64 oldHandle = oldAttachment->elementId().getHandle();
  // The last entry names the attachment the group is for; the 0x5 before it has to survive the
  // change.
  OdDgElementPtr proxy = dgntest::newAttachPathProxy({0x5, oldHandle});
  view->add(proxy.get());
  ASSERT_FALSE(proxy->elementId().isNull());
  // The mask names the nested attachment in its level table handle, which must be translated as
  // well.
  addMask(proxy->elementId(), 0, s);
  OdDgElementPtr inner = dgntest::newAttachPathProxy({oldHandle, s});
  // The inner proxy is tied to the outer one in both directions, by its owner id and through the
  // outer proxy's child list.
  db->addElement(inner.get(), 0, proxy->elementId());
  proxy->appendChildId(inner->elementId());
  // A proxy of another attachment is left alone.
  OdDgElementPtr other = dgntest::newAttachPathProxy({0x6});
  view->add(other.get());
  // Counted with both proxies in place, so one more afterwards means that the old attachment's
  // group was copied and the other was not.
  const std::size_t viewChildren = view->childIds().size();

  odDgReferenceTransferViewLevelMasks(*oldAttachment, *newAttachmentElement, host->elementId(), db.get(), {}, copies,
                                      false);
  ASSERT_EQ(viewChildren + 1, view->childIds().size());
  OdDgElementPtr made = view->childIds().back().openObject();
  ASSERT_TRUE(dynamic_cast<OdDgComplexProxyElement*>(made.get()));
  EXPECT_NE(proxy->elementId(), made->elementId());
  std::size_t paths = 0;
  // The old attachment's handle at the end has become the new one's, and the entry before it is
  // kept.
  EXPECT_EQ((std::vector<OdUInt64>{0x5, newAttachmentElement->elementId().getHandle()}), attachPathOf(*made, &paths));
  // One path linkage, so the old path was replaced and does not stand beside the new one.
  EXPECT_EQ(1u, paths);
  // Its components are copies that name the copy of the nested attachment.
  ASSERT_EQ(2u, made->childIds().size());
  const std::vector<OdDgElementPtr> masks = liveChildren<OdDgLevelMask>(*made);
  ASSERT_EQ(1u, masks.size());
  // The source's handle `s` in the mask has become `c`, the handle of its copy.
  EXPECT_EQ(c, OdDgLevelMask::cast(masks[0].get())->getLevelTableHandle());
  OdDgElementPtr innerCopy = made->childIds().back().openObject();
  EXPECT_NE(inner->elementId(), innerCopy->elementId());
  // In the inner group the last entry is translated from `s` to `c`, while the handle of the old
  // attachment before it stays as it was.
  EXPECT_EQ((std::vector<OdUInt64>{oldHandle, c}), attachPathOf(*innerCopy));
  // The source proxy is unchanged.
  EXPECT_EQ((std::vector<OdUInt64>{0x5, oldHandle}), attachPathOf(*proxy));
  EXPECT_EQ((std::vector<OdUInt64>{oldHandle, s}), attachPathOf(*inner));
}

TEST_F(ReferenceMerge, ANestedCopyTakesTheProxyOfItsSourceFromTheOuterProxy)
{
  addModel("Plan");
  OdDgElementPtr outer = newAttachment(OdDgReferenceFields());
  host->addElement(outer.get());
  OdDgElementPtr source = newAttachment(OdDgReferenceFields());
  host->addElement(source.get());
  OdDgReferenceFields f;
  // Leaves depth 1 after the step down, so the copy is kept and can receive the settings.
  f.nestLevel = 2;
  OdDgElementPtr copy = newAttachment(f);
  copy->setStringLinkageText(kDgRefHostModelName, OdString("Plan"));
  host->addElement(copy.get());
  OdDgViewGroupPtr group = OdDgViewGroup::cast(host->getViewGroup(true).openObject().get());
  OdDgViewPtr view = OdDgView::cast(group->getAt(1).openObject().get());
  ASSERT_FALSE(view.isNull());

  const OdUInt64 outerHandle = outer->elementId().getHandle(), s = source->elementId().getHandle();
  OdDgElementPtr outerProxy = dgntest::newAttachPathProxy({outerHandle});
  view->add(outerProxy.get());
  // The outer proxy holds two things about the source: this mask with the source's handle and,
  // below, a proxy whose path ends in it.
  addMask(outerProxy->elementId(), 1, s);
  OdDgElementPtr nested = dgntest::newAttachPathProxy({outerHandle, s});
  db->addElement(nested.get(), 0, outerProxy->elementId());
  outerProxy->appendChildId(nested->elementId());
  // A mask inside the nested proxy, to see whether the contents are copied together with the
  // proxy.
  addMask(nested->elementId(), 1, 0x77);
  // Children from this index on are the ones the call adds.
  const std::size_t viewChildren = view->childIds().size();

  odDgAdaptNestedAttachmentCopy(copy->elementId(), source->elementId(), *outer, false);
  ASSERT_FALSE(copy->elementId().isErased());
  // The view gains a copy of the source's mask (now the copy's) and a copy
  // of the nested proxy that names the copy, with a copy of its mask.
  ASSERT_EQ(viewChildren + 2, view->childIds().size());
  // The order of the two new children is not prescribed, so each is recognised by its class and
  // noted.
  bool sawMask = false, sawProxy = false;
  for (std::size_t i = viewChildren; i < view->childIds().size(); ++i)
  {
    OdDgElementPtr e = view->childIds()[i].openObject();
    if (OdDgLevelMask* mask = OdDgLevelMask::cast(e.get()).get())
    {
      sawMask = true;
      // In the view the copied mask names the attachment directly by its id, because it no longer
      // lies inside a proxy.
      EXPECT_EQ(copy->elementId(), mask->getReferenceAttachId());
    }
    else
    {
      ASSERT_TRUE(dynamic_cast<OdDgComplexProxyElement*>(e.get()));
      sawProxy = true;
      // The last entry now names the copy. The outer attachment's handle before it is left
      // unchanged.
      EXPECT_EQ((std::vector<OdUInt64>{outerHandle, copy->elementId().getHandle()}), attachPathOf(*e));
      EXPECT_EQ(1u, liveChildren<OdDgLevelMask>(*e).size());
    }
  }
  EXPECT_TRUE(sawMask);
  EXPECT_TRUE(sawProxy);
  // The nested proxy itself still names the source.
  EXPECT_EQ((std::vector<OdUInt64>{outerHandle, s}), attachPathOf(*nested));
}

TEST_F(ReferenceMerge, AClipElementInsideANestedAttachmentIsReachedByItsPath)
{
  // A square of the model Plan, shown in the host through an attachment
  // placed 100 to the right, and a shared cell of the host placed 50 up.
  OdDgModelPtr plan = addModel("Plan");
  OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::cast(OdDgShape3d::desc()->create().get());
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0),
                               OdGePoint3d(0, 10, 0), OdGePoint3d(0, 0, 0)})
    ASSERT_EQ(eOk, shape->addVertex(p));
  plan->addElement(shape.get());
  OdDgReferenceFields nf;
  // The shift to the right by 100 and the cell's shift up by 50 act on different axes, so the
  // result shows which of them was applied.
  nf.masterOrigin = OdGePoint3d(100, 0, 0);
  OdDgElementPtr nestedAttachment = newAttachment(nf);
  nestedAttachment->setStringLinkageText(kDgRefHostModelName, OdString("Plan"));
  host->addElement(nestedAttachment.get());
  ASSERT_FALSE(odDgReferenceGetReferencedModel(*nestedAttachment).isNull());
  OdDgSharedCellReferencePtr cell = OdDgSharedCellReference::createObject();
  ASSERT_EQ(eOk, cell->setOrigin(OdGePoint3d(0, 50, 0)));
  host->addElement(cell.get());

  // Builds a path element from the handles, makes an attachment depend on it and computes that
  // attachment's clip. The result tells whether the path led to a clip element.
  auto clipThrough = [&](const std::vector<OdUInt64>& handles, OdGiClipBoundary& clip,
                         OdGiComplexClipBoundary& loops) {
    OdDgElementPtr path = OdDgElement::cast(OdDgElementIdPath::desc()->create().get());
    for (OdUInt64 h : handles)
      static_cast<OdDgElementIdPath&>(*path).append(h);
    // The path has to be in the database before the linkage is made, since the linkage names it by
    // handle.
    db->addElement(path.get(), 0);
    OdDgElementPtr e = newAttachment(OdDgReferenceFields());
    host->addElement(e.get());
    OdSmartPtr<OdDgDepLinkageElementIdImpl> dependency = OdDgDepLinkageElementIdImpl::createObject();
    dependency->append(path->elementId().getHandle());
    OdDgLinkageBytes data;
    dependency->getData(data);
    EXPECT_EQ(eOk, e->addRawLinkage(0x56D0, data.data(), data.size()));
    return odDgGetReferenceClipBoundary(*e, clip, loops, true, nullptr, true, 1e-6, OdGeMatrix3d::kIdentity);
  };

  // Target first, the element it lies behind last.
  const OdUInt64 square = shape->elementId().getHandle();
  const OdUInt64 through = nestedAttachment->elementId().getHandle();
  const OdUInt64 shared = cell->elementId().getHandle();
  struct Case
  {
    const char* name;
    std::vector<OdUInt64> path;
    // How far the outline must have moved. Both steps together give (100, 0) plus (0, 50), that is
    // (100, 50).
    OdGeVector3d offset;
  } cases[] = {
      {"through the attachment", {square, through}, OdGeVector3d(100, 0, 0)},
      {"through a shared cell", {square, shared}, OdGeVector3d(0, 50, 0)},
      {"through both", {square, through, shared}, OdGeVector3d(100, 50, 0)},
      {"the element itself", {square}, OdGeVector3d(0, 0, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    ASSERT_TRUE(clipThrough(c.path, clip, loops));
    ASSERT_EQ(1u, loops.m_loopCounts.size());
    ASSERT_GT(loops.m_loopCounts[0], 3);
    // Its outline lands on the square moved by the path.
    for (OdInt32 k = 0; k < loops.m_loopCounts[0]; ++k)
    {
      const OdGePoint2d& q = loops.m_loopPoints[k];
      // Taking the expected offset away again lets one check against the square from 0 to 10 serve
      // all four cases.
      const OdGePoint3d p = OdGePoint3d(q.x, q.y, 0).transformBy(clip.m_xInverseBlockRefXForm) - c.offset;
      const bool onUpright = std::fabs(p.x) < 1e-9 || std::fabs(p.x - 10) < 1e-9;
      const bool onLevel = std::fabs(p.y) < 1e-9 || std::fabs(p.y - 10) < 1e-9;
      // Being on the line through an edge is not enough; the point must also lie within the
      // square.
      const bool inBox = p.x > -1e-9 && p.x < 10 + 1e-9 && p.y > -1e-9 && p.y < 10 + 1e-9;
      EXPECT_TRUE((onUpright || onLevel) && inBox) << p.x << ", " << p.y;
      EXPECT_NEAR(0.0, p.z, 1e-9);
    }
  }
  // The stored square did not move.
  EXPECT_TRUE(shape->getVertexAt(0).isEqualTo(OdGePoint3d(0, 0, 0)));
  // The outline was moved on a copy or in the computed points. The element in Plan keeps its
  // corners.
  EXPECT_TRUE(shape->getVertexAt(2).isEqualTo(OdGePoint3d(10, 10, 0)));

  // A path whose handle the file does not know, or that ends on an
  // attachment, names no clip element.
  for (const std::vector<OdUInt64>& handles :
       {std::vector<OdUInt64>{square, 0x7FFFFFF0ull}, std::vector<OdUInt64>{through}})
  {
    // The first path has a valid target but a step that leads nowhere, and the second has an
    // attachment where the clip element should be. Both give false and leave the loops empty.
    OdGiClipBoundary none;
    OdGiComplexClipBoundary noLoops;
    EXPECT_FALSE(clipThrough(handles, none, noLoops));
    EXPECT_TRUE(noLoops.m_loopCounts.empty());
  }
}
