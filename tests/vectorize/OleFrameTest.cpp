// OLE frames: the bitmap inside the compound document is found, checked
// against the data, written as a PNG and placed on the frame.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "DbEntityFacts.h"
#include "DbSceneKit.h"
#include "OdCompoundFile.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "TextConversion.h"
#include "VectorizeRig.h"

using namespace vtest;

namespace
{
// Document() puts these bytes at a chosen offset, so each test decides whether the search meets
// them where it looks for them.
const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

void Put32(std::vector<unsigned char>& d, uint32_t v)
{
  // Low byte first, the order a bitmap file uses: 70 becomes 46 00 00 00 in hex.
  for (int i = 0; i < 4; ++i)
    d.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A 2 x 2 pixel, 24-bit Windows bitmap file.
std::vector<unsigned char> Bitmap()
{
  // The result is 70 bytes long: a 14-byte file header, a 40-byte info header and 16 bytes of
  // pixels. The order of the pushes is the file layout, so no field can move without breaking the
  // ones after it.
  std::vector<unsigned char> b = {'B', 'M'};
  // The total size sits in bytes 2 to 5. The tests below spoil or truncate exactly this field.
  Put32(b, 14 + 40 + 16);
  Put32(b, 0);
  // The offset of the pixels from the start of the file, 54.
  Put32(b, 14 + 40);
  Put32(b, 40);
  Put32(b, 2);
  Put32(b, 2);
  // Two 16-bit fields, low byte first: one plane, then 24 bits per pixel.
  b.push_back(1), b.push_back(0), b.push_back(24), b.push_back(0);
  Put32(b, 0);
  Put32(b, 16);
  Put32(b, 2835), Put32(b, 2835), Put32(b, 0), Put32(b, 0);
  for (int row = 0; row < 2; ++row)
  {
    // Pixels are stored as blue, green, red, so 0, 0, 255 is red. Two pixels take 6 bytes and a
    // row must fill a multiple of 4, hence the two padding bytes and the 16 pixel bytes declared
    // above.
    const unsigned char px[8] = {0, 0, 255, 255, 0, 0, 0, 0}; // red, blue, padding
    b.insert(b.end(), px, px + 8);
  }
  return b;
}

std::vector<unsigned char> Document(size_t signatureAt, const std::vector<unsigned char>& bitmap)
{
  std::vector<unsigned char> d(signatureAt, 0);
  d.insert(d.end(), kSignature, kSignature + 8);
  // The filler value is neither 'B' nor 'M', so the first "BM" in the data is the bitmap's own.
  d.insert(d.end(), 40, 0x11);
  d.insert(d.end(), bitmap.begin(), bitmap.end());
  return d;
}
} // namespace

TEST(OleFrames, BitmapSearchIsCheckedAgainstTheData)
{
  // Both are filled in by the search; they are checked after the first call, where the right
  // values are known.
  size_t offset = 0, size = 0;
  const auto bitmap = Bitmap();
  ASSERT_TRUE(findOleBitmap(Document(0, bitmap), offset, size));
  // 0 leading bytes + 8 of signature + 40 of filler.
  EXPECT_EQ(48u, offset);
  EXPECT_EQ(bitmap.size(), size);
  // The signature may also follow a 22-byte header. At offset 5 the same intact bitmap is refused,
  // so the signature's place decides and not the bitmap.
  EXPECT_TRUE(findOleBitmap(Document(22, bitmap), offset, size));
  EXPECT_FALSE(findOleBitmap(Document(5, bitmap), offset, size)) << "no signature where it belongs";
  auto oversized = bitmap;
  // Bytes 2 to 5 read low byte first give 0x7FFFFFFF, far more than the 70 bytes present, while
  // still positive as a signed 32-bit number.
  oversized[2] = 0xFF, oversized[3] = 0xFF, oversized[4] = 0xFF, oversized[5] = 0x7F;
  EXPECT_FALSE(findOleBitmap(Document(0, oversized), offset, size)) << "a size beyond the data";
  std::vector<unsigned char> cut = Document(0, bitmap);
  // 52 bytes keep "BM" and two of the four size bytes, so the data ends in the middle of the size
  // field.
  cut.resize(8 + 40 + 4);
  EXPECT_FALSE(findOleBitmap(cut, offset, size));
  EXPECT_FALSE(findOleBitmap({}, offset, size));
  // A frame's data that is the bitmap itself.
  EXPECT_TRUE(heldBitmap(bitmap, size));
  // Here the data has to begin with "BM" itself; the size comes from the header and must fit the
  // data.
  EXPECT_EQ(bitmap.size(), size);
  EXPECT_FALSE(heldBitmap(oversized, size)) << "a size beyond the data";
  // The same bitmap behind a signature does not count as held directly; that form belongs to
  // findOleBitmap.
  EXPECT_FALSE(heldBitmap(Document(0, bitmap), size));
  // Three bytes are too few to hold the size field at all.
  EXPECT_FALSE(heldBitmap({'B', 'M', 1}, size));
}

TEST(OleFrames, FrameCarriesItsImage)
{
  const std::string folder = std::string(VT_BINARY_DIR) + "/test_vectorize_tmp/ole";
  // Emptied first, because the loop at the end looks at every file in the folder and a leftover
  // from an earlier run would disturb it.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Rig rig;
  rig.out->SetOutputFileName(utf8ToOdString(folder + "/plan.svg"));
  auto frame = Entity(EntityFacts::kOle2Frame, "OLE2FRAME");
  // The corners run upper left, upper right, lower left, lower right: a frame 40 wide and 20 high.
  frame->oleCorners = {OdGePoint3d(10, 40, 0), OdGePoint3d(50, 40, 0), OdGePoint3d(10, 20, 0),
                       OdGePoint3d(50, 20, 0)};
  frame->oleData = Document(0, Bitmap());
  auto flat = Entity(EntityFacts::kOle2Frame, "OLE2FRAME");
  // The lower corners repeat the upper ones, so the height is 0 although the document is a good
  // one.
  flat->oleCorners = {OdGePoint3d(10, 40, 0), OdGePoint3d(50, 40, 0), OdGePoint3d(10, 40, 0),
                      OdGePoint3d(50, 40, 0)};
  flat->oleData = Document(0, Bitmap());
  rig.Draw({frame.get(), flat.get()});
  const auto images =
    Collect<DrawImage>(*rig.out, [](const DrawPath& p) -> const std::vector<DrawImage>& { return p.images; });
  // Two frames were drawn and one image results: the flat frame adds none.
  ASSERT_EQ(1u, images.size());
  EXPECT_TRUE(std::filesystem::exists(images[0].file)) << images[0].file;
  EXPECT_EQ(2u, images[0].width);
  // The smaller and larger x are compared, so the test does not depend on which corner the device
  // names first.
  EXPECT_DOUBLE_EQ(10, std::min(images[0].corner1.x, images[0].corner2.x));
  EXPECT_DOUBLE_EQ(50, std::max(images[0].corner1.x, images[0].corner2.x));
  EXPECT_TRUE(Polylines(*rig.out).empty()) << "the frame polyline carries the image, it is not drawn";
  EXPECT_EQ(0, flat->draws) << "a frame without area ends its call";
  // The conversion goes by way of a .bmp file, which must be gone once the PNG is there.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_NE(".bmp", entry.path().extension().string()) << "the bitmap is removed";
}

TEST(OleFrames, WhatCannotBeConvertedIsLeftToTheFramesOwnDrawing)
{
  const std::string folder = std::string(VT_BINARY_DIR) + "/test_vectorize_tmp/ole_tail";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // A "bitmap" of the right size that no image reader takes.
  std::vector<unsigned char> broken = {'B', 'M'};
  // The size field says 64 and the data is resized to 64, so the size check passes and the failure
  // comes later, when the picture is loaded.
  Put32(broken, 64);
  // The resize keeps the six bytes already written and fills the other 58 with 0xEE.
  broken.resize(64, 0xEE);
  struct Case
  {
    const char* name;
    std::vector<unsigned char> document;
    bool linked;
    // How often the entity's own drawing is expected to run: 1 means that the frame fell back to
    // it, 0 that the call ended without it.
    int draws;
  };
  // Empty data and data without a signature in its place end differently: the first falls back to
  // the frame's own drawing, the second draws nothing. None of the four places an image.
  const Case cases[] = {
    {"bitmap that does not load", Document(0, broken), false, 1},
    {"linked object", Document(0, Bitmap()), true, 1},
    {"empty document", {}, false, 1},
    {"no compound file signature", Document(5, Bitmap()), false, 0},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    rig.out->SetOutputFileName(utf8ToOdString(folder + "/plan.svg"));
    // A local type, because the linked answer has to vary from case to case and comes from a
    // virtual method.
    struct Frame : FakeEntity
    {
      bool link = false;
      bool oleLinked() const override { return link; }
    };
    OdSmartPtr<Frame> frame(new OdRxObjectImpl<Frame>(), kOdRxAttach);
    // The kind and the DXF name are set by hand here; the other tests pass these two values to
    // Entity().
    frame->entityKind = EntityFacts::kOle2Frame;
    frame->dxf = "OLE2FRAME";
    frame->link = c.linked;
    frame->oleCorners = {OdGePoint3d(10, 40, 0), OdGePoint3d(50, 40, 0), OdGePoint3d(10, 20, 0),
                         OdGePoint3d(50, 20, 0)};
    frame->oleData = c.document;
    rig.Draw({frame.get()});
    EXPECT_EQ(c.draws, frame->draws) << c.name;
    const auto images =
      Collect<DrawImage>(*rig.out, [](const DrawPath& p) -> const std::vector<DrawImage>& { return p.images; });
    EXPECT_TRUE(images.empty()) << c.name;
  }
}

namespace
{
// A drawing of our own with two frames holding the same document, one
// embedded (kind 2) and one linked (kind 1).
std::string HexChunks(const std::vector<unsigned char>& bytes)
{
  // Each 310 group takes at most 127 bytes, which is 254 hex digits. The 118-byte test document
  // fits into one group; 200 bytes would give groups of 127 and 73. Empty input gives no group at
  // all.
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (size_t at = 0; at < bytes.size(); at += 127)
  {
    out += "310\n";
    for (size_t i = at; i < bytes.size() && i < at + 127; ++i)
    {
      // The high half of the byte comes first: 0xD0 is written as D0.
      out += digits[bytes[i] >> 4];
      out += digits[bytes[i] & 15];
    }
    out += "\n";
  }
  return out;
}

std::string FrameGroups(const char* handle, int kind, double x, const std::vector<unsigned char>& document,
                        const char* layer = "0")
{
  // Lines alternate between group code and value, so a piece added or dropped must keep the pairs
  // whole. Groups 10 to 30 hold the upper left corner (x, 40), groups 11 to 31 the lower right one
  // (x + 40, 20). Group 90 gives the byte count of the 310 data after it, and the two must agree.
  return std::string("0\nOLE2FRAME\n5\n") + handle + "\n100\nAcDbEntity\n8\n" + layer +
         "\n100\nAcDbOle2Frame\n70\n2\n3\nPicture\n" +
         "10\n" + std::to_string(x) + "\n20\n40.0\n30\n0.0\n11\n" + std::to_string(x + 40) + "\n21\n20.0\n31\n0.0\n" +
         "71\n" + std::to_string(kind) + "\n72\n0\n90\n" + std::to_string(document.size()) + "\n" +
         HexChunks(document) + "1\nOLE\n";
}
} // namespace

// The frame's kind comes from the drawing: a linked object is left to the
// frame's own drawing (its outline), an embedded one shows the bitmap in its
// compound document, a static picture held as the bitmap itself (as the
// DGN import makes them) shows that bitmap.
TEST(OleFrames, EachKindOfFrameOfADrawingShowsWhatItHolds)
{
  const std::string folder = std::string(VT_BINARY_DIR) + "/test_vectorize_tmp/ole_kinds";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string dxf = folder + "/frames.dxf";
  const std::vector<unsigned char> document = Document(0, Bitmap());
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before DbScene reads it. The three frames start at x 10, 100 and 200, so a picture's left
  // edge tells which frame it came from.
  std::ofstream(dxf) << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
                        "0\nSECTION\n2\nENTITIES\n"
                     << FrameGroups("2A", 2, 10, document) << FrameGroups("2B", 1, 100, document)
                     << FrameGroups("2C", 3, 200, Bitmap()) << "0\nENDSEC\n0\nEOF\n";
  DbScene scene(dxf);
  ASSERT_FALSE(scene.db.isNull());
  {
    OdDbObjectPtr linked = scene.db->getOdDbObjectId(OdDbHandle(0x2B)).openObject();
    ASSERT_FALSE(linked.isNull());
    // Makes sure the reader kept kind 1; otherwise the absent picture below would prove nothing
    // about linked objects.
    EXPECT_EQ(1, OdDbOle2Frame::cast(linked)->oleType());
  }
  Rig rig;
  rig.out->SetOutputFileName(utf8ToOdString(folder + "/plan.svg"));
  scene.draw(rig);
  auto images =
    Collect<DrawImage>(*rig.out, [](const DrawPath& p) -> const std::vector<DrawImage>& { return p.images; });
  ASSERT_EQ(2u, images.size()) << "the embedded bitmap and the static picture are placed, the linked object not";
  std::vector<double> left;
  for (const DrawImage& image : images)
  {
    left.push_back(std::min(image.corner1.x, image.corner2.x));
    EXPECT_EQ(2u, image.width);
  }
  // Sorted, so that the order in which the pictures were written does not matter.
  std::sort(left.begin(), left.end());
  EXPECT_DOUBLE_EQ(10, left[0]);
  EXPECT_DOUBLE_EQ(200, left[1]);
  // Every frame then draws its own outline; the linked one nothing else.
  EXPECT_EQ(3u, Polylines(*rig.out).size());
}

// The frame's outline is drawn on the frame's layer, found by its name; a
// dashed layer does not cut the outline that places the picture.
TEST(OleFrames, TheOutlineIsDrawnOnTheFramesLayer)
{
  const std::string folder = std::string(VT_BINARY_DIR) + "/test_vectorize_tmp/ole_layer";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string dxf = folder + "/frames.dxf";
  // Layer PICS has a pattern 2 units long, a dash of 1 and a gap of 1. The frame's 40 by 20
  // outline would fall into dozens of pieces if that pattern were applied.
  std::ofstream(dxf)
    << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
       "0\nSECTION\n2\nTABLES\n"
       "0\nTABLE\n2\nLTYPE\n5\n5\n100\nAcDbSymbolTable\n70\n2\n"
       "0\nLTYPE\n5\n14\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n2\nCONTINUOUS\n70\n0\n3\nSolid\n"
       "72\n65\n73\n0\n40\n0.0\n"
       "0\nLTYPE\n5\n15\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n2\nDASHED\n70\n0\n3\n__ __\n"
       "72\n65\n73\n2\n40\n2.0\n49\n1.0\n74\n0\n49\n-1.0\n74\n0\n"
       "0\nENDTAB\n"
       "0\nTABLE\n2\nLAYER\n5\n2\n100\nAcDbSymbolTable\n70\n2\n"
       "0\nLAYER\n5\n10\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
       "0\nLAYER\n5\n11\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\nPICS\n70\n0\n62\n3\n6\nDASHED\n"
       "0\nENDTAB\n0\nENDSEC\n"
       "0\nSECTION\n2\nENTITIES\n"
    << FrameGroups("2A", 2, 10, Document(0, Bitmap()), "PICS") << "0\nENDSEC\n0\nEOF\n";
  DbScene scene(dxf);
  ASSERT_FALSE(scene.db.isNull());
  OdDbObjectPtr frame = scene.db->getOdDbObjectId(OdDbHandle(0x2A)).openObject();
  ASSERT_FALSE(frame.isNull());
  OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(scene.db->getLayerTableId().openObject().get());
  ASSERT_FALSE(layers.isNull());
  const OdDbObjectId pics = layers->getAt(OdString(L"PICS"));
  ASSERT_FALSE(pics.isNull());
  const std::unique_ptr<EntityFacts> facts = dbEntityFacts(OdDbEntity::cast(frame).get());
  ASSERT_TRUE(facts);
  // Both sides are the database's identity for the layer record, so this compares the record
  // itself and not just its name.
  EXPECT_EQ(pics.stub(), facts->layerIdByName());

  Rig rig;
  rig.out->SetOutputFileName(utf8ToOdString(folder + "/plan.svg"));
  scene.draw(rig);
  const auto images =
    Collect<DrawImage>(*rig.out, [](const DrawPath& p) -> const std::vector<DrawImage>& { return p.images; });
  ASSERT_EQ(1u, images.size()) << "the outline reached the output in one piece";
  EXPECT_DOUBLE_EQ(10, std::min(images[0].corner1.x, images[0].corner2.x));
  EXPECT_DOUBLE_EQ(50, std::max(images[0].corner1.x, images[0].corner2.x));
  // The picture is written where the outline went: on the frame's layer.
  std::vector<std::string> imageLayers;
  // One entry for each path that carries images, so the comparison below checks the layer and also
  // that a single path has pictures.
  for (const DrawPath* path : Paths(*rig.out))
    if (!path->images.empty())
      imageLayers.push_back(odStringToUtf8(path->layer));
  EXPECT_EQ(std::vector<std::string>{"PICS"}, imageLayers);
}

namespace
{
// A compound document whose root holds the object's description stream,
// with the user type given (the stream is left out for a null one).
std::vector<unsigned char> DescribedDocument(const char* userType)
{
  // The document is built as a real file with the compound file functions and then read back into
  // memory. Every call uses the same path.
  const std::string path = std::string(VT_BINARY_DIR) + "/test_vectorize_tmp/described.ole";
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // An earlier call or run may have left its file here; removing it makes each document start from
  // nothing.
  std::filesystem::remove(path);
  CfbFile* file = nullptr;
  // Widened byte by byte, so the path of the build folder has to be plain ASCII.
  const std::wstring wide(path.begin(), path.end());
  EXPECT_EQ(kCfbOk, createStructuredStorage(wide.c_str(), kCfbReadWrite, &file, 512));
  CfbStorage* root = nullptr;
  EXPECT_EQ(kCfbOk, getRootStorage(file, &root));
  if (userType)
  {
    // The stream is 28 zero bytes, a length, the text with its closing zero, and a zero length.
    // For "Bitmap Image" the length is 12 + 1 = 13 and the stream has 28 + 4 + 13 + 4 = 49 bytes.
    std::vector<unsigned char> bytes(28, 0);
    Put32(bytes, uint32_t(std::strlen(userType) + 1));
    bytes.insert(bytes.end(), userType, userType + std::strlen(userType) + 1);
    Put32(bytes, 0);
    CfbStream* stream = nullptr;
    // The name is split in two because C is a hex digit: written in one piece, the escape would
    // swallow it and give another character.
    EXPECT_EQ(kCfbOk, createStreamEntry(root, L"\x01" L"CompObj", &stream));
    OdUInt32 count = OdUInt32(bytes.size());
    EXPECT_EQ(kCfbOk, writeStreamBytes(stream, bytes.data(), &count));
    closeStreamEntry(&stream);
  }
  // The storage has to be closed before the file is read back, so that everything written is on
  // disk.
  closeStructuredStorage(&file);
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(OleFrames, TheObjectsUserTypeIsLogged)
{
  const std::vector<unsigned char> described = DescribedDocument("Bitmap Image");
  // The same 22-byte offset at which findOleBitmap accepts a signature.
  std::vector<unsigned char> framed(22, 0);
  framed.insert(framed.end(), described.begin(), described.end());
  std::vector<unsigned char> cut = described;
  // Half the file keeps its signature but loses what lies further on; the reader must answer with
  // an empty text.
  cut.resize(cut.size() / 2);
  struct Case
  {
    const char* name;
    std::vector<unsigned char> data;
    std::string userType;
  };
  // A document that cannot be read and one without a description give the same empty text. The "no
  // compound file" entry does carry a signature, but only filler and a bitmap follow it.
  const Case cases[] = {
    {"document", described, "Bitmap Image"},
    {"document after the frame's header", framed, "Bitmap Image"},
    {"no description", DescribedDocument(nullptr), ""},
    {"cut document", cut, ""},
    {"no compound file", Document(0, Bitmap()), ""},
    {"nothing", {}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.userType, odStringToUtf8(oleUserType(c.data))) << c.name;

  // Always logged, not only when debugging.
  Rig rig;
  auto frame = Entity(EntityFacts::kOle2Frame, "OLE2FRAME");
  frame->oleCorners = {OdGePoint3d(10, 40, 0), OdGePoint3d(50, 40, 0), OdGePoint3d(10, 20, 0),
                       OdGePoint3d(50, 20, 0)};
  frame->oleData = described;
  // The capture has to start before the drawing and end before the checks, as the text is looked
  // for in what was printed between the two.
  testing::internal::CaptureStdout();
  // No bitmap was put into this document, so the log entry must not depend on a picture being
  // placed.
  rig.Draw({frame.get()});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("OLE Type"), std::string::npos) << out;
  EXPECT_NE(out.find("Bitmap Image"), std::string::npos) << out;
}
