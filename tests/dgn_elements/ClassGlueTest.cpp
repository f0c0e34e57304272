#include <gtest/gtest.h>

#include "DgElement.h"
#include "DgElementTypeTable.h"
#include "DgModule.h"
#include "OdAnsiString.h"

namespace
{
class DgClassGlue : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

std::string nameOf(OdRxClass* cls)
{
  return cls ? std::string(OdAnsiString(cls->name()).c_str()) : std::string();
}
} // namespace

TEST_F(DgClassGlue, EveryConcreteClassIsFoundUnderItsPairAndMakesElementsOfItsType)
{
  int classes = 0;
#define DG_ELEMENT_CLASS(Name, Parent, Type, Column)                                                \
  {                                                                                                 \
    SCOPED_TRACE(#Name);                                                                            \
    ++classes;                                                                                      \
    ASSERT_NE(Name::desc(), nullptr);                                                               \
    EXPECT_EQ(nameOf(Name::desc()), #Name);                                                         \
    EXPECT_TRUE(Name::desc()->isDerivedFrom(Parent::desc()));                                       \
    EXPECT_EQ(OdDgElementTypeTable::getInstance()->lookup(Type, Column), Name::desc());             \
    OdRxObjectPtr made = Name::desc()->create();                                                    \
    OdDgElementPtr e = OdDgElement::cast(made.get());                                               \
    ASSERT_TRUE(e.get());                                                                           \
    EXPECT_EQ(e->isA(), Name::desc());                                                              \
    EXPECT_EQ(e->getElementType(), Type);                                                           \
    const bool graphic = e->isKindOf(OdDgGraphicsElement::desc());                                  \
    EXPECT_EQ(e->displayHeader().hasDisplayBlock(), graphic);                                       \
    /* The head of a new element written and read back gives the same */                           \
    /* slot (types 33, 91 and 105 keep their kind in fields after the head). */                    \
    OdDgByteArray bytes;                                                                            \
    e->writeRecord(bytes);                                                                          \
    if (Type != 33 && Type != 91 && Type != 105)                                                    \
    {                                                                                               \
      OdDgRecordKey key;                                                                            \
      key.read(bytes.data(), bytes.size(), 0);                                                      \
      EXPECT_EQ(key.header.type, Type);                                                             \
      if (graphic)                                                                                  \
        EXPECT_EQ(odDgElementColumn(Type, key.subtype, key.threeD), odDgElementColumn(Type, Column, Column == 1)); \
    }                                                                                               \
  }
#include "DgElementClasses.def"
#undef DG_ELEMENT_CLASS
  EXPECT_EQ(classes, 172);
}

TEST_F(DgClassGlue, AbstractBasesMakeNothingAndAreNotInTheTypeTable)
{
#define DG_ABSTRACT_CLASS(Name, Parent)                                                             \
  {                                                                                                 \
    SCOPED_TRACE(#Name);                                                                            \
    ASSERT_NE(Name::desc(), nullptr);                                                               \
    EXPECT_TRUE(Name::desc()->isDerivedFrom(Parent::desc()));                                       \
    EXPECT_TRUE(Name::desc()->create().isNull());                                                   \
  }
#define DG_ELEMENT_CLASS(Name, Parent, Type, Column)
#include "DgElementClasses.def"
#undef DG_ELEMENT_CLASS
#undef DG_ABSTRACT_CLASS
}

TEST_F(DgClassGlue, QueriesClimbTheParentChainOnly)
{
  OdDgElementPtr shape = OdDgElement::cast(OdDgShape3d::desc()->create().get());
  EXPECT_TRUE(shape->isKindOf(OdDgMultiVertex3d::desc()));
  EXPECT_TRUE(shape->isKindOf(OdDgCurveElement3d::desc()));
  EXPECT_TRUE(shape->isKindOf(OdDgGraphicsElement::desc()));
  EXPECT_FALSE(shape->isKindOf(OdDgMultiVertex2d::desc()));
  OdRxObjectPtr asVertices(shape->queryX(OdDgMultiVertex3d::desc()), kOdRxAttach);
  EXPECT_EQ(asVertices.get(), shape.get());
  OdRxObjectPtr none(shape->queryX(nullptr), kOdRxAttach);
  EXPECT_TRUE(none.isNull());

  OdDgElementPtr dim = OdDgElement::cast(OdDgDimSizeArrow::desc()->create().get());
  EXPECT_TRUE(dim->isKindOf(OdDgDimension::desc()));
  EXPECT_TRUE(dim->isKindOf(OdDgGraphicsElement::desc()));
  EXPECT_FALSE(dim->isKindOf(OdDgText2d::desc()));
  // Components are elements but not graphic elements.
  OdDgElementPtr poles = OdDgElement::cast(OdDgBSplinePoles2d::desc()->create().get());
  EXPECT_FALSE(poles->isKindOf(OdDgGraphicsElement::desc()));
  EXPECT_FALSE(poles->displayHeader().hasDisplayBlock());
  OdDgElementPtr binary = OdDgElement::cast(OdDgRasterAttachmentComponentBinary::desc()->create().get());
  EXPECT_TRUE(binary->isKindOf(OdDgRasterAttachmentComponent::desc()));
  OdDgElementPtr path = OdDgElement::cast(OdDgElementIdPath::desc()->create().get());
  EXPECT_TRUE(path->isKindOf(OdDgApplicationData::desc()));
}

TEST_F(DgClassGlue, NewElementsCarryTheirDimension)
{
  OdDgElementPtr s2 = OdDgElement::cast(OdDgShape2d::desc()->create().get());
  OdDgElementPtr s3 = OdDgElement::cast(OdDgShape3d::desc()->create().get());
  EXPECT_EQ(s2->getElementType(), 6);
  EXPECT_EQ(s3->getElementType(), 6);
  EXPECT_FALSE(s2->displayHeader().getPropertyBit(11));
  EXPECT_TRUE(s3->displayHeader().getPropertyBit(11));
  EXPECT_EQ(s3->getElementClass(), 0u);
  EXPECT_EQ(s3->getLevelEntryId(), 64u);
  EXPECT_TRUE(s3->isNewObject());
  EXPECT_EQ(s3->openMode(), kDgForWrite);
  // A new element's range is not set yet: no extents.
  OdGeExtents3d ext;
  EXPECT_EQ(s3->getGeomExtents(ext), eInvalidExtents);
}
