// A DGN text in an SHX font whose text style names a big font stores its
// East Asian characters as codes of the big font's code page. The import
// must turn them back into the characters, or a DXF copy of the drawing
// holds unreadable Hangul-range code units instead of the words.
#include "RoadRig.h"

#include <cstdint>
#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"

namespace
{
using roadtest::Road;
typedef std::vector<std::uint8_t> Bytes;

void u16(Bytes& b, unsigned v)
{
  b.push_back(std::uint8_t(v & 0xFF));
  b.push_back(std::uint8_t(v >> 8));
}

void words(Bytes& b, const std::string& s)
{
  b.insert(b.end(), s.begin(), s.end());
}

// A shape font of one shape, "A" one stroke to the right, eight units high.
Bytes mainFont()
{
  Bytes b;
  words(b, "StrokeFont shapes 1.0\r\n\x1A");
  const Bytes info{'m', 'a', 'i', 'n', 0, 8, 2, 0};
  const Bytes a{'A', 0, 0x80, 0};
  u16(b, 0);
  u16(b, 65);
  u16(b, 2);
  u16(b, 0);
  u16(b, unsigned(info.size()));
  u16(b, 65);
  u16(b, unsigned(a.size()));
  b.insert(b.end(), info.begin(), info.end());
  b.insert(b.end(), a.begin(), a.end());
  return b;
}

// A big font with escape bytes 0x81 to 0xFE and one shape: GBK 0xD6D0 (the
// character U+4E2D), one stroke up.
Bytes bigFont()
{
  Bytes b;
  words(b, "StrokeFont bigfont 1.0\r\n\x1A");
  u16(b, 0);
  u16(b, 1);
  u16(b, 1);
  u16(b, 0x81);
  u16(b, 0xFE);
  Bytes data{'b', 'i', 'g', 0, 8, 0, 0, 8, 0};
  const std::uint32_t shapeAt = std::uint32_t(b.size() + 8 + data.size());
  const Bytes shape{'Z', 0, 0x84, 0};
  u16(b, 0xD6D0);
  u16(b, unsigned(shape.size()));
  for (int i = 0; i < 4; ++i)
    b.push_back(std::uint8_t(shapeAt >> (8 * i)));
  data.insert(data.end(), shape.begin(), shape.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

void writeFile(const std::string& path, const Bytes& bytes)
{
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// A drawing of one text in the SHX font "mainshx" whose style names the big
// font `bigName`; the text stores "A" and the code 0xD6D0.
void writeDgn(const std::string& path, const char* bigName)
{
  OdDgModuleScope library;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgFontTablePtr fonts = db->getFontTable(kDgOpenForWrite);
  OdDgFontTableRecordPtr shx = OdDgFontTableRecord::createObject();
  shx->setName(OdString("mainshx"));
  shx->setType(1);
  fonts->add(shx.get());
  OdDgFontTableRecordPtr big = OdDgFontTableRecord::createObject();
  big->setName(OdString(bigName));
  big->setType(1);
  fonts->add(big.get());
  OdDgTextStyleTablePtr styles = db->getTextStyleTable(kDgOpenForWrite);
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(OdString("CJK"));
  const OdDgElementId styleId = styles->add(style.get());
  ASSERT_FALSE(styleId.isNull());
  style = OdDgTextStyleTableRecord::cast(styleId.openObject(kDgOpenForWrite).get());
  style->setFontEntryId(shx->getNumber());
  style->setBigFontEntryId(big->getNumber());

  OdSmartPtr<OdDgModel> model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdSmartPtr<OdDgText2d> text = OdDgText2d::createObject();
  text->setDatabaseDefaults(db.get(), false);
  model->addElement(text.get());
  EXPECT_EQ(eOk, text->setFontEntryId(shx->getNumber()));
  EXPECT_EQ(eOk, text->setTextStyleEntryId(style->getEntryId()));
  // The code as it is stored: no font of this process maps it.
  EXPECT_EQ(eOk, text->setText(OdString(L"A\xD6D0")));
  EXPECT_EQ(eOk, text->setCharacterHeight(2.0));
  EXPECT_EQ(eOk, text->setCharacterWidth(2.0));
  db->writeFile(OdString(path.c_str()));
}

std::vector<OdString> dxfTexts(const std::string& path)
{
  std::vector<OdString> texts;
  OdDbHostAppServices services;
  OdDbDatabasePtr db = services.readFile(utf8ToOdString(path));
  if (db.isNull())
    return texts;
  OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
    if (OdDbTextPtr t = OdDbText::cast(it->entity().get()))
      texts.push_back(t->textString());
  return texts;
}

TEST_F(Road, BigFontCodesOfADgnTextBecomeTheirCharacters)
{
  const struct
  {
    const char* bigFont;
    const wchar_t* text;
  } cases[] = {
      // A big font of the simplified Chinese page: 0xD6D0 is U+4E2D there.
      {"gbcbig", L"A\u4E2D"},
      // The same codes under a big font whose page is unknown stay codes.
      {"ourbig", L"A\xD6D0"},
  };
  writeFile(path("mainshx.shx"), mainFont());
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.bigFont);
    writeFile(path(std::string(c.bigFont) + ".shx"), bigFont());
    const std::string name = std::string("sign_") + c.bigFont;
    writeDgn(path(name + ".dgn"), c.bigFont);
    const Outcome o = convert(path(name + ".dgn"), path(name + ".dxf"), 1014);
    ASSERT_EQ(o.read, 0) << o.log;
    EXPECT_EQ(o.convert, 0) << o.log;
    const std::vector<OdString> texts = dxfTexts(path(name + ".dxf"));
    ASSERT_EQ(texts.size(), 1u) << o.log;
    EXPECT_EQ(odStringToUtf8(texts[0]), odStringToUtf8(OdString(c.text)));
  }
}

} // namespace
