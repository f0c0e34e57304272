// Texts of the sink: cleaned codes, rotation, leading blanks, markers, room
// labels, and sizes that would divide by zero.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "../resources/ShxFixtures.h"
#include "DbGiContext.h"
#include "FontLookup.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdFontTable.h"
#include "OdGiTextStyle.h"
#include "TextConversion.h"
#include "VectorizeRig.h"

using namespace vtest;

namespace
{
// The style names a typeface and leaves the font file unset, so the font is chosen by face. Tests
// that need a font file or a style name build their own style instead of calling this.
OdGiTextStyle TrueTypeStyle()
{
  OdGiTextStyle style;
  style.setFont(OdString(L"DejaVu Sans"), false, false);
  style.setTextSize(2.0);
  return style;
}

// Feeds one text straight to the sink, with no drawable and no walk, so any shared state the sink
// should see must be set by the caller beforehand. u runs along the baseline and v points up.
// Their lengths carry the size: the ratio of u to v enters the width factor, and v sets the
// height. The style is a local that lives just for the call. The default anchor (10, 10) is what
// the placement checks compare with.
void Text(Rig& rig, const std::wstring& text, const OdGeVector3d& u, const OdGeVector3d& v,
          const OdGePoint3d& at = OdGePoint3d(10, 10, 0))
{
  const OdGiTextStyle style = TrueTypeStyle();
  rig.sink().textProc(at, u, v, text.c_str(), OdInt32(text.size()), false, &style);
}
} // namespace

TEST(SinkText, CodesRotationAndPlacement)
{
  struct Case
  {
    const char* name;
    std::wstring in;
    OdGeVector3d u, v;
    std::wstring out;
    double rotation;
    double x, y;
  };
  // Both vectors have length 2, so the ratio of baseline to up vector is 1 and the rows differ in
  // content and direction alone.
  const OdGeVector3d X(2, 0, 0), Y(0, 2, 0);
  // Rotations are expected in degrees from 0 up, so a baseline along -Y gives 270 and not -90. The
  // almost flat row leans by 0.02 in 2, about 0.57 degrees, and must still come out as exactly 0.
  // In the prefix rows ",12;" and ",7;" are both stripped because digits alone stand between comma
  // and semicolon, while ",12a;" stays as part of the text.
  const Case cases[] = {
    {"parentheses survive", L"(A)", X, Y, L"(A)", 0, 10, 10},
    {"diameter code", L"%%c25", X, Y, std::wstring(1, wchar_t(216)) + L"25", 0, 10, 10},
    {"numeric degree code", L"%%176", X, Y, std::wstring(1, wchar_t(176)), 0, 10, 10},
    {"leading prefixes", L",12;,7;Room", X, Y, L"Room", 0, 10, 10},
    {"prefix that is no number stays", L",12a;Room", X, Y, L",12a;Room", 0, 10, 10},
    {"baseline along +Y", L"up", Y, OdGeVector3d(-2, 0, 0), L"up", 90, 10, 10},
    {"baseline along -Y", L"down", OdGeVector3d(0, -2, 0), OdGeVector3d(2, 0, 0), L"down", 270, 10, 10},
    {"almost +X", L"flat", OdGeVector3d(2, 0.02, 0), OdGeVector3d(-0.02, 2, 0), L"flat", 0, 10, 10},
  };
  for (const Case& c : cases)
  {
    // A rig per row gives an empty device and reset view state, so the count of one text below
    // belongs to this row alone.
    Rig rig;
    Text(rig, c.in, c.u, c.v);
    const auto texts = Texts(*rig.out);
    // An assertion rather than an expectation, because the lines after it index texts[0].
    ASSERT_EQ(1u, texts.size()) << c.name;
    EXPECT_EQ(c.out, std::wstring(texts[0].text.c_str())) << c.name;
    EXPECT_NEAR(c.rotation, texts[0].rotation, 1e-6) << c.name;
    EXPECT_NEAR(c.x, texts[0].position.x, 1e-9) << c.name;
    EXPECT_NEAR(c.y, texts[0].position.y, 1e-9) << c.name;
  }
}

