// The print style document: its sections read and written again, the Cad
// section's size, origin and mirror modes, the print area, the overrides,
// and the items no reader takes, kept in their place.
#include <gtest/gtest.h>

#include <string>

#include "printstyles/DgPrintStyleTableRecordImpl.h"
#include "printstyles/DgPrintStyleXml.h"

namespace
{
typedef OdDgPrintStyleTableRecord R;
typedef OdDgPrintStyleTableRecordImpl Impl;

OdDgProcessedXmlItemList parsed(const std::string& xml)
{
  OdDgProcessedXmlItemList list;
  parseXmlToItemList(OdString(xml.c_str()), list, true);
  return list;
}

std::string printed(const OdDgProcessedXmlItemList& list)
{
  OdString xml;
  writeItemListToXml(xml, list);
  return xml.toUtf8();
}

// The document without its line breaks and indents.
std::string compact(const OdDgProcessedXmlItemList& list)
{
  std::string out;
  bool lineStart = false;
  for (char c : printed(list))
  {
    if (c == '\r' || c == '\n')
    {
      lineStart = true;
      continue;
    }
    if (lineStart && c == ' ')
      continue;
    lineStart = false;
    out += c;
  }
  return out;
}

std::string doc(const std::string& sections)
{
  return "<PrintStyle Name=\"A4\" DefaultStyle=\"0\">" + sections + "</PrintStyle>";
}

std::string cad(const std::string& items)
{
  return doc("<Section Name=\"Cad\">" + items + "</Section>");
}

Impl read(const std::string& xml)
{
  Impl r;
  r.readDocument(parsed(xml));
  return r;
}

// A section as written, without its "Name" and the element around it.
std::string inner(const OdDgProcessedXmlItemList& section)
{
  std::string s = compact(section);
  const std::size_t open = s.find('>');
  if (open == std::string::npos || s[open - 1] == '/')
    return std::string();
  return s.substr(open + 1, s.size() - open - 1 - std::string("</Section>").size());
}

std::string cadItems(const Impl& r)
{
  return inner(r.writeCadSection());
}
} // namespace

TEST(DgPrintStyleDocument, AFreshRecordWritesTheRootOnly)
{
  Impl r;
  EXPECT_EQ("<PrintStyle Name=\"\" DefaultStyle=\"0\"/>", compact(r.writeDocument()));
  EXPECT_EQ(1u, r.writeGlobalSection().size());
  EXPECT_EQ(1u, r.writeCadSection().size());
  EXPECT_EQ(1u, r.writePdfSection().size());
  EXPECT_EQ(1u, r.writeRasterSection().size());
  EXPECT_EQ(0u, r.writeAreaSettings().size());
  EXPECT_TRUE(r.writeAreaSettings().getName().isEmpty());
}

