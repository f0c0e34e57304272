/*
 * Checks that generic DGN elements are turned into the specialised class their stored bytes call
 * for, or are left unrefined. Helpers build records and X-attribute sets byte by byte, and tables
 * of cases pass them to refinedName, which loads a general element, refines it and returns the
 * resulting class name. One further test reads real files through a database and counts the
 * elements by class. Each test creates an OdDgModuleScope before it makes elements and keeps it
 * until the test ends. An X-attribute set is built with the same handle as the id given to its
 * record.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <cstring>
#include <map>

#include "database/DgDatabase.h"
#include "texttables/DgTablePrototype.h"
#include "terrain/DgTerrainElements.h"
#include "variables/DgVariablesList.h"
#include "module/DgModule.h"
#include "registry/DgClassRefinement.h"
#include "storage/Dgn8FileController.h"
#include "DgnFixtures.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "ole/DgOle2Frame.h"
#include "elements/DgRecordOnlyElements.h"
#include "tags/DgTagElements.h"
#include "environment/DgEnvironmentMapTable.h"
#include "printstyles/DgPrintStyleTable.h"

using namespace dgtest;

namespace
{
// One X-attribute before xaSet lays it out. The id matters as well as the handler: entries of
// handler 0x57000000 with id 1 and with id 4 are expected to refine differently.
struct XA
{
  OdUInt32 handler;
  OdUInt32 id;
  std::vector<OdUInt8> data;
};

// A stored X-attribute set for `handle` with entries (handler, id, payload).
std::vector<OdUInt8> xaSet(OdUInt64 handle, const std::vector<XA>& entries)
{
  // The set opens with 28 bytes, the handle at 16 and the entry count at 24, the rest zero.
  // Entries follow back to back without padding, so the first entry's size word lies at 28 + 8 =
  // 36.
  std::vector<OdUInt8> s(28, 0);
  putU64(s, 16, handle);
  putU32(s, 24, static_cast<OdUInt32>(entries.size()));
  for (const XA& e : entries)
  {
    std::vector<OdUInt8> head(16, 0);
    putU32(head, 0, e.handler);
    putU32(head, 4, e.id);
    // The low bits hold the payload length alone, without the 16-byte head, and the top bit is set
    // on every entry. An 8-byte payload gives 0x80000008.
    putU32(head, 8, 0x80000000u | static_cast<OdUInt32>(e.data.size()));
    s.insert(s.end(), head.begin(), head.end());
    s.insert(s.end(), e.data.begin(), e.data.end());
  }
  return s;
}

// The same with every X-attribute id 0.
std::vector<OdUInt8> xaSetOf(OdUInt64 handle, const std::vector<std::pair<OdUInt32, std::vector<OdUInt8>>>& entries)
{
  std::vector<XA> all;
  for (const auto& e : entries)
    all.push_back({e.first, 0, e.second});
  return xaSet(handle, all);
}

// Appends an attribute linkage of that primary id and data (even size).
void addLinkage(std::vector<OdUInt8>& r, OdUInt16 primaryId, const std::vector<OdUInt8>& data)
{
  std::vector<OdUInt8> l(4, 0);
  // The low bits count the linkage's 16-bit words, less one, including its 4-byte head. Eight data
  // bytes give (4 + 8) / 2 - 1 = 5, so the word is 0x1005. An odd data size would be rounded down,
  // which is why the size must be even.
  putU16(l, 0, static_cast<OdUInt16>(0x1000 | ((4 + data.size()) / 2 - 1)));
  putU16(l, 2, primaryId);
  l.insert(l.end(), data.begin(), data.end());
  r.insert(r.end(), l.begin(), l.end());
  // The record has grown, so its length at offset 8 is rewritten in 16-bit words, leaving out the
  // first four bytes. A 260-byte cell with a 12-byte linkage becomes (272 - 4) / 2 = 134.
  putU32(r, 8, static_cast<OdUInt32>((r.size() - 4) / 2));
}

std::vector<OdUInt8> word(OdUInt32 v)
{
  // The value takes the first four bytes and the other four stay zero, so an extended type built
  // from this has an 8-byte payload.
  std::vector<OdUInt8> w(8, 0);
  putU32(w, 0, v);
  return w;
}

// Returns the class an element is refined to, or an empty string when odDgRefineElement gives
// null. The comparisons inside are non-fatal, so a failed one is reported without the name of the
// case that the caller appends.
std::string refinedName(const std::vector<OdUInt8>& rec, const std::vector<OdUInt8>& set)
{
  OdDgRecordKey key;
  key.read(rec.data(), rec.size(), 0);
  // Refinement starts from the general class for the record type. Types without their own branch,
  // such as 106 and 107, start as proxies. A cell needs its dimension settled here, because 2D and
  // 3D cells have separate base classes.
  OdRxClass* cls = key.header.type == 66  ? OdDgApplicationData::desc()
                   : key.header.type == 39 ? OdDgTagDefinitionSet::desc()
                   : key.header.type == 2  ? (key.threeD ? OdDgCellHeader3d::desc() : OdDgCellHeader2d::desc())
                                           : OdDgProxyElement::desc();
  OdDgElementPtr e = OdDgElement::cast(cls->create().get());
  e->readRecord(key, rec.data(), static_cast<OdUInt32>(rec.size()));
  e->setXAttributeSet(set);
  OdDgElementPtr r = odDgRefineElement(e.get());
  if (r.isNull())
    return "";
  // Changing the class must not change what is stored: the refined element has to give back the
  // same record bytes and the same X-attribute set.
  EXPECT_EQ(r->recordBytes(), rec);
  EXPECT_EQ(r->xAttributeSet(), set);
  return str(r->isA()->name());
}
// A record with its X-attribute set and the class it should be refined to
// ("" for none).
struct RefineCase
{
  const char* what;
  std::vector<OdUInt8> rec;
  std::vector<OdUInt8> set;
  const char* cls;
};
} // namespace

TEST(DgRefinement, RecordsMoveIntoTheClassTheirContentsName)
{
  OdDgModuleScope module;
  auto t106 = record(106, 0x1000, 120, 0x10);
  auto t107 = record(107, 0, 60, 0x11);
  // Pins down the rules for types 106 and 107. A section clip needs both of its X-attributes, and
  // an extended type outranks them: with all three present the result is a terrain. A table is
  // recognised either by its own X-attribute or, when empty, by its extended type.
  const RefineCase cases[] = {
    {"section clip", t106, xaSetOf(0x10, {{0x006D0000, {}}, {0x006D0001, {}}}), "OdDgSectionClip"},
    {"half a section clip", t106, xaSetOf(0x10, {{0x006D0001, {}}}), ""},
    {"terrain over section clip", t106,
     xaSetOf(0x10, {{0x006D0000, {}}, {0x006D0001, {}}, {0x56EC0000, word(0x58D3000C)}}), "OdDgTerrain"},
    {"table", t106, xaSetOf(0x10, {{0x56EC0000, word(0x592D0000)}}), "OdDgTableElement"},
    {"unknown extended type", t106, xaSetOf(0x10, {{0x56EC0000, word(0x12345678)}}), ""},
    {"environment map table", t107, xaSetOf(0x11, {{0x58750001, {}}}), "OdDgEnvironmentMapTable"},
    {"display style table", t107, xaSetOf(0x11, {{0x58660000, {}}}), "OdDgDisplayStyleTable"},
    {"empty display style table", t107, xaSetOf(0x11, {{0x56EC0000, word(0x006F0000)}}), "OdDgDisplayStyleTable"},
    {"empty environment map table", t107, xaSetOf(0x11, {{0x56EC0000, word(0x58740001)}}),
     "OdDgEnvironmentMapTable"},
    {"prototype", t107, xaSetOf(0x11, {{0x56EC0000, word(0xEC3A0000)}}), "OdDgPrototypeElement"},
    {"level mask group", t107, xaSetOf(0x11, {{0x56EC0000, word(0x006B0002)}}),
     "OdDgReferenceAttachmentLevelMaskGroup"},
    {"type 107 without X-attributes", t107, {}, ""},
    {"X-attribute claiming too many bytes", t107, [] {
       auto s = xaSetOf(0x11, {{0x56EC0000, word(0xEC3A0000)}});
       // Overwrites the first entry's size word, so it claims 5000 bytes where 8 follow. The
       // extended type inside would otherwise give a prototype, as in the case above, but an entry
       // running past the set must not count.
       putU32(s, 28 + 8, 0x80000000u | 5000);
       return s;
     }(), ""},
  };
  for (const RefineCase& c : cases)
    EXPECT_EQ(refinedName(c.rec, c.set), c.cls) << c.what;
  // Application elements by signature.
  auto print = record(66, 0, 60, 0x12, 20);
  putU16(print, 36, 0x571A);
  EXPECT_EQ(refinedName(print, {}), "OdDgPrintStyleTableRecord");
  auto tmpl = record(66, 0, 60, 0x13, 20);
  putU16(tmpl, 36, 0x583B);
  EXPECT_EQ(refinedName(tmpl, {}), "");
  // The signature alone gave no class just above. With the X-attribute 0x583B0001 added, the same
  // record becomes a template.
  EXPECT_EQ(refinedName(tmpl, xaSetOf(0x13, {{0x583B0001, {}}})), "OdDgElementTemplate");
  // A cell with an OLE linkage.
  auto cell = record(2, 0x1000, 140, 0x14);
  putU16(cell, 44, 0x0800);
  addStringLinkage(cell, 1, "x");
  // The record was 140 bytes long, so the string linkage added to it starts at 140 and its primary
  // id sits at 142. Replacing that id turns it into an OLE linkage without building one
  // separately.
  putU16(cell, 142, 0xB01E);                          // the linkage's primary id
  EXPECT_EQ(refinedName(cell, {}), "OdDgOle2Frame3d");
}

TEST(DgRefinement, RealFilesHoldRefinedElements)
{
  const std::string root = std::string(VT_TESTDATA) + "/dgn/v8";
  std::vector<std::string> files;
  // A directory that cannot be opened is passed over. The test is skipped only when neither yields
  // a file.
  for (const char* sub : {"/mspython", "/tika"})
    if (DIR* d = opendir((root + sub).c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string name = e->d_name;
        // The leading dot test also drops the "." and ".." entries that readdir returns.
        if (name[0] != '.' && name.find(".i.dgn") == std::string::npos)
          files.push_back(root + sub + "/" + name);
      }
      closedir(d);
    }
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::map<std::string, int> counts;
  for (const std::string& f : files)
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(f));
    db->forEachStub([&](OdDgElementStub& s) {
      // Stubs whose element does not open are left out of the counts.
      if (OdDgElementPtr e = OdDgElementId(&s).openObject())
        ++counts[str(e->isA()->name())];
    });
  }
  // The numbers of type 107 and 106 records whose extended-type X-attribute
  // names these classes, counted from the files' streams with olefile.
  EXPECT_EQ(counts["OdDgReferenceAttachmentLevelMaskGroup"], 40);
  // These are exact totals over all files found, so adding or removing a test file that holds such
  // elements means counting again.
  EXPECT_EQ(counts["OdDgPrototypeElement"], 9);
  EXPECT_EQ(counts["OdDgVariablesList"], 6);
  EXPECT_EQ(counts["OdDgTableElement"], 1);
  // Of the 73 tag sets, 30 carry the schema extended type (0xEC340000):
  // 15 with a library name of the item type prefix and 15 others; the XML
  // sets of the cell library hold no schema and stay tag sets.
  EXPECT_EQ(counts["OdDgItemTypeLibrary"], 15);
  EXPECT_EQ(counts["OdDgECSchema"], 15);
  EXPECT_EQ(counts["OdDgTagDefinitionSet"], 43);
}

namespace
{
// A cell header record, 3D or 2D, with the fields of its dimension (the
// second word `word` after the component count and the class map), named
// by a string linkage.
std::vector<OdUInt8> cellRecord(bool threeD, const std::string& name, OdUInt64 id = 0x20, OdUInt16 word = 0)
{
  // The full sizes are 260 bytes in 3D and 196 in 2D. The bit 0x0800 at offset 44 marks the 3D
  // form and has to agree with the size chosen.
  auto cell = record(2, 0x1000, threeD ? 108 + 152 : 108 + 88, id);
  if (threeD)
    putU16(cell, 44, 0x0800);
  putU16(cell, 114, word);
  // An empty name adds no linkage at all, so a test can then append a linkage that is the cell's
  // only one.
  if (!name.empty())
    addStringLinkage(cell, 1, name);
  return cell;
}

// A detailing symbol X-attribute: X-attribute id 4 selects the second
// layout, whose symbol word carries the kind; only the symbol word present.
XA detailingSymbol(OdUInt32 id, OdUInt16 kind)
{
  std::vector<OdUInt8> d(6, 0);
  // The kind at offset 4 is 1 for a section marker, 2 for a title text, 3 for an arrow marker and
  // 4 for a detail marker.
  putU32(d, 0, 1);
  putU16(d, 4, kind);
  return {0x57000000, id, d};
}

std::vector<OdUInt8> annotationScale(double scale)
{
  std::vector<OdUInt8> d(8, 0);
  std::memcpy(d.data(), &scale, 8);
  return d;
}

// The stored form of an XML tag definition: form, total size, then rest
// size, no leading data, text size and the text, plain or compressed.
std::vector<OdUInt8> xmlDefinition(const std::string& text, bool compressed)
{
  std::vector<OdUInt8> inner(12, 0);
  // Both sizes are in bytes. The first covers this whole block, itself included, and the second
  // only the text with its closing 0. For the 11 characters of "<ECSchema/>" they are 36 and 24.
  putU32(inner, 0, static_cast<OdUInt32>(2 * text.size() + 14));
  putU32(inner, 8, static_cast<OdUInt32>(2 * text.size() + 2));
  for (char c : text)
  {
    // Each character is widened to UTF-16 by a zero high byte, which works for ASCII text only.
    inner.push_back(static_cast<OdUInt8>(c));
    inner.push_back(0);
  }
  inner.push_back(0);
  inner.push_back(0);
  std::vector<OdUInt8> d(8, 0);
  putU32(d, 0, compressed ? 2 : 1);
  // The total is taken from the unpacked block even when the body is compressed. Only the part
  // after these eight bytes is packed.
  putU32(d, 4, static_cast<OdUInt32>(inner.size() + 8));
  const std::vector<OdUInt8> body = compressed ? zlibPack(inner) : inner;
  d.insert(d.end(), body.begin(), body.end());
  return d;
}

// A tag set record: child count, six words (kind second, total and stored
// sizes last) and the data, padded to an even size.
std::vector<OdUInt8> tagSetRecord(OdUInt32 kind, const std::vector<OdUInt8>& data, OdUInt32 childCount = 0,
                                  OdUInt32 totalSize = 0)
{
  // Compressed data can have an odd length. The record is then one byte longer, while the size
  // words keep the true length.
  const std::size_t padded = (data.size() + 1) & ~std::size_t(1);
  auto r = record(39, 0x2000, static_cast<OdUInt32>(64 + padded), 0x30);
  putU32(r, 36, childCount);
  putU32(r, 44, kind);
  putU32(r, 48, 3969);
  // A totalSize of 0 means that the record holds all the data. A larger value claims that the rest
  // lies in child components.
  putU32(r, 56, totalSize ? totalSize : static_cast<OdUInt32>(data.size()));
  putU32(r, 60, static_cast<OdUInt32>(data.size()));
  std::copy(data.begin(), data.end(), r.begin() + 64);
  return r;
}

// A library name X-attribute (0x56D2003D) in its version 1 string form:
// the form, the byte count and the UTF-16 text with its 0.
XA libraryName(const std::string& name)
{
  std::vector<OdUInt8> d(8, 0);
  putU32(d, 0, 1);
  // The count is in bytes and includes the closing 0: the 20 characters of "DgnCustomItemTypes_X"
  // give 42.
  putU32(d, 4, static_cast<OdUInt32>(2 * (name.size() + 1)));
  for (char c : name)
  {
    d.push_back(static_cast<OdUInt8>(c));
    d.push_back(0);
  }
  d.push_back(0);
  d.push_back(0);
  return {0x56D2003D, 1, d};
}

XA extendedType(OdUInt32 type)
{
  // The first test stores this handler under id 0 and here it has id 1. Both are expected to be
  // recognised.
  return {0x56EC0000, 1, word(type)};
}
} // namespace

TEST(DgRefinement, CellsBecomeTheKindTheirNameLinkagesAndXAttributesSay)
{
  OdDgModuleScope module;
  auto oleLight = cellRecord(true, "DISTLT");
  addLinkage(oleLight, 0xB01E, std::vector<OdUInt8>(8, 0));
  auto regionLight = cellRecord(true, "DISTLT");
  addLinkage(regionLight, 0x56D8, std::vector<OdUInt8>(8, 0));
  auto region2d = cellRecord(false, "SPOTLT");
  addLinkage(region2d, 0x56D8, std::vector<OdUInt8>(8, 0));
  auto markedRegion = cellRecord(true, "", 0x20, 1);
  addLinkage(markedRegion, 0x56D8, std::vector<OdUInt8>(8, 0));
  // The mark's byte present, but the record ends before the cell's fields.
  auto shortMarked = record(2, 0x1000, 140, 0x20);
  putU16(shortMarked, 114, 1);
  const std::vector<OdUInt8> none;
  // The cases fix an order of precedence: OLE linkage, light name, region linkage, annotation
  // mark, then detailing symbol. Light names count in 3D only. The annotation mark is bit 0 of the
  // word, so 0x0009 has it and 0x0008 does not, and a scale cannot replace it. The first symbol
  // with id 4 settles the matter, even when its kind is unknown and a valid one follows.
  const RefineCase cases[] = {
    {"3D spot light", cellRecord(true, "SPOTLT"), none, "OdDgLightSpot"},
    {"open sky", cellRecord(true, "SKYLT"), none, "OdDgLightOpenSky"},
    {"light names compare exactly", cellRecord(true, "spotlt"), none, ""},
    {"no light in 2D", cellRecord(false, "SPOTLT"), none, ""},
    {"OLE before light", oleLight, none, "OdDgOle2Frame3d"},
    {"light before region", regionLight, none, "OdDgLightDistant"},
    {"2D region", region2d, none, "OdDgAssocRegion2d"},
    {"3D annotation cell", cellRecord(true, "A", 0x20, 1), none, "OdDgAnnotationCellHeader3d"},
    {"2D annotation cell with a scale", cellRecord(false, "", 0x20, 0x0009),
     xaSet(0x20, {{0x57020000, 0, annotationScale(0.5)}}), "OdDgAnnotationCellHeader2d"},
    {"a scale without the mark", cellRecord(true, "A"), xaSet(0x20, {{0x57020000, 0, annotationScale(2.0)}}), ""},
    {"other bits of the word", cellRecord(false, "A", 0x20, 0x0008), none, ""},
    {"light before annotation", cellRecord(true, "PNTLT", 0x20, 1), none, "OdDgLightPoint"},
    {"no light in 2D, annotation", cellRecord(false, "PNTLT", 0x20, 1), none, "OdDgAnnotationCellHeader2d"},
    {"region before annotation", markedRegion, none, "OdDgAssocRegion3d"},
    {"annotation before symbol", cellRecord(false, "", 0x20, 1), xaSet(0x20, {detailingSymbol(4, 1)}),
     "OdDgAnnotationCellHeader2d"},
    {"fields cut short", shortMarked, none, ""},
    {"the first second-layout symbol decides", cellRecord(true, ""),
     xaSet(0x20, {detailingSymbol(1, 2), detailingSymbol(4, 3), detailingSymbol(4, 1)}), "OdDgArrowMarker3d"},
    {"2D section marker", cellRecord(false, ""), xaSet(0x20, {detailingSymbol(4, 1)}), "OdDgSectionMarker2d"},
    {"title text", cellRecord(true, ""), xaSet(0x20, {detailingSymbol(4, 2)}), "OdDgTitleText3d"},
    {"detail marker", cellRecord(false, ""), xaSet(0x20, {detailingSymbol(4, 4)}), "OdDgDetailMarker2d"},
    {"an unknown symbol kind", cellRecord(true, ""), xaSet(0x20, {detailingSymbol(4, 5), detailingSymbol(4, 1)}),
     ""},
    {"first layout only", cellRecord(true, ""), xaSet(0x20, {detailingSymbol(1, 3)}), ""},
    {"plain cell", cellRecord(true, "DOOR"), none, ""},
  };
  for (const RefineCase& c : cases)
    EXPECT_EQ(refinedName(c.rec, c.set), c.cls) << c.what;
}

TEST(DgRefinement, ApplicationElementsNeedTheMarkOfTheirSignature)
{
  OdDgModuleScope module;
  auto app = [](OdUInt16 signature) {
    auto r = record(66, 0, 60, 0x40, 20);
    putU16(r, 36, signature);
    return r;
  };
  // A dependency linkage (0x56D0) of root type 6 holds element id paths.
  auto dependency = [](unsigned rootType) {
    std::vector<OdUInt8> d(8, 0);
    putU16(d, 0, 10003);
    putU16(d, 2, 7);
    // The root type sits above bit 10, so 6 gives 0x1900 and 0 gives 0x0100. The two linkages
    // differ in nothing else, which shows that the root type decides.
    putU16(d, 4, static_cast<OdUInt16>(0x0100 | (rootType << 10)));
    putU16(d, 6, 1);
    std::vector<OdUInt8> entry(32, 0);
    putU32(entry, 0, 2);
    putU64(entry, 16, 11);
    putU64(entry, 24, 12);
    d.insert(d.end(), entry.begin(), entry.end());
    return d;
  };
  auto path = app(0x56E6);
  addLinkage(path, 0x56D0, dependency(6));
  auto notPath = app(0x56E6);
  addLinkage(notPath, 0x56D0, dependency(0));
  auto linkSet = app(0x5842);
  EXPECT_EQ(refinedName(path, {}), "OdDgElementIdPath");
  EXPECT_EQ(refinedName(notPath, {}), "");
  EXPECT_EQ(refinedName(app(0x56E6), {}), "");
  EXPECT_EQ(refinedName(linkSet, {}), "");
  EXPECT_EQ(refinedName(linkSet, xaSetOf(0x40, {{0x56F50000, {}}})), "OdDgLinkSet");
  // A print style table needs its signature only, and an X-attribute belonging to another
  // signature does not disturb it. The next check is the reverse: a template's X-attribute under
  // an unrelated signature gives nothing.
  EXPECT_EQ(refinedName(app(0x571A), xaSetOf(0x40, {{0x56F50000, {}}})), "OdDgPrintStyleTableRecord");
  EXPECT_EQ(refinedName(app(0x1234), xaSetOf(0x40, {{0x583B0001, {}}})), "");
}

TEST(DgRefinement, TagSetsHoldingSchemasBecomeSchemasOrItemTypeLibraries)
{
  OdDgModuleScope module;
  const OdUInt32 xml = 0x584D4C66, standard = 0x74536574;
  const auto schema = xmlDefinition("<?xml version=\"1.0\"?><ECSchema schemaName=\"S\"/>", false);
  const auto other = xmlDefinition("<xfmModelData><scale>1:5000</scale></xfmModelData>", false);
  // A tag set becomes a schema through its extended type or, failing that, through XML text
  // holding an ECSchema element. An item type library needs the extended type and a library name
  // with something after the prefix. Text is considered only for the XML kind, and not when part
  // of it lies in components. A total of three times the stored data with one child is refused
  // despite a matching name and type.
  const RefineCase cases[] = {
    {"item type library", tagSetRecord(xml, other),
     xaSet(0x30, {libraryName("DgnCustomItemTypes_X"), extendedType(0xEC340000)}), "OdDgItemTypeLibrary"},
    {"the bare prefix names a schema", tagSetRecord(xml, other),
     xaSet(0x30, {libraryName("DgnCustomItemTypes_"), extendedType(0xEC340000)}), "OdDgECSchema"},
    {"another library name", tagSetRecord(xml, other),
     xaSet(0x30, {libraryName("EditorCustomAttributes"), extendedType(0xEC340000)}), "OdDgECSchema"},
    {"schema type without a name", tagSetRecord(standard, {}), xaSet(0x30, {extendedType(0xEC340000)}),
     "OdDgECSchema"},
    {"a library name alone", tagSetRecord(standard, {}), xaSet(0x30, {libraryName("DgnCustomItemTypes_X")}), ""},
    {"schema text after a declaration", tagSetRecord(xml, schema), {}, "OdDgECSchema"},
    {"compressed schema text", tagSetRecord(xml, xmlDefinition("<ECSchema/>", true)), {}, "OdDgECSchema"},
    {"other XML", tagSetRecord(xml, other), {}, ""},
    {"not an XML definition", tagSetRecord(0x64537472, schema), {}, ""},
    {"schema text continued in components", tagSetRecord(xml, schema, 1, 2 * static_cast<OdUInt32>(schema.size())),
     {}, ""},
    {"more data than the components can hold", tagSetRecord(xml, other, 1, 3 * static_cast<OdUInt32>(other.size())),
     xaSet(0x30, {libraryName("DgnCustomItemTypes_X"), extendedType(0xEC340000)}), ""},
    {"a text size past the end", [&] {
       auto d = xmlDefinition("<ECSchema/>", false);
       // Offset 16 is the text size: 8 bytes of outer head and 8 into the inner block. Even with
       // 5000 claimed, the text that is present must still be recognised.
       putU32(d, 16, 5000);
       return tagSetRecord(xml, d);
     }(), {}, "OdDgECSchema"},
    {"damaged compressed text", [&] {
       auto d = xmlDefinition("<ECSchema/>", true);
       // Cutting the last four bytes leaves the packed stream incomplete, and the element must
       // then stay a tag set.
       d.resize(d.size() - 4);
       return tagSetRecord(xml, d);
     }(), {}, ""},
    {"too short for its words", record(39, 0x2000, 56, 0x30), {}, ""},
  };
  for (const RefineCase& c : cases)
    EXPECT_EQ(refinedName(c.rec, c.set), c.cls) << c.what;
}