TEST(SinkText, LeadingBlanksMoveTheAnchorAlongTheBaseline)
{
  Rig rig;
  // Three blanks before the letters: they must vanish from the string, yet the letters must stay
  // where they would have stood after the blanks.
  Text(rig, L"   abc", OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0));
  const auto texts = Texts(*rig.out);
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ(L"abc", std::wstring(texts[0].text.c_str()));
  // How far the anchor moves depends on the font's blank width, so just the direction is checked.
  // The baseline runs along X, which is why y has to stay at 10.
  EXPECT_GT(texts[0].position.x, 10.0);
  EXPECT_NEAR(10.0, texts[0].position.y, 1e-9);
}

TEST(SinkText, DashLetterMarkerKeepsTheRestOfTheText)
{
  Rig rig;
  Text(rig, L"-B-xyz", OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0));
  const auto texts = Texts(*rig.out);
  ASSERT_EQ(1u, texts.size());
  const std::wstring t = texts[0].text.c_str();
  // Six characters go in and seven come out: the second dash turns into a blank followed by a
  // repeat of the first character. The size is asserted first because the lines below index up to
  // t[3] and cut from position 4.
  ASSERT_EQ(7u, t.size());
  EXPECT_EQ(L'B', t[1]);
  EXPECT_EQ(L' ', t[2]);
  // The two marker characters are compared with each other, so the check holds whichever character
  // the sink puts in place of the dashes.
  EXPECT_EQ(t[0], t[3]);
  EXPECT_EQ(L"xyz", t.substr(4));
}

TEST(SinkText, NothingDrawnForEmptyBlankOrSizelessTexts)
{
  struct Case
  {
    const char* name;
    std::wstring text;
    OdGeVector3d u, v;
  };
  // Each row spoils one thing: the content, the length of the up vector or a number within it. The
  // width factor divides the baseline length by the up length, so a zero up vector would give
  // infinity, and a NaN would spread into every coordinate computed from it.
  const Case cases[] = {
    {"only blanks", L"    ", OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0)},
    {"no up vector", L"abc", OdGeVector3d(2, 0, 0), OdGeVector3d(0, 0, 0)},
    {"up vector not a number", L"abc", OdGeVector3d(2, 0, 0), OdGeVector3d(std::nan(""), 2, 0)},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    Text(rig, c.text, c.u, c.v);
    EXPECT_TRUE(Texts(*rig.out).empty()) << c.name;
    // Should a row leave strokes instead of a text, their points must at least be finite numbers.
    for (const auto& p : Polylines(*rig.out))
      for (const auto& q : p.points)
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << c.name;
  }
  Rig rig;
  const OdGiTextStyle style = TrueTypeStyle();
  // The buffer holds "abc" but the length passed is 0. The count decides and not the terminator,
  // so nothing may be drawn.
  rig.sink().textProc(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), L"abc", 0, false, &style);
  EXPECT_TRUE(Texts(*rig.out).empty());
}

TEST(SinkText, TrueTypeSizesAndRoomLabels)
{
  {
    Rig rig;
    // The baseline is 4 long and the up vector 2, so the geometric ratio is 2.0. With the two
    // factors below, the expected width factor is 2.0 * 0.9 * 0.95 = 1.71.
    Text(rig, L"size", OdGeVector3d(4, 0, 0), OdGeVector3d(0, 2, 0));
    const auto texts = Texts(*rig.out);
    ASSERT_EQ(1u, texts.size());
    // 0.9 for an unmapped TrueType style, 0.95 for TrueType sizes.
    EXPECT_NEAR(2.0 * 0.9 * 0.95, texts[0].widthFactor, 1e-9);
  }
  {
    Rig rig;
    // Set after the rig is built, because its constructor replaces the whole view state and would
    // wipe the flag.
    viewDrawState().roomLabelFlag = true;
    viewDrawState().roomLabelText = OdString(L"R101");
    Text(rig, L"label", OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0));
    EXPECT_TRUE(Texts(*rig.out).empty());
    ASSERT_EQ(1u, roomLabels.size());
    // The label recorded is the text held in the state, "R101", and not the string "label" that
    // was passed to the sink.
    EXPECT_TRUE(roomLabels.front().text == OdString(L"R101"));
  }
  {
    Rig rig;
    // The flag is up but the label text is empty after the reset. The text is still swallowed, and
    // no empty label is added to the list. The list was cleared by this block's own rig, so the
    // label of the block before cannot show up here.
    viewDrawState().roomLabelFlag = true;
    Text(rig, L"label", OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0));
    EXPECT_TRUE(Texts(*rig.out).empty());
    EXPECT_TRUE(roomLabels.empty());
  }
}