TEST(DgPrintStyleDocument, SectionsComeBackInTheirOrderWithTheUnknownItemsKept)
{
  const std::string source = "<PrintStyle DefaultStyle=\"1\"><Name>Child name</Name><Comment>first</Comment>"
                             "<Section Name=\"Raster\"><Rotation>Rot90</Rotation><Extra>r</Extra></Section>"
                             "<Section Name=\"Pdf\"><PrintComments>1</PrintComments><Extra a=\"1\">p</Extra></Section>"
                             "<Section Name=\"Plot\"><X>1</X></Section><Section><Y>2</Y></Section>"
                             "<Section Name=\"Cad\"><PenTable>pen.tbl</PenTable></Section>"
                             "<Section Name=\"Global\"><PrinterName>P1</PrinterName><PrinterName>P2</PrinterName>"
                             "</Section></PrintStyle>";
  Impl r = read(source);
  EXPECT_FALSE(r.modified);
  EXPECT_EQ(OdString(L"Child name"), r.name);
  EXPECT_TRUE(r.defaultStyle);
  EXPECT_EQ(OdString(L"P1"), r.printerName);
  EXPECT_EQ(R::kRot90, r.rasterRotation);
  EXPECT_EQ(1, r.printComments);
  EXPECT_EQ(OdString(L"pen.tbl"), r.penTable);
  EXPECT_EQ("<PrintStyle Name=\"Child name\" DefaultStyle=\"1\">"
            "<Section Name=\"Global\"><PrinterName>P1</PrinterName><PrinterName>P2</PrinterName></Section>"
            "<Section Name=\"Cad\"><PenTable>pen.tbl</PenTable></Section>"
            "<Section Name=\"Pdf\"><PrintComments>1</PrintComments><Extra a=\"1\">p</Extra></Section>"
            "<Section Name=\"Raster\"><Rotation>Rot90</Rotation><Extra>r</Extra></Section>"
            "<Section Name=\"Plot\"><X>1</X></Section><Section><Y>2</Y></Section>"
            "<Comment>first</Comment></PrintStyle>",
            compact(r.writeDocument()));
  // Read again, the kept items are not doubled.
  Impl again = read(printed(r.writeDocument()));
  EXPECT_EQ(compact(r.writeDocument()), compact(again.writeDocument()));
  r.readDocument(parsed(printed(r.writeDocument())));
  EXPECT_EQ(compact(again.writeDocument()), compact(r.writeDocument()));
  // A section holding only kept items is written; an empty one is not.
  Impl onlyExtra = read(doc("<Section Name=\"Pdf\"><Extra>x</Extra></Section><Section Name=\"Global\"/>"));
  EXPECT_EQ("<PrintStyle Name=\"A4\" DefaultStyle=\"0\"><Section Name=\"Pdf\"><Extra>x</Extra></Section>"
            "</PrintStyle>",
            compact(onlyExtra.writeDocument()));
  // Text that does not parse reads as an empty document.
  Impl broken;
  broken.printerName = OdString(L"kept");
  broken.name = OdString(L"old");
  broken.readDocument(parsed("<PrintStyle><Section"));
  EXPECT_TRUE(broken.name.isEmpty());
  EXPECT_EQ(OdString(L"kept"), broken.printerName);
  EXPECT_FALSE(broken.modified);
}

TEST(DgPrintStyleDocument, PdfSection)
{
  const struct
  {
    const char* items;
    R::PaperSizeMode mode;
    const char* written;
  } cases[] = {
    {"<AutoPaperSize>1</AutoPaperSize><PrinterForm>A4</PrinterForm>", R::kAutoPaperSize,
     "<AutoPaperSize>1</AutoPaperSize>"},
    {"<AutoPaperSize>true</AutoPaperSize><PrinterForm>A4</PrinterForm>", R::kPrinterForm,
     "<PrinterForm>A4</PrinterForm>"},
    {"<FullSheet>yes</FullSheet><PaperSource>Tray</PaperSource>", R::kPaperSizeNotSet,
     "<PaperSource>Tray</PaperSource><FullSheet>0</FullSheet>"},
    {"<PrintComments>1</PrintComments><AutoCenter>0</AutoCenter><ReduceToPaperSize>1</ReduceToPaperSize>",
     R::kPaperSizeNotSet, "<ReduceToPaperSize>1</ReduceToPaperSize><AutoCenter>0</AutoCenter>"
                          "<PrintComments>1</PrintComments>"},
  };
  for (const auto& c : cases)
  {
    Impl r = read(doc(std::string("<Section Name=\"Pdf\">") + c.items + "</Section>"));
    EXPECT_EQ(c.mode, r.pdfPaperSizeMode) << c.items;
    EXPECT_EQ(c.written, inner(r.writePdfSection())) << c.items;
  }
  Impl r = read(doc("<Section Name=\"Pdf\"><AutoPaperSize>1</AutoPaperSize><PrinterForm>A4</PrinterForm></Section>"));
  EXPECT_EQ(OdString(L"A4"), r.pdfPrinterForm);
  EXPECT_EQ(2, r.pdfFullSheet);
}

