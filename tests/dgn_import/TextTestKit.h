// A DGN drawing and a drawing database for the text tests: fonts of each
// kind in the DGN font table, texts and text nodes made in the DGN model,
// and an import context around a stand-in importer.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "importer/DgnImporter.h"
#include "module/DgModule.h"
#include "protocol/OdDgnImportPE.h"
#include "rsc/DgRscFontMap.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"

namespace texttest
{
class TextDrawings : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn;
  OdDbHostAppServices dbServices;
  OdDbDatabasePtr db;
  OdUInt32 trueTypeFont = 0;
  OdUInt32 shxFont = 0;
  // The built-in resource font every DGN drawing has.
  const OdUInt32 resourceFont = OdDgRscFontMap::kFastFontNumber;

  void SetUp() override
  {
    if (!TD_DGN_IMPORT::OdDgnImportPE::desc())
    {
      TD_DGN_IMPORT::OdDgnImportPE::rxInit();
      m_importClass = true;
    }
    dgn = services->createDatabase();
    dgn->initialize();
    db = dbServices.createDatabase();
    trueTypeFont = addFont(L"DejaVu Sans", 2);
    shxFont = addFont(L"simplex", 1);
  }

  void TearDown() override
  {
    if (m_importClass)
      TD_DGN_IMPORT::OdDgnImportPE::rxUninit();
  }

  OdUInt32 addFont(const wchar_t* name, OdUInt32 type)
  {
    OdDgFontTablePtr fonts = dgn->getFontTable(kDgOpenForWrite);
    OdDgFontTableRecordPtr f = OdDgFontTableRecord::createObject();
    f->setName(OdString(name));
    f->setType(type);
    const OdDgElementId id = fonts->add(f.get());
    EXPECT_FALSE(id.isNull());
    return OdDgFontTableRecord::cast(id.openObject().get())->getNumber();
  }

  // A 2D text of the string in the model, `height` high and `length` long,
  // in the font.
  OdSmartPtr<OdDgText2d> text(const OdString& s, double height, double length, OdUInt32 font)
  {
    OdSmartPtr<OdDgText2d> t = OdDgText2d::createObject();
    t->setDatabaseDefaults(dgn.get(), false);
    dgn->addElement(t.get(), 0);
    t->setOpenMode(kDgForWrite);
    EXPECT_EQ(eOk, t->setText(s));
    EXPECT_EQ(eOk, t->setCharacterHeight(height));
    EXPECT_EQ(eOk, t->setCharacterWidth(length));
    EXPECT_EQ(eOk, t->setFontEntryId(font));
    return t;
  }

  OdSmartPtr<OdDgText3d> text3d(const OdString& s, double height, double length, OdUInt32 font)
  {
    OdSmartPtr<OdDgText3d> t = OdDgText3d::createObject();
    t->setDatabaseDefaults(dgn.get(), false);
    dgn->addElement(t.get(), 0);
    t->setOpenMode(kDgForWrite);
    EXPECT_EQ(eOk, t->setText(s));
    EXPECT_EQ(eOk, t->setCharacterHeight(height));
    EXPECT_EQ(eOk, t->setCharacterWidth(length));
    EXPECT_EQ(eOk, t->setFontEntryId(font));
    return t;
  }

  // A 2D node in the model holding the elements given.
  OdSmartPtr<OdDgTextNode2d> node(const std::vector<OdDgElementPtr>& children, double height, double length)
  {
    OdSmartPtr<OdDgTextNode2d> n = OdDgTextNode2d::createObject();
    n->setDatabaseDefaults(dgn.get(), false);
    for (const OdDgElementPtr& c : children)
      n->add(c.get());
    dgn->addElement(n.get(), 0);
    n->setOpenMode(kDgForWrite);
    // A new node has no size; zero is not a size it takes.
    if (height != 0.0)
      EXPECT_EQ(eOk, n->setCharacterHeight(height));
    if (length != 0.0)
      EXPECT_EQ(eOk, n->setCharacterWidth(length));
    EXPECT_EQ(height, n->getCharacterHeight());
    return n;
  }

  // A 2D text outside any database, for a node to take.
  OdSmartPtr<OdDgText2d> childText(const OdString& s, double height, double length, OdUInt32 font)
  {
    OdSmartPtr<OdDgText2d> t = OdDgText2d::createObject();
    t->setDatabaseDefaults(dgn.get(), false);
    EXPECT_EQ(eOk, t->setText(s));
    EXPECT_EQ(eOk, t->setCharacterHeight(height));
    EXPECT_EQ(eOk, t->setCharacterWidth(length));
    EXPECT_EQ(eOk, t->setFontEntryId(font));
    return t;
  }

  bool m_importClass = false;

  OdDbBlockTableRecordPtr modelSpace()
  {
    return OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
  }

  // The entities of model space in order.
  std::vector<OdDbObjectPtr> entities()
  {
    std::vector<OdDbObjectPtr> out;
    OdDbBlockTableRecordPtr ms = modelSpace();
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step())
      out.push_back(it->objectId().openObject());
    return out;
  }
};

// An import running for the scope, with a stand-in importer.
class ImportScope
{
public:
  ImportScope() { TD_DGN_IMPORT::pushImportContext(&importer, false); }
  ~ImportScope() { TD_DGN_IMPORT::popImportContext(); }
  TD_DGN_IMPORT::DgnImporter importer;
};
} // namespace texttest