TEST(SinkText, StrokedTextsReachTheDeviceAsLines)
{
  Rig rig;
  viewDrawState().forceStroke = true;
  Text(rig, L"H", OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0));
  EXPECT_TRUE(Texts(*rig.out).empty());
  // A glyph may arrive as lines, polylines or fills depending on how the font's outlines are cut
  // up, so it is enough that one of the three is there.
  EXPECT_FALSE(Polylines(*rig.out).empty() && Lines(*rig.out).empty() && Fills(*rig.out).empty());
}

namespace
{
// Font name, second font name and height of the first text the device keeps.
bool FirstFont(const TRANS_BASE2& d, std::string& name, double& size, std::string* style = nullptr)
{
  // Walks paths and fonts in recording order and skips fonts that hold no text. When nothing is
  // found the outputs keep the values the caller gave them, so callers assert the result before
  // they read them.
  for (const DrawPath* p : Paths(d))
    for (const DrawFont& f : p->fonts)
      if (!f.texts.empty())
      {
        name = f.name;
        size = f.size;
        if (style)
          *style = f.style;
        return true;
      }
  return false;
}
} // namespace

TEST(SinkText, ShxFontsSpecialCharactersAndTheFontMap)
{
  {
    Rig rig;
    OdGiTextStyle style;
    // A style with a file name and no typeface, which the shared helper cannot give. That is why
    // the sink is called directly here.
    style.setFileName(OdString(L"font000.shx"));
    // The degree sign, character 176, has to come out as "^" for this font file, unlike the
    // TrueType case, where it stays itself.
    const std::wstring degree(1, wchar_t(176));
    rig.sink().textProc(OdGePoint3d(0, 0, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0), degree.c_str(), 1,
                        false, &style);
    const auto texts = Texts(*rig.out);
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(L"^", std::wstring(texts[0].text.c_str()));
  }
  {
    Rig rig;
    FontMapEntry entry;
    entry.target = OdString(L"Liberation Sans");
    entry.widthFactor = 0.8;
    entry.heightFactor = 1.25;
    // The map is keyed by the font file name the style uses. It belongs to the rig's device, so it
    // is filled after the rig exists and goes away with it.
    rig.out->fontMap[OdString(L"romans.shx")] = entry;
    OdGiTextStyle style;
    style.setFileName(OdString(L"romans.shx"));
    rig.sink().textProc(OdGePoint3d(0, 0, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0), L"Door", 4, false,
                        &style);
    const auto texts = Texts(*rig.out);
    ASSERT_EQ(1u, texts.size());
    // Baseline and up vector are equally long, so the ratio is 1 and the map's 0.8 is the whole
    // result. Neither 0.9 nor 0.95 from the unmapped TrueType case enters it.
    EXPECT_NEAR(0.8, texts[0].widthFactor, 1e-9) << "baseline over up vector, times the map's width factor";
    std::string name, second;
    double size = 0;
    ASSERT_TRUE(FirstFont(*rig.out, name, size, &second));
    EXPECT_EQ("Liberation Sans", name);
    EXPECT_EQ("Liberation Sans", second) << "a mapped text is named by its target alone";
    EXPECT_GT(size, 0.0);
  }
}

TEST(SinkText, TheFontMapAsksTheTypefaceBeforeTheFile)
{
  Rig rig;
  FontMapEntry byFile, byFace;
  byFile.target = OdString(L"Target Of The File");
  byFace.target = OdString(L"Target Of The Face");
  // Both entries fit the style below, one by its file and one by its typeface, with different
  // targets. The font name recorded therefore tells which key was asked first.
  rig.out->fontMap[OdString(L"plainface.ttf")] = byFile;
  rig.out->fontMap[OdString(L"Plain Face")] = byFace;
  OdGiTextStyle style;
  style.setFont(OdString(L"Plain Face"), false, false);
  style.setFileName(OdString(L"plainface.ttf"));
  rig.sink().textProc(OdGePoint3d(0, 0, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0), L"Door", 4, false,
                      &style);
  std::string name;
  double size = 0;
  ASSERT_TRUE(FirstFont(*rig.out, name, size));
  EXPECT_EQ("Target Of The Face", name);
}