TEST(DgPrintStyleDocument, RasterSection)
{
  const struct
  {
    const char* items;
    R::SizeMode size;
    R::OriginMode origin;
    R::MirrorMode mirror;
    const char* written;
  } cases[] = {
    {"", R::kSizeNotSet, R::kOriginNotSet, R::kMirrorNotSet, ""},
    {"<SizeX>-3.35</SizeX>", R::kSizeNotSet, R::kOriginNotSet, R::kMirrorNotSet, ""},
    {"<Maximize>1</Maximize><SizeX>10</SizeX>", R::kMaximize, R::kOriginNotSet, R::kMirrorNotSet,
     "<Maximize>1</Maximize>"},
    {"<SizeY>0</SizeY>", R::kSizeY, R::kOriginNotSet, R::kMirrorNotSet, ""},
    {"<Scale>2.5</Scale>", R::kScale, R::kOriginNotSet, R::kMirrorNotSet, "<Scale>2.500000</Scale>"},
    {"<OriginY>5</OriginY>", R::kSizeNotSet, R::kOrigin, R::kMirrorNotSet,
     "<OriginX>0.000000</OriginX><OriginY>5.000000</OriginY>"},
    {"<AutoCenter>1</AutoCenter><OriginX>3</OriginX>", R::kSizeNotSet, R::kAutoCenter, R::kMirrorNotSet,
     "<AutoCenter>1</AutoCenter>"},
    {"<MirrorAboutX>0</MirrorAboutX>", R::kSizeNotSet, R::kOriginNotSet, R::kNoMirror,
     "<MirrorAboutX>0</MirrorAboutX><MirrorAboutY>0</MirrorAboutY>"},
    {"<MirrorAboutY>1</MirrorAboutY><MirrorAboutX>1</MirrorAboutX>", R::kSizeNotSet, R::kOriginNotSet,
     R::kMirrorAboutBoth, "<MirrorAboutX>1</MirrorAboutX><MirrorAboutY>1</MirrorAboutY>"},
    {"<Orientation>landscape</Orientation><Units>Inch</Units><InvertBinary>1</InvertBinary>", R::kSizeNotSet,
     R::kOriginNotSet, R::kMirrorNotSet, "<InvertBinary>1</InvertBinary>"},
    {"<Units>Millimeters</Units><Rotation>Rot270</Rotation><Orientation>Portrait</Orientation>"
     "<FullSheet>1</FullSheet><PrinterForm>A3</PrinterForm>",
     R::kSizeNotSet, R::kOriginNotSet, R::kMirrorNotSet,
     "<PrinterForm>A3</PrinterForm><Orientation>Portrait</Orientation><FullSheet>1</FullSheet>"
     "<Units>Millimeters</Units><Rotation>Rot270</Rotation>"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.items);
    Impl r;
    r.rasterSizeX = 77;
    r.readDocument(parsed(doc(std::string("<Section Name=\"Raster\">") + c.items + "</Section>")));
    EXPECT_EQ(c.size, r.rasterSizeMode);
    EXPECT_EQ(c.origin, r.rasterOriginMode);
    EXPECT_EQ(c.mirror, r.rasterMirrorMode);
    if (c.size != R::kSizeX)
    {
      EXPECT_EQ(77.0, r.rasterSizeX);          // values of other modes stay
    }
    EXPECT_EQ(c.written, inner(r.writeRasterSection()));
    // Nothing of the size, origin and mirror items is kept.
    EXPECT_EQ(0u, r.sectionItems.count(OdString(L"Raster")));
  }
}

