// A symbol made here and saved without any edit still reads back as its
// own kind: its settings, which name the kind, are written with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "DetailingFixture.h"
#include "extensions/DgXAttributesClip.h"
#include "models/DgModelOperations.h"

namespace
{
struct KindCase
{
  const char* name;
  std::function<OdDgElementPtr()> make;
  OdRxClass* (*desc)();
  OdUInt32 symbolNumber;
  OdUInt16 symbolCode;
  bool threeD;
};

const KindCase kKinds[] = {
  {"section marker 2d", [] { return OdDgElementPtr(OdDgSectionMarker2d::createObject()); }, &OdDgSectionMarker2d::desc, 1, 15, false},
  {"section marker 3d", [] { return OdDgElementPtr(OdDgSectionMarker3d::createObject()); }, &OdDgSectionMarker3d::desc, 1, 15, true},
  {"title text 2d", [] { return OdDgElementPtr(OdDgTitleText2d::createObject()); }, &OdDgTitleText2d::desc, 2, 3, false},
  {"title text 3d", [] { return OdDgElementPtr(OdDgTitleText3d::createObject()); }, &OdDgTitleText3d::desc, 2, 3, true},
  {"arrow marker 2d", [] { return OdDgElementPtr(OdDgArrowMarker2d::createObject()); }, &OdDgArrowMarker2d::desc, 3, 12, false},
  {"arrow marker 3d", [] { return OdDgElementPtr(OdDgArrowMarker3d::createObject()); }, &OdDgArrowMarker3d::desc, 3, 12, true},
  {"detail marker 2d", [] { return OdDgElementPtr(OdDgDetailMarker2d::createObject()); }, &OdDgDetailMarker2d::desc, 4, 12, false},
  {"detail marker 3d", [] { return OdDgElementPtr(OdDgDetailMarker3d::createObject()); }, &OdDgDetailMarker3d::desc, 4, 12, true},
};

class DetailingSave : public dettest::Fixture
{
};

TEST_F(DetailingSave, ANewSymbolSavedWithoutEditsReadsBackAsItsKind)
{
  for (const KindCase& k : kKinds)
  {
    SCOPED_TRACE(k.name);
    OdDgDatabasePtr d = services->createDatabase();
    d->initialize();
    // A 3D symbol lies in a 3D model, one added through the model table
    // (its elements are prepared for the save as the first model's are).
    OdDgModelPtr m = k.threeD ? odDgCreateDefaultModel(d.get(), true) : d->models().front();
    ASSERT_FALSE(m.isNull());
    m->setOpenMode(kDgForWrite);
    OdDgElementPtr symbol = k.make();
    m->addElement(symbol.get());
    ASSERT_FALSE(symbol->elementId().isNull());
    const OdDgElementId id = symbol->elementId();
    const std::string path = "/tmp/vt_dgn_detailing_new_" + std::to_string(getpid()) + ".dgn";
    d->writeFile(OdString(path.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path.c_str()));
    std::remove(path.c_str());

    OdDgElementPtr found;
    for (const OdDgModelPtr& each : back->models())
      for (const OdDgElementId& e : each->graphicElementIds())
        if (e.getHandle() == id.getHandle())
          found = e.openObject();
    ASSERT_FALSE(found.isNull());
    EXPECT_TRUE(found->isKindOf(k.desc())) << "read back as " << found->isA()->name().c_str();
    bool sawSettings = false;
    for (const OdDgXAttributePtr& x : found->getXAttributeObjects(OdDgDetailingSymbolXAttribute::kHandlerId))
      if (auto* s = dynamic_cast<OdDgDetailingSymbolXAttribute*>(x.get()))
        if (s->isSecondForm())
        {
          sawSettings = true;
          EXPECT_EQ(k.symbolNumber, s->getSymbolNumber());
          EXPECT_EQ(k.symbolCode, s->getKind2Short());
        }
    EXPECT_TRUE(sawSettings);
    EXPECT_TRUE(found->hasXAttribute(0x56EC0000));
  }
}

// A symbol read from a file carries its settings already: writing it again
// changes none of its bytes.
TEST_F(DetailingSave, ASymbolReadBackIsWrittenAgainUnchanged)
{
  OdDgElementPtr symbol = OdDgArrowMarker2d::createObject();
  model->addElement(symbol.get());
  const OdDgElementId id = symbol->elementId();
  const std::string a = "/tmp/vt_dgn_detailing_once_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(a.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(a.c_str()));
  std::remove(a.c_str());
  OdDgElementPtr found;
  for (const OdDgElementId& e : back->models().front()->graphicElementIds())
    if (e.getHandle() == id.getHandle())
      found = e.openObject();
  for (const OdDgModelPtr& each : back->models())
    for (const OdDgElementId& e : each->graphicElementIds())
    {
      OdDgElementPtr x = e.openObject();
    }
  ASSERT_FALSE(found.isNull());
  const OdDgByteArray xattrs = found->xAttributeSet();
  const OdDgByteArray record = found->recordBytes();
  OdDgByteArray written;
  found->writeRecord(written);
  EXPECT_EQ(xattrs, found->xAttributeSet());
  EXPECT_EQ(record, written);
}
// A symbol read from a file that lacks the size or the marker X-attribute
// gains them when it is saved, and keeps the settings it holds as they were.
TEST_F(DetailingSave, ASymbolStandingAsReadGainsTheXAttributesItLacksAndKeepsTheOthers)
{
  auto saveAndFind = [this](OdDgDatabase& d, OdUInt64 handle, const char* name) {
    const std::string path = "/tmp/vt_dgn_detailing_" + std::string(name) + "_" + std::to_string(getpid()) + ".dgn";
    d.writeFile(OdString(path.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path.c_str()));
    std::remove(path.c_str());
    OdDgElementPtr found;
    for (const OdDgElementId& e : back->models().front()->graphicElementIds())
      if (e.getHandle() == handle)
        found = e.openObject();
    return std::make_pair(back, found);
  };
  auto forms = [](const OdDgElement& e) {
    std::vector<bool> second;
    for (const OdDgXAttributePtr& x : e.getXAttributeObjects(OdDgDetailingSymbolXAttribute::kHandlerId))
      if (auto* d = dynamic_cast<OdDgDetailingSymbolXAttribute*>(x.get()))
        second.push_back(d->isSecondForm());
    return second;
  };
  OdDgElementPtr symbol = OdDgDetailMarker2d::createObject();
  model->addElement(symbol.get());
  const OdUInt64 handle = symbol->elementId().getHandle();
  auto first = saveAndFind(*db, handle, "lacking1");
  ASSERT_FALSE(first.second.isNull());
  OdDgElementPtr read = first.second;
  ASSERT_EQ(forms(*read), (std::vector<bool>{true, false}));
  ASSERT_TRUE(read->hasXAttribute(0x56EC0000));
  // As a file without them gives it: only the settings stay.
  const std::vector<OdDgXAttributeEntry> held = read->getXAttributes(OdDgDetailingSymbolXAttribute::kHandlerId);
  ASSERT_EQ(held.size(), 2u);
  read->setOpenMode(kDgForWrite);
  read->removeXAttributes(0x56EC0000);
  read->removeXAttributes(OdDgDetailingSymbolXAttribute::kHandlerId);
  read->addXAttribute(held[0].handlerId, held[0].xAttributeId,
                      OdDgByteArray(held[0].data.begin(), held[0].data.end()));
  read->setOpenMode(kDgForRead);
  auto second = saveAndFind(*first.first, handle, "lacking2");
  ASSERT_FALSE(second.second.isNull());
  OdDgElementPtr again = second.second;
  EXPECT_TRUE(again->isKindOf(OdDgDetailMarker2d::desc()));
  EXPECT_EQ(forms(*again), (std::vector<bool>{true, false}));
  EXPECT_EQ(again->getXAttributes(0x56EC0000).size(), 1u);
  const std::vector<OdDgXAttributeEntry> now = again->getXAttributes(OdDgDetailingSymbolXAttribute::kHandlerId);
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(OdDgByteArray(now[0].data.begin(), now[0].data.end()),
            OdDgByteArray(held[0].data.begin(), held[0].data.end()));
  // The size it gains holds the symbol's own size factor: that of a new
  // symbol, as the first save wrote it.
  EXPECT_EQ(OdDgByteArray(now[1].data.begin(), now[1].data.end()),
            OdDgByteArray(held[1].data.begin(), held[1].data.end()));
}

// A symbol placed in the model before its first edit: the edit makes its
// record, which must name the element by the handle it has, or the file
// gives it another when read back (and whatever names it loses it).
TEST_F(DetailingSave, ASymbolEditedAfterJoiningTheModelKeepsItsHandle)
{
  OdDgElementPtr symbol = OdDgArrowMarker2d::createObject();
  model->addElement(symbol.get());
  const OdDgElementId id = symbol->elementId();
  symbol->setOpenMode(kDgForWrite);
  dynamic_cast<OdDgCellHeaderElement&>(*symbol).OdDgCellHeaderElement::setOrigin(O);
  EXPECT_EQ(id.getHandle(), symbol->header().elementId);
  const std::string a = "/tmp/vt_dgn_detailing_edited_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(a.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(a.c_str()));
  std::remove(a.c_str());
  std::vector<OdUInt64> handles;
  for (const OdDgElementId& e : back->models().front()->graphicElementIds())
    if (OdDgElementPtr x = e.openObject())
      if (x->isKindOf(OdDgArrowMarker2d::desc()))
        handles.push_back(e.getHandle());
  ASSERT_EQ(1u, handles.size());
  EXPECT_EQ(id.getHandle(), handles.front());
}
} // namespace