// Right-to-left SHX fonts are listed by name without an extension: a text
// whose style carries such a name is drawn as strokes, whatever file the
// style names; another style with the same file stays text.
TEST(SinkText, RightToLeftStylesAreStroked)
{
  struct Case
  {
    const wchar_t* styleName;
    const wchar_t* file;
    bool stroked;
  };
  // The second and third rows share a file and differ in the style name, which shows that the name
  // decides. The listed names are in capitals, so "hebrew" also checks that the comparison ignores
  // case.
  const Case cases[] = {
    {L"SIVAN", L"sivan.shx", true},
    {L"hebrew", L"romans.shx", true},
    {L"Standard", L"romans.shx", false},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    rig.out->strokeFonts.push_back(OdString(L"SIVAN"));
    rig.out->strokeFonts.push_back(OdString(L"HEBREW"));
    OdGiTextStyle style;
    style.setStyleName(OdString(c.styleName));
    style.setFileName(OdString(c.file));
    rig.sink().textProc(OdGePoint3d(0, 0, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0), L"AB", 2, false,
                        &style);
    // Together with the next check this says that a text reaches the device in exactly one form:
    // as strokes with no text, or as a text with no strokes.
    EXPECT_EQ(c.stroked, Texts(*rig.out).empty()) << odStringToUtf8(OdString(c.styleName));
    EXPECT_EQ(c.stroked, !(Polylines(*rig.out).empty() && Lines(*rig.out).empty() && Fills(*rig.out).empty()))
      << odStringToUtf8(OdString(c.styleName));
  }
}

// Whether a text is sized as TrueType (1.4 x the up vector, width x 0.95)
// follows the file finally chosen: a system font found for the typeface
// makes an SHX style's text TrueType; a TrueType style naming a file without
// extension, whose face is not installed, is sized as an SHX text.
TEST(SinkText, TrueTypeSizeFollowsTheFileFound)
{
  std::string installed;
  // A result of 1 means the face was found. The first row below relies on it being installed, so
  // without it the whole test is skipped instead of failing.
  if (lxGetFontPath("DejaVu Sans", installed) != 1)
    GTEST_SKIP() << "no DejaVu Sans on this system";
  struct Case
  {
    const char* name;
    const wchar_t* typeface;
    const wchar_t* file;
    bool trueTypeSize;
  };
  const Case cases[] = {
    {"SHX style whose face is installed", L"DejaVu Sans", L"romans.shx", true},
    {"TrueType style, file without extension", L"No Such Face Here", L"nosuchfacehere", false},
    {"TrueType style, file with extension", L"No Such Face Here", L"nosuchfacehere.ttf", true},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    OdGiTextStyle style;
    style.setFont(OdString(c.typeface), false, false);
    style.setFileName(OdString(c.file));
    rig.sink().textProc(OdGePoint3d(0, 0, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0), L"Door", 4, false,
                        &style);
    const auto texts = Texts(*rig.out);
    ASSERT_EQ(1u, texts.size()) << c.name;
    std::string name;
    double size = 0;
    ASSERT_TRUE(FirstFont(*rig.out, name, size)) << c.name;
    // The up vector is 2 long, so a TrueType text is 1.4 * 2 = 2.8 high. Any other height counts
    // as SHX sizing.
    EXPECT_EQ(c.trueTypeSize, std::fabs(size - 2.8) < 1e-9) << c.name << ": height " << size;
    // With a vector ratio of 1, an SHX text keeps a width near 1, while the TrueType factor pulls
    // it to 0.95 or lower. The limit 0.99 lies between the two.
    EXPECT_EQ(c.trueTypeSize, texts[0].widthFactor < 0.99) << c.name << ": width " << texts[0].widthFactor;
  }
}