TEST(DgPrintStyleDocument, CadSizeModes)
{
  const struct
  {
    const char* items;
    R::SizeMode mode;
    const char* written;
  } cases[] = {
    {"<SizeY>12.5</SizeY>", R::kSizeY, "<SizeY>12.500000</SizeY>"},
    {"<Scale>2.500000:1</Scale>", R::kScale, "<Scale>2.500000:1</Scale>"},
    {"<Scale>3:2</Scale>", R::kScale, "<Scale>1.500000:1</Scale>"},
    {"<Scale>2.5</Scale>", R::kSizeNotSet, ""},
    {"<Scale>4:0</Scale>", R::kSizeNotSet, ""},
    {"<Scale>2.5</Scale><SizeY>3</SizeY>", R::kSizeY, "<SizeY>3.000000</SizeY>"},
    {"<SizeX></SizeX>", R::kSizeX, ""},
    {"<SizeX>inf</SizeX>", R::kSizeNotSet, ""},
    {"<Rescale>1.5</Rescale>", R::kSizeNotSet, ""},
    {"<Rescale>-1,2</Rescale>", R::kSizeNotSet, ""},
    {"<Rescale>1.5,2</Rescale>", R::kRescale, "<Rescale>1.500000,2.000000</Rescale>"},
    {"<RescaleY>2</RescaleY>", R::kRescaleXY, ""},
    {"<RescaleX>3</RescaleX><RescaleY>2</RescaleY>", R::kRescaleXY,
     "<RescaleX>3.000000</RescaleX><RescaleY>2.000000</RescaleY>"},
    {"<Maximize>1</Maximize><SizeX>4</SizeX><Scale>2:1</Scale>", R::kMaximize, "<Maximize>1</Maximize>"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.items);
    Impl r;
    r.cadSizeY = 55;
    r.readDocument(parsed(cad(c.items)));
    EXPECT_EQ(c.mode, r.cadSizeMode);
    EXPECT_EQ(c.written, cadItems(r));
    EXPECT_EQ(0u, r.sectionItems.count(OdString(L"Cad")));
  }
  Impl only = read(cad("<RescaleY>2</RescaleY>"));
  EXPECT_EQ(OdGePoint2d(0.0, 2.0), only.rescaleXY);
  Impl y = read(cad("<SizeY>12.5</SizeY>"));
  EXPECT_EQ(12.5, y.cadSizeY);
  Impl x = read(cad("<SizeX></SizeX>"));
  EXPECT_EQ(0.0, x.cadSizeX);
}

