// Raster headers in the other dimension: the new header keeps the source's
// fields, vertices and a copy of each component, held until it joins a
// model.
#include <gtest/gtest.h>

#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdGiRasterImagePixels.h"
#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "references/DgRasterHeaderElements.h"
#include "references/DgRasterHeaderImage.h"

namespace
{
class RasterHeaderConversion : public dbtest::FreshModel
{
protected:
  // A header of the dimension asked, in the model, holding a 4 x 2 bitonal
  // image in two components.
  template <class Header> OdSmartPtr<Header> addHeader()
  {
    OdSmartPtr<Header> header = Header::createObject();
    model->addElement(header.get());
    std::shared_ptr<OdGiRasterImagePixels> image = OdGiRasterImagePixels::create(4, 2, 1, {0x000000, 0xFFFFFF});
    image->scanLine(0)[0] = 0xA0;
    image->scanLine(1)[0] = 0x50;
    EXPECT_TRUE(odDgSetRasterHeaderImage(*header, image.get()));
    header->setOrigin(OdGePoint3d(100, 200, 30));
    header->setScale(2.5);
    header->setColorIndex(5);
    header->setVertices({OdGePoint2d(1, 2), OdGePoint2d(3, 4), OdGePoint2d(5, 6)});
    return header;
  }
  static std::vector<OdUInt8> dataOf(const OdDgRasterHeader& header)
  {
    OdUInt32 size = header.getRasterDataSize(1);
    std::vector<OdUInt8> data(size);
    EXPECT_EQ(header.getRasterData(data.data(), size, &size, 1), eOk);
    return data;
  }
  static std::vector<OdUInt32> pixelsOf(const OdDgRasterHeader& header)
  {
    std::vector<OdUInt32> out;
    std::shared_ptr<OdGiRasterImage> image = odDgRasterHeaderImage(header, false);
    if (!image)
      return out;
    for (OdUInt32 y = 0; y < image->pixelHeight(); ++y)
      for (OdUInt32 x = 0; x < image->pixelWidth(); ++x)
        out.push_back(image->pixelAt(x, y));
    return out;
  }
  static void expectSameRaster(const OdDgRasterHeader& a, const OdDgRasterHeader& b)
  {
    EXPECT_EQ(a.getXExtent(), b.getXExtent());
    EXPECT_EQ(a.getYExtent(), b.getYExtent());
    EXPECT_EQ(a.getFormat(), b.getFormat());
    EXPECT_EQ(a.getForegroundColor(), b.getForegroundColor());
    EXPECT_EQ(a.getBackgroundColor(), b.getBackgroundColor());
    EXPECT_EQ(a.getScale(), b.getScale());
    EXPECT_EQ(a.getColorIndex(), b.getColorIndex());
    EXPECT_EQ(a.getVertices(), b.getVertices());
    EXPECT_EQ(dataOf(a), dataOf(b));
    const std::vector<OdUInt32> pixels = pixelsOf(a);
    EXPECT_EQ(pixels.size(), 8u);
    EXPECT_EQ(pixels, pixelsOf(b));
  }
};

TEST_F(RasterHeaderConversion, A3dHeaderBecomes2dWithItsFieldsAndCopiesOfItsComponents)
{
  OdSmartPtr<OdDgRasterHeader3d> source = addHeader<OdDgRasterHeader3d>();
  const std::vector<OdDgElementId> components = source->childIds();
  ASSERT_EQ(components.size(), 2u);
  const OdDgByteArray before = source->recordBytes();
  OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(source.get());
  ASSERT_FALSE(pe.isNull());
  OdDgElementPtr made = pe->convertTo2d(source.get());
  OdSmartPtr<OdDgRasterHeader2d> flat = OdDgRasterHeader2d::cast(made.get());
  ASSERT_FALSE(flat.isNull());
  EXPECT_TRUE(flat->elementId().isNull());
  EXPECT_EQ(flat->database(), db.get());
  EXPECT_FALSE(flat->getPropertyBit11());
  EXPECT_EQ(flat->getElementSubType(), 0);
  // Outside the database the components wait with the header; it reads
  // them all the same.
  EXPECT_TRUE(flat->childIds().empty());
  ASSERT_EQ(flat->heldComponents().size(), 2u);
  expectSameRaster(*flat, *source);
  EXPECT_EQ(flat->getOrigin(), OdGePoint3d(100, 200, 0));
  // The source keeps its record and its own components.
  EXPECT_EQ(source->recordBytes(), before);
  EXPECT_EQ(source->childIds(), components);

  // Joining a model, the header takes the components as its own.
  model->addElement(flat.get());
  EXPECT_TRUE(flat->heldComponents().empty());
  ASSERT_EQ(flat->childIds().size(), 2u);
  for (const OdDgElementId& id : flat->childIds())
  {
    EXPECT_EQ(std::count(components.begin(), components.end(), id), 0);
    EXPECT_EQ(id.openObject()->ownerId(), flat->elementId());
  }
  expectSameRaster(*flat, *source);
}

TEST_F(RasterHeaderConversion, A2dHeaderBecomes3dAndBack)
{
  OdSmartPtr<OdDgRasterHeader2d> source = addHeader<OdDgRasterHeader2d>();
  OdSmartPtr<OdDgRasterHeader3d> solid = OdDgRasterHeader3d::cast(source->convertTo3d().get());
  ASSERT_FALSE(solid.isNull());
  EXPECT_TRUE(solid->getPropertyBit11());
  EXPECT_EQ(solid->getElementSubType(), 1);
  expectSameRaster(*solid, *source);
  // A header of the dimension asked is its own form.
  EXPECT_EQ(source->convertTo2d().get(), source.get());
  EXPECT_EQ(solid->convertTo3d().get(), solid.get());
  // Back to 2D from outside the database: copies of the held components.
  OdSmartPtr<OdDgRasterHeader2d> back = OdDgRasterHeader2d::cast(solid->convertTo2d().get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->heldComponents().size(), 2u);
  expectSameRaster(*back, *source);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_NE(back->heldComponents()[i].get(), solid->heldComponents()[i].get());
}
} // namespace