TEST(SinkText, AttributeTextsCarryWhetherTheirTagIsTheLabelTag)
{
  struct Case
  {
    const char* tag;
    bool marker;
  };
  const Case cases[] = {{"ROOMNO", true}, {"roomno", true}, {"OTHER", false}};
  for (const Case& c : cases)
  {
    Rig rig;
    // The tag is a global that the rig does not reset, so it is set for each row and cleared at
    // the end of it. Its mixed case against "ROOMNO" and "roomno" checks that case is ignored.
    textLayerTag = "RoomNo";
    // The sink is called without a walk, so the entity name and the attribute tag have to be put
    // in place by hand, after the rig has reset the view state.
    viewDrawState().entityDxfName = "ATTRIB";
    rig.out->SetAttributeTag(OdString(c.tag), false);
    Text(rig, L"101", OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0));
    const auto texts = Texts(*rig.out);
    ASSERT_EQ(1u, texts.size()) << c.tag;
    EXPECT_EQ(c.marker, texts[0].marker) << c.tag;
    textLayerTag.clear();
  }
}

TEST(SinkText, DebugLinesTellTheFontsOfStrokedAndWrittenTexts)
{
  Rig rig;
  const OdGeVector3d X(2, 0, 0), Y(0, 2, 0);
  // Set after the rig, whose constructor switches debug output off.
  debugMode = true;
  testing::internal::CaptureStdout();
  viewDrawState().forceStroke = true;
  Text(rig, L"AB", X, Y);
  viewDrawState().forceStroke = false;
  // The style is still a TrueType one. The forced SHX file is listed in the output, yet the text
  // is reported as using a TTF font.
  viewDrawState().forcedFontFile = "romans.shx";
  Text(rig, L"Plan", X, Y);
  viewDrawState().forcedFontFile.clear();
  // The capture ends before the checks, so their failure messages go to the real output and not
  // into the captured text.
  const std::string out = testing::internal::GetCapturedStdout();
  debugMode = false;
  // Each piece is searched for on its own, so their order is not checked. "65 66" are the
  // character codes of the stroked text "AB".
  for (const char* line : {"65 66 \n", "isShxFont?: false\n", "isTtfFont?: true\n", "isShape?: false\n",
                           "     ForceSHXFont:      romans.shx\n", "TTF Font\n",
                           "-----------------------------------------------\n     Text String:       Plan\n",
                           "     ForceBigFont:      \n-----------------------------------------------\n", "     ForceBigFont:      \n",
                           "Mapped Font   -  typeface : "})
    EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
}