TEST(DgPrintStyleDocument, CadOriginMirrorAndPlainItems)
{
  Impl r = read(cad("<OriginY>5</OriginY><MirrorAboutY>1</MirrorAboutY><ViewNumber>abc</ViewNumber>"
                    "<DesignAreaMode>view</DesignAreaMode><ModelName>M1</ModelName><ModelName>M2</ModelName>"
                    "<Rotation>0</Rotation><RasterBrightness>0</RasterBrightness><RasterQuality>0</RasterQuality>"));
  EXPECT_EQ(R::kOrigin, r.cadOriginMode);
  EXPECT_EQ(OdGePoint2d(0.0, 5.0), r.cadOrigin);
  EXPECT_EQ(R::kMirrorAboutY, r.cadMirrorMode);
  EXPECT_EQ(0, r.viewNumber);
  EXPECT_EQ(R::kDesignAreaNotSet, r.designAreaMode);
  EXPECT_EQ(OdString(L"M1"), r.modelName);
  EXPECT_TRUE(r.cadRotationSet);
  EXPECT_EQ("<ModelName>M1</ModelName><ViewNumber>0</ViewNumber><Rotation>0.000000</Rotation>"
            "<OriginX>0.000000</OriginX><OriginY>5.000000</OriginY>"
            "<MirrorAboutX>0</MirrorAboutX><MirrorAboutY>1</MirrorAboutY>"
            "<RasterBrightness>0.000000</RasterBrightness><ModelName>M2</ModelName>",
            cadItems(r));
  Impl none = read(cad("<PenTable>p</PenTable>"));
  EXPECT_EQ(-1, none.viewNumber);
  EXPECT_FALSE(none.cadRotationSet);
  EXPECT_EQ(R::kMirrorNotSet, none.cadMirrorMode);
  EXPECT_EQ("<PenTable>p</PenTable>", cadItems(none));

  // Every plain item in its written place: switches in their document
  // order, model names only for the listed models.
  Impl all;
  all.designAreaMode = R::kSheet;
  all.viewNumber = 3;
  all.rasterized = 1;
  all.cadFullSheet = 0;
  all.cadUnits = R::kMillimeters;
  all.autoFenceAlignMode = R::kAlignXAxis;
  all.cadMirrorMode = R::kMirrorAboutX;
  all.colorMode = R::kTrueColor;
  all.rasterQuality = 0.5;
  all.printRasterAsGrayscale = 1;
  all.propertyPubMethod = R::kPropertyPubFilterFile;
  all.updateFromSource = true;
  all.printDefsCreationFromModelMode = R::kAllModels;
  all.modelNames.push_back(OdString(L"ignored unless listed"));
  all.borderComment = OdString(L"note");
  all.printFenceBoundary = 1;
  all.applyColorModeToRaster = 0;
  all.useViewBackgroundColorForRender = 1;
  all.printClipFront = 5;                   // an undefined three-state is written as "0"
  EXPECT_EQ("<DesignAreaMode>Sheet</DesignAreaMode><ViewNumber>3</ViewNumber><Rasterized>1</Rasterized>"
            "<FullSheet>0</FullSheet><Units>Millimeters</Units><AutoFenceAlignMode>XAxis</AutoFenceAlignMode>"
            "<MirrorAboutX>1</MirrorAboutX><MirrorAboutY>0</MirrorAboutY><ColorMode>TrueColor</ColorMode>"
            "<RasterQuality>0.500000</RasterQuality><PrintRasterAsGrayscale>1</PrintRasterAsGrayscale>"
            "<PropertyPubMethod>PropFilterFile</PropertyPubMethod><UpdateFromSource>1</UpdateFromSource>"
            "<PrintDefsCreationFromModelMode>AllModels</PrintDefsCreationFromModelMode>"
            "<BorderComment>note</BorderComment><ApplyColorModeToRaster>0</ApplyColorModeToRaster>"
            "<PrintClipFront>0</PrintClipFront><PrintFenceBoundary>1</PrintFenceBoundary>"
            "<UseViewBackgroundColorForRender>1</UseViewBackgroundColorForRender>",
            cadItems(all));
  all.printDefsCreationFromModelMode = R::kListedModels;
  EXPECT_NE(std::string::npos,
            cadItems(all).find("<PrintDefsCreationFromModelMode>ListedModels</PrintDefsCreationFromModelMode>"
                               "<ModelNames><ModelName>ignored unless listed</ModelName></ModelNames>"));
  Impl back = read(printed([&] {
    OdDgProcessedXmlItemList root = all.writeDocument();
    return root;
  }()));
  EXPECT_EQ(cadItems(all), cadItems(back));
  EXPECT_EQ(0, back.printClipFront);
  EXPECT_EQ(1u, back.modelNames.size());
  // Model names are read whatever the mode.
  Impl names = read(cad("<ModelNames><ModelName>A</ModelName><X>B</X><ModelName>C</ModelName></ModelNames>"));
  ASSERT_EQ(2u, names.modelNames.size());
  EXPECT_EQ(OdString(L"C"), names.modelNames[1]);
  // A setting given as an attribute of the section is read too.
  Impl attribute = read(doc("<Section Name=\"Cad\" PenTable=\"a.tbl\"/>"));
  EXPECT_EQ(OdString(L"a.tbl"), attribute.penTable);
  EXPECT_EQ("<PenTable>a.tbl</PenTable>", cadItems(attribute));
}