namespace
{
// Host services that find a file by its name in one folder only, as the
// run's own search finds fonts in its font folders.
class FontFolderServices : public OdDbHostAppServices
{
public:
  // Left empty, it makes every lookup fail, which is how the case with an unknown font folder is
  // set up.
  std::string folder;
  // Directories in the request are dropped and just the last part is looked up, so
  // "/a/b/hebfont.shx" becomes "hebfont.shx" in the folder. No extension is added, so the caller
  // must ask with the full file name. An empty string means not found.
  OdString findFile(const OdString& fileName, OdDbDatabase*, OdDbBaseHostAppServices::FindFileHint) override
  {
    std::string name = odStringToUtf8(fileName);
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
      name = name.substr(slash + 1);
    const std::string path = folder + "/" + name;
    return !folder.empty() && std::filesystem::is_regular_file(path) ? utf8ToOdString(path) : OdString();
  }
};

// Binary mode keeps the bytes from being changed by newline translation. The stream is a
// temporary, closed at the end of the statement, so the font can be read right after the call.
void WriteBytes(const std::string& path, const shx::Bytes& bytes)
{
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
} // namespace

// A right-to-left SHX text is stroked with the SHX file the run forces on
// SHX texts. A file named without an extension may be a style's name: that
// style's font file is meant. The file is taken where the run's search
// finds it (a font folder the drawing's own folder lookup does not know).
TEST(SinkText, StrokedShxFilesComeFromTheNamedStyleAndTheRunsSearch)
{
  odgiFontTable().addLoader(odShxFontLoader); // as the program does at start
  const std::string folder = std::string(VT_BINARY_DIR) + "/test_vectorize_tmp/shx_search";
  // Fonts left by an earlier run could be found and hide a failing lookup, so the folder is built
  // anew.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/drawing");
  std::filesystem::create_directories(folder + "/fonts");
  // Beside the drawing, "LABELS.shx" draws an A as a line across; in the
  // font folder, "hebfont.shx" draws it as a line upwards.
  WriteBytes(folder + "/drawing/LABELS.shx", shx::shapeFont({shx::info("labels", 8, 2, 0), shx::Shape{65, "A", {0x80, 0}}}));
  WriteBytes(folder + "/fonts/hebfont.shx", shx::shapeFont({shx::info("heb", 8, 2, 0), shx::Shape{65, "A", {0x84, 0}}}));
  struct Case
  {
    const char* name;
    const char* forced; // the SHX file forced on SHX texts
    bool fontFolderSearched;
    bool upwards; // drawn with hebfont.shx
  };
  const Case cases[] = {
    {"a style's name, found in the font folder", "LABELS", true, true},
    {"a file, found in the font folder", "hebfont", true, true},
    {"a style's name, font folder unknown", "LABELS", false, false},
  };
  for (const Case& c : cases)
  {
    const std::string dxf = folder + "/drawing/plan.dxf";
    // The name LABELS is ambiguous on purpose: style SIVAN names it as its font file, and a second
    // style is called LABELS and names hebfont.shx. Forcing "LABELS" must lead to the second
    // style's file.
    std::ofstream(dxf) << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
                          "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n5\n3\n100\nAcDbSymbolTable\n70\n2\n"
                          "0\nSTYLE\n5\n30\n100\nAcDbSymbolTableRecord\n100\nAcDbTextStyleTableRecord\n2\nSIVAN\n70\n0\n"
                          "40\n0.0\n41\n1.0\n50\n0.0\n71\n0\n42\n2.5\n3\n"
                          "LABELS\n4\n\n"
                          "0\nSTYLE\n5\n31\n100\nAcDbSymbolTableRecord\n100\nAcDbTextStyleTableRecord\n2\nLABELS\n70\n0\n"
                          "40\n0.0\n41\n1.0\n50\n0.0\n71\n0\n42\n2.5\n3\nhebfont.shx\n4\n\n"
                          "0\nENDTAB\n0\nENDSEC\n"
                          "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    // Declared before the database, so it is destroyed after it and can serve file requests for as
    // long as the database lives.
    FontFolderServices services;
    if (c.fontFolderSearched)
      services.folder = folder + "/fonts";
    OdDbDatabasePtr db = services.readFile(utf8ToOdString(dxf));
    ASSERT_FALSE(db.isNull()) << c.name;
    OdGiContextForDbDatabasePtr context = OdGiContextForDbDatabase::createObject();
    context->setDatabase(db);
    Rig rig;
    rig.out->strokeFonts.push_back(OdString(L"SIVAN"));
    rig.gs->setUserGiContext(context.get());
    OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
    rig.Draw({model.get()}); // the view now draws with the drawing's context
    // The style as the drawing loads it: its file, found beside the drawing.
    OdGiTextStyle style;
    style.setStyleName(OdString(L"SIVAN"));
    style.setFileName(OdString(L"LABELS"));
    style.loadStyleRec(context.get());
    // Set after the drawing step and just before the text, so the sink meets the forced file
    // together with the loaded style.
    viewDrawState().forcedFontFile = c.forced;
    rig.sink().textProc(OdGePoint3d(10, 10, 0), OdGeVector3d(8, 0, 0), OdGeVector3d(0, 8, 0), L"A", 1, false, &style);
    EXPECT_TRUE(Texts(*rig.out).empty()) << c.name << ": stroked";
    // Absolute steps are summed, so strokes that go back over themselves add up instead of
    // cancelling. Fills are not measured.
    double across = 0, up = 0;
    for (const auto& line : Lines(*rig.out))
      across += std::fabs(line.end.x - line.start.x), up += std::fabs(line.end.y - line.start.y);
    for (const auto& poly : Polylines(*rig.out))
      for (size_t i = 1; i < poly.points.size(); ++i)
        across += std::fabs(poly.points[i].x - poly.points[i - 1].x),
          up += std::fabs(poly.points[i].y - poly.points[i - 1].y);
    EXPECT_FALSE(Lines(*rig.out).empty() && Polylines(*rig.out).empty() && Fills(*rig.out).empty())
      << c.name << ": something drawn";
    // With the next check, a row that is not upwards must give 0 for both sums: across has to be 0
    // in every row, and then up may not be positive. Something must still have been drawn, which
    // the check above ensures.
    EXPECT_EQ(c.upwards, up > 0 && across < 1e-9) << c.name << " across " << across << " up " << up;
    EXPECT_EQ(0.0, across) << c.name << ": the file named by the style was taken, not the style's own";
  }
}