TEST(DgPrintStyleDocument, Overrides)
{
  Impl r;
  r.levelOverrides.push_back(OdDgPrintStyleLevelOverride{OdString(L"old"), OdString(), true});
  r.readDocument(parsed(cad("<PenTable>p</PenTable>")));
  EXPECT_TRUE(r.levelOverrides.isEmpty());   // a section without them clears them

  r.readDocument(parsed(cad("<LevelOverrides><LevelOverride/><LevelOverride><LevelNameRegex>Wall.*</LevelNameRegex>"
                            "<IsOn>true</IsOn><Junk>1</Junk></LevelOverride><ReferenceOverride/></LevelOverrides>"
                            "<ReferenceOverrides><ReferenceOverride><FileNameRegex>a</FileNameRegex><IsOn>1</IsOn>"
                            "</ReferenceOverride><ReferenceOverride><FileNameRegex>b</FileNameRegex>"
                            "</ReferenceOverride><ReferenceOverride><FileNameRegex>c</FileNameRegex><IsOn>1</IsOn>"
                            "</ReferenceOverride></ReferenceOverrides>"
                            "<LevelOverrides><LevelOverride/></LevelOverrides>")));
  ASSERT_EQ(2u, r.levelOverrides.size());
  EXPECT_TRUE(r.levelOverrides[0].levelNameRegex.isEmpty());
  EXPECT_FALSE(r.levelOverrides[0].isOn);
  EXPECT_EQ(OdString(L"Wall.*"), r.levelOverrides[1].levelNameRegex);
  EXPECT_FALSE(r.levelOverrides[1].isOn);
  ASSERT_EQ(3u, r.referenceOverrides.size());
  EXPECT_TRUE(r.referenceOverrides[0].isOn);
  EXPECT_FALSE(r.referenceOverrides[1].isOn);
  EXPECT_EQ(OdString(L"c"), r.referenceOverrides[2].fileNameRegex);
  EXPECT_EQ("<LevelOverrides><LevelOverride><LevelNameRegex/><FileNameRegex/>"
            "<IsOn>0</IsOn></LevelOverride><LevelOverride><LevelNameRegex>Wall.*</LevelNameRegex>"
            "<FileNameRegex/><IsOn>0</IsOn></LevelOverride></LevelOverrides>"
            "<ReferenceOverrides><ReferenceOverride><FileNameRegex>a</FileNameRegex><IsOn>1</IsOn>"
            "</ReferenceOverride><ReferenceOverride><FileNameRegex>b</FileNameRegex><IsOn>0</IsOn>"
            "</ReferenceOverride><ReferenceOverride><FileNameRegex>c</FileNameRegex><IsOn>1</IsOn>"
            "</ReferenceOverride></ReferenceOverrides>"
            // The second list is not read: it is kept with the section.
            "<LevelOverrides><LevelOverride/></LevelOverrides>",
            cadItems(r));
}

TEST(DgPrintStyleDocument, PrintArea)
{
  Impl shape;
  shape.areaSettings.setMode(1);
  OdArray<OdString> levels;
  levels.push_back(OdString(L"L1"));
  levels.push_back(OdString(L"L2"));
  shape.areaSettings.setLevels(levels);
  EXPECT_EQ("<AutoArea><Mode>Shape</Mode><SearchMasterModel>1</SearchMasterModel><SearchReferences>1"
            "</SearchReferences><Levels><Level>L1</Level><Level>L2</Level></Levels><Colors/><Styles/>"
            "<Weights/></AutoArea>",
            compact(shape.writeAreaSettings()));
  Impl cell;
  cell.areaSettings.setMode(3);
  cell.areaSettings.setSearchMasterModel(false);
  cell.areaSettings.setSearchReferences(false);
  EXPECT_EQ("<AutoArea><Mode>Cell</Mode><CellNames/><Colors/><Styles/><Weights/></AutoArea>",
            compact(cell.writeAreaSettings()));
  Impl fit;
  fit.areaSettings.setMode(5);
  EXPECT_EQ("<AutoArea><Mode>Fit</Mode><SearchMasterModel>1</SearchMasterModel><SearchReferences>1"
            "</SearchReferences></AutoArea>",
            compact(fit.writeAreaSettings()));
  Impl fitBack = read(printed(fit.writeDocument()));
  EXPECT_EQ(6, fitBack.areaSettings.getMode());
  Impl odd;
  odd.areaSettings.setMode(42);
  EXPECT_NE(std::string::npos, compact(odd.writeAreaSettings()).find("<Mode>Fit</Mode>"));

  const struct
  {
    const char* area;
    OdInt32 mode;
  } reads[] = {
    {"<AutoArea><Mode>Fit</Mode><Types><Type>7</Type></Types></AutoArea>", 7},
    {"<AutoArea><Mode>Fit</Mode></AutoArea>", 0},
    {"<AutoArea><Mode>Fit</Mode><SearchMasterModel>1</SearchMasterModel></AutoArea>", 5},
    {"<AutoArea><Mode>AllCells</Mode></AutoArea>", 4},
    {"<AutoArea><Mode>shape</Mode></AutoArea>", 3},     // unknown: unchanged
    {"<AutoArea/>", 3},
    {"", 0},
  };
  for (const auto& c : reads)
  {
    Impl r;
    r.areaSettings.setMode(3);
    r.readDocument(parsed(cad(c.area)));
    EXPECT_EQ(c.mode, r.areaSettings.getMode()) << c.area;
  }
  Impl types = read(cad("<AutoArea><Mode>Fit</Mode><Types><Type>7</Type></Types><Colors><Color>1</Color>"
                        "<Color>2.0</Color><Color>3</Color></Colors><Other>x</Other></AutoArea>"));
  EXPECT_NE(std::string::npos, cadItems(types).find("<Types><Type>7.0</Type></Types>"));
  EXPECT_NE(std::string::npos,
            cadItems(types).find("<Colors><Color>1.0</Color><Color>2.0</Color><Color>3.0</Color></Colors>"));
  EXPECT_EQ(std::string::npos, cadItems(types).find("Other"));

  Impl fence;
  fence.readDocument(parsed(cad("<FencePoints><FencePoint><X><MU>1.25</MU><SU>2</SU><PU>3</PU></X><Y><MU>4</MU></Y>"
                                "<Z><PU>9</PU></Z></FencePoint><FencePoint><X><MU>5</MU></X><Y/></FencePoint>"
                                "<FencePoint/><Other/></FencePoints>")));
  EXPECT_EQ(8, fence.areaSettings.getMode());
  const OdArray<OdDgPrintStyleFencePoint> points = fence.areaSettings.getFencePoints();
  ASSERT_EQ(3u, points.size());
  EXPECT_EQ(1.25, points[0].x.masterUnits);
  EXPECT_EQ(3.0, points[0].x.positionalUnits);
  EXPECT_EQ(4.0, points[0].y.masterUnits);
  EXPECT_EQ(9.0, points[0].z.positionalUnits);
  EXPECT_EQ(0.0, points[1].z.masterUnits);
  EXPECT_NE(std::string::npos, cadItems(fence).find("<FencePoint><X><MU>1.250000</MU><SU>2.000000</SU>"
                                                    "<PU>3.000000</PU></X>"));
  Impl fenceBack = read(printed(fence.writeDocument()));
  EXPECT_EQ(3u, fenceBack.areaSettings.getFencePoints().size());
  EXPECT_EQ(cadItems(fence), cadItems(fenceBack));

  // "AutoArea" beside "FencePoints" wins; the fence is dropped and the
  // points stay as they were.
  Impl both = fence;
  both.readDocument(parsed(cad("<FencePoints><FencePoint/></FencePoints><AutoArea><Mode>Shape</Mode></AutoArea>")));
  EXPECT_EQ(1, both.areaSettings.getMode());
  EXPECT_EQ(3u, both.areaSettings.getFencePoints().size());
  // A fence without points writes nothing and reads back as no area.
  Impl empty;
  empty.areaSettings.setMode(8);
  EXPECT_EQ("", cadItems(empty));
  EXPECT_EQ(0, read(printed(empty.writeDocument())).areaSettings.getMode());
}

// A "Fit" area reads by what the document holds, not by the switches the
// record had before: the same document gives the same mode on a fresh
// record and on one whose switches were off.
TEST(DgPrintStyleDocument, AFitAreaReadsTheSameWhateverTheSwitchesWere)
{
  const struct
  {
    const char* switches;
    OdInt32 mode;
  } cases[] = {
    {"<SearchReferences>1</SearchReferences>", 6},
    {"<SearchMasterModel>1</SearchMasterModel>", 5},
    {"<SearchMasterModel>1</SearchMasterModel><SearchReferences>1</SearchReferences>", 6},
    {"", 0},
  };
  for (const auto& c : cases)
  {
    const std::string xml = cad(std::string("<AutoArea><Mode>Fit</Mode>") + c.switches + "</AutoArea>");
    for (int before = 0; before < 4; ++before)
    {
      Impl r;
      r.areaSettings.setMode(before % 2 ? 5 : 1);
      r.areaSettings.setSearchMasterModel(before < 2);
      r.areaSettings.setSearchReferences(false);
      r.readDocument(parsed(xml));
      EXPECT_EQ(c.mode, r.areaSettings.getMode()) << c.switches << " before " << before;
      // Read twice, the document gives the same again.
      r.readDocument(parsed(xml));
      EXPECT_EQ(c.mode, r.areaSettings.getMode()) << c.switches << " again, before " << before;
    }
  }
}
