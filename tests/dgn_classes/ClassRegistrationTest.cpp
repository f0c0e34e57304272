// Class registration by the DGN module: every element and extension class
// by name with its parent after the start, none after the stop, and a
// start after a stop leaves the class dictionary as the first one did.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "OdGsDevice.h"
#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "terrain/DgTerrainOptions.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdGiDrawable.h"
#include "OdRxDictionary.h"
#include "module/DgElementKinds.h"
#include "extensions/DgXAttributesMaterialTable.h"
#include "module/DgExtensionKinds.h"
#include "registry/DgElementTypeTable.h"

namespace
{
struct Row
{
  const char* name;
  const char* parent;
  OdRxClass* (*desc)();
  bool creatable;
  bool element;
  void (*init)();
};

// Both tables the module expands, as rows to loop over.
const Row kRows[] = {
#define DG_ABSTRACT_CLASS(Name, Parent) {#Name, #Parent, &Name::desc, false, true, static_cast<void (*)()>(&Name::rxInit)},
#define DG_ELEMENT_CLASS(Name, Parent, Type, Column)                                                                    \
  {#Name, #Parent, &Name::desc, true, true, static_cast<void (*)()>(&Name::rxInit)},
#include "registry/DgElementClasses.def"
#undef DG_ELEMENT_CLASS
#undef DG_ABSTRACT_CLASS
#define DG_EXT_ABSTRACT(Name, Parent) {#Name, #Parent, &Name::desc, false, false, static_cast<void (*)()>(&Name::rxInit)},
#define DG_EXT_CLASS(Name, Parent, Value) {#Name, #Parent, &Name::desc, true, false, static_cast<void (*)()>(&Name::rxInit)},
#include "extensions/DgExtensionClasses.def"
#undef DG_EXT_ABSTRACT
#undef DG_EXT_CLASS
};

std::string str(const OdString& s)
{
  return OdAnsiString(s).c_str();
}

std::set<std::string> dictionaryNames()
{
  // Platform classes the module names as parents are made on their first
  // use and stay to the end of the program; made here, every snapshot has them.
  OdGiLayerOverrides::desc();
  OdGiDrawable::desc();
  OdGsDevice::desc();
  std::set<std::string> names;
  for (OdRxDictionaryIteratorPtr it = odrxClassDictionary()->newIterator(); !it->done(); it->next())
    names.insert(str(it->getKey()));
  return names;
}

OdRxClass* lookup(const char* name)
{
  OdRxObjectPtr o = odrxClassDictionary()->getAt(OdString(name));
  return dynamic_cast<OdRxClass*>(o.get());
}

OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}
} // namespace

TEST(DgClassRegistration, EveryClassIsFoundByNameUnderItsParentOnlyWhileTheModuleRuns)
{
  ASSERT_FALSE(odDgIsInitialized());
  for (const Row& row : kRows)
    EXPECT_EQ(row.desc(), nullptr) << row.name;
  {
    OdDgModuleScope module;
    for (const Row& row : kRows)
    {
      SCOPED_TRACE(row.name);
      OdRxClass* cls = lookup(row.name);
      ASSERT_NE(cls, nullptr);
      EXPECT_EQ(cls, row.desc());
      ASSERT_NE(cls->myParent(), nullptr);
      EXPECT_EQ(str(cls->myParent()->name()), row.parent);
      // The element bases answer an empty object through their descriptor
      // instead of refusing.
      if (!row.element)
        EXPECT_EQ(cls->constructor() != nullptr, row.creatable);
      if (row.creatable)
      {
        OdRxObjectPtr made = cls->create();
        ASSERT_FALSE(made.isNull());
        EXPECT_EQ(made->isA(), cls);
        EXPECT_EQ(made->numRefs(), 1);
      }
      else if (!row.element)
      {
        EXPECT_EQ(codeOf([&] { cls->create(); }), eNotApplicable);
      }
    }
  }
  for (const Row& row : kRows)
  {
    EXPECT_EQ(row.desc(), nullptr) << row.name;
    EXPECT_EQ(lookup(row.name), nullptr) << row.name;
  }
}

TEST(DgClassRegistration, AStartAfterAStopLeavesTheDictionaryAsTheFirstStartDid)
{
  {
    // Platform classes made on first use stay registered: one start and stop
    // first, so that the comparison sees only what the start must take back.
    OdDgModuleScope warm;
  }
  const std::set<std::string> before = dictionaryNames();
  std::set<std::string> first;
  {
    OdDgModuleScope module;
    first = dictionaryNames();
  }
  EXPECT_EQ(dictionaryNames(), before);
  {
    OdDgModuleScope module;
    EXPECT_EQ(dictionaryNames(), first);
  }
  EXPECT_EQ(dictionaryNames(), before);
  EXPECT_EQ(first.size() - before.size() >= sizeof(kRows) / sizeof(kRows[0]), true);
}

// The element classes in the order the start enters them in the class
// dictionary (hosts that list the dictionary see them so): the plain
// geometry up to the 2D B-spline poles, then the kinds from the 3D poles
// to the meshes, then the kinds built on the cell headers (lights,
// detailing symbols, OLE frames). Each class follows its parent.
namespace
{
const char* const kElementClassOrder[] = {
    "OdDgGraphicsElement", "OdDgCurveElement2d", "OdDgCurveElement3d", "OdDgMultiVertex2d", "OdDgMultiVertex3d",
    "OdDgCellHeader2d", "OdDgCellHeader3d", "OdDgAnnotationCellHeader2d", "OdDgAnnotationCellHeader3d",
    "OdDgAssocRegion2d", "OdDgAssocRegion3d", "OdDgLine2d", "OdDgLine3d", "OdDgLineString2d",
    "OdDgLineString3d", "OdDgShape2d", "OdDgShape3d", "OdDgTextNode2d", "OdDgTextNode3d", "OdDgCurve2d",
    "OdDgCurve3d", "OdDgComplexCurve", "OdDgComplexString", "OdDgConic2d", "OdDgConic3d", "OdDgComplexShape",
    "OdDgRasterFrame", "OdDgEllipse2d", "OdDgEllipse3d", "OdDgArc2d", "OdDgArc3d", "OdDgText2d", "OdDgText3d",
    "OdDgSurface", "OdDgSolid", "OdDgBSplinePoles2d", "OdDgBSplinePoles3d", "OdDgPointString2d",
    "OdDgPointString3d", "OdDgCone", "OdDgBSplineSurface", "OdDgBSplineBoundary", "OdDgBSplineKnots",
    "OdDgBSplineCurve2d", "OdDgBSplineCurve3d", "OdDgBSplineWeights", "OdDgDimension", "OdDgDimSizeArrow",
    "OdDgDimSizeStroke", "OdDgDimSingleLocation", "OdDgDimStackedLocation", "OdDgDimAngleSize",
    "OdDgDimArcSize", "OdDgDimAngleLocation", "OdDgDimArcLocation", "OdDgDimAngleLines", "OdDgDimRadius",
    "OdDgDimRadiusExtended", "OdDgDimDiameter", "OdDgDimDiameterExtended", "OdDgDimDiameterParallel",
    "OdDgDimDiameterPerpendicular", "OdDgDimCustomLinear", "OdDgDimOrdinate", "OdDgDimCenter",
    "OdDgDimAngleAxisX", "OdDgDimAngleAxisY", "OdDgDimNote", "OdDgDimLabelLine", "OdDgSharedCellDefinition",
    "OdDgSharedCellReference", "OdDgMultiline", "OdDgTagElement", "OdDgTerrain", "OdDgTerrainControlElement",
    "OdDgTableElement", "OdDgExtendedGraphicsElement", "OdDgRasterHeader2d", "OdDgRasterHeader3d",
    "OdDgRasterComponent", "OdDgRasterAttachmentHeader", "OdDgRasterAttachmentComponent",
    "OdDgRasterAttachmentComponentBinary", "OdDgRasterAttachmentComponentContinuous",
    "OdDgRasterAttachmentComponentRGB", "OdDgRasterAttachmentComponentClip",
    "OdDgRasterAttachmentComponentColorTable", "OdDgRasterAttachmentComponentGeo",
    "OdDgRasterAttachmentComponentRender", "OdDgRasterAttachmentComponentTransparency",
    "OdDgRasterAttachmentComponentRGBTransparency", "OdDgRasterAttachmentComponentMask", "OdDgMesh",
    "OdDgMeshFaceLoops", "OdDgMeshPointCloud", "OdDgMeshTriangleList", "OdDgMeshQuadList",
    "OdDgMeshTriangleGrid", "OdDgMeshQuadGrid", "OdDgLightDistant", "OdDgLightPoint", "OdDgLightSpot",
    "OdDgLightArea", "OdDgLightOpenSky", "OdDgDetailingSymbolCellHeader2d", "OdDgDetailingSymbolCellHeader3d",
    "OdDgTitleText2d", "OdDgTitleText3d", "OdDgSectionMarker2d", "OdDgSectionMarker3d", "OdDgArrowMarker2d",
    "OdDgArrowMarker3d", "OdDgDetailMarker2d", "OdDgDetailMarker3d", "OdDgSectionClip", "OdDgOle2Frame2d",
    "OdDgOle2Frame3d",
};
} // namespace

TEST(DgClassRegistration, TheStartEntersTheElementClassesInTheirOrderAfterTheElementBase)
{
  OdDgModuleScope module;
  const OdRxDictionaryPtr classes = odrxClassDictionary();
  OdUInt32 previous = classes->idAt(OdString("OdDgElement"));
  ASSERT_NE(previous, OdRxDictionary::kNoId);
  const char* previousName = "OdDgElement";
  for (const char* name : kElementClassOrder)
  {
    const OdUInt32 id = classes->idAt(OdString(name));
    ASSERT_NE(id, OdRxDictionary::kNoId) << name;
    EXPECT_GT(id, previous) << name << " is entered before " << previousName;
    previous = id;
    previousName = name;
  }
}

TEST(DgClassRegistration, RegisteringTwiceAndRemovingTwiceAreRefused)
{
  OdDgModuleScope module;
  OdRxClass* first = OdDgThicknessLinkage::desc();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(codeOf([] { OdDgThicknessLinkage::rxInit(); }), eExtendedError);
  EXPECT_EQ(OdDgThicknessLinkage::desc(), first);
  EXPECT_EQ(lookup("OdDgThicknessLinkage"), first);
  // A child outlives its parent's removal: the parent's descriptor stays
  // alive while the child refers to it.
  OdDgDimensionLinkage::rxUninit();
  EXPECT_EQ(lookup("OdDgDimensionLinkage"), nullptr);
  EXPECT_EQ(codeOf([] { OdDgDimensionLinkage::rxUninit(); }), eNotInitializedYet);
  EXPECT_EQ(str(OdDgDimensionPointLinkage::desc()->myParent()->name()), "OdDgDimensionLinkage");
  OdDgDimensionPointLinkage::rxUninit();
  EXPECT_EQ(lookup("OdDgDimensionPointLinkage"), nullptr);
  // Registered again, both get new descriptors; the module's stop then
  // takes them down as usual.
  OdDgDimensionLinkage::rxInit();
  OdDgDimensionPointLinkage::rxInit();
  EXPECT_EQ(lookup("OdDgDimensionPointLinkage"), OdDgDimensionPointLinkage::desc());
  EXPECT_TRUE(OdDgDimensionPointLinkage::desc()->isDerivedFrom(OdDgDimensionLinkage::desc()));
}

TEST(DgClassRegistration, KindsFollowTheClassTree)
{
  OdDgModuleScope module;
  OdRxObjectPtr path = OdDgDepLinkagePath::desc()->create();
  EXPECT_TRUE(path->isKindOf(OdDgDependencyLinkage::desc()));
  EXPECT_TRUE(path->isKindOf(OdDgAttributeLinkage::desc()));
  EXPECT_FALSE(path->isKindOf(OdDgXAttribute::desc()));
  OdRxObjectPtr ext = OdDgMaterialTableExtXAttribute::desc()->create();
  EXPECT_TRUE(ext->isKindOf(OdDgProcessedXmlXAttribute::desc()));
  EXPECT_TRUE(ext->isKindOf(OdDgXmlXAttribute::desc()));
  EXPECT_TRUE(OdDgElement::desc()->isDerivedFrom(OdRxObject::desc()));
  EXPECT_EQ(codeOf([] { OdDgXAttribute::desc()->create(); }), eNotApplicable);
  EXPECT_FALSE(OdDgTrueColorXAttribute::desc()->create().isNull());
  EXPECT_EQ(lookup("OdDgStringLinkageImpl"), nullptr);
}

namespace
{
// A singleton extension object: counts nothing, like the module's own.
class OdDgTestLinkagePE : public OdRxObject
{
public:
  void addRef() override {}
  void release() override {}
};
} // namespace

TEST(DgClassRegistration, InterfaceQueriesFollowTheParentChainAndItsExtensions)
{
  OdDgModuleScope module;
  OdRxObjectPtr thickness = OdDgThicknessLinkage::desc()->create();
  // A protocol extension attached to a parent answers for the child.
  static OdDgTestLinkagePE pe;
  OdDgAttributeLinkage::desc()->addX(OdDgXAttribute::desc(), &pe);
  OdRxObject* found = thickness->queryX(OdDgXAttribute::desc());
  EXPECT_EQ(found, &pe);
  if (found)
    found->release();
  OdDgAttributeLinkage::desc()->delX(OdDgXAttribute::desc());
  EXPECT_EQ(thickness->queryX(OdDgXAttribute::desc()), nullptr);
  // The object answers for its own chain, and for nothing else.
  OdRxObject* self = thickness->queryX(OdDgAttributeLinkage::desc());
  EXPECT_EQ(self, thickness.get());
  if (self)
    self->release();
  EXPECT_EQ(thickness->queryX(OdDgDimOption::desc()), nullptr);
  EXPECT_EQ(thickness->numRefs(), 1);
}

TEST(DgClassRegistration, AnObjectThatOutlivesTheModuleAnswersNoClass)
{
  OdRxObjectPtr kept;
  {
    OdDgModuleScope module;
    kept = OdDgDepLinkagePath::desc()->create();
    EXPECT_EQ(kept->isA(), OdDgDepLinkagePath::desc());
  }
  EXPECT_EQ(kept->isA(), nullptr);
  OdDgModuleScope again;
  EXPECT_NE(OdDgDepLinkagePath::desc(), nullptr);
  EXPECT_EQ(kept->isA(), OdDgDepLinkagePath::desc());
}

TEST(DgClassRegistration, AStartThatFailsTakesBackEverythingItRegistered)
{
  ASSERT_FALSE(odDgIsInitialized());
  {
    // Platform classes made on first use stay registered: one start and stop
    // first, so that the comparison sees only what the start must take back.
    OdDgModuleScope warm;
  }
  const std::set<std::string> before = dictionaryNames();
  // A class registered by someone else makes the start's own registration
  // of it fail, late in the start.
  OdDgTerrainOptions::rxInit();
  OdDgTerrainOptionsFlowArrows::rxInit();
  EXPECT_EQ(codeOf([] { odDgInitialize(); }), eExtendedError);
  EXPECT_FALSE(odDgIsInitialized());
  EXPECT_EQ(OdDgThicknessLinkage::desc(), nullptr);
  EXPECT_EQ(OdDgLinkageCreatorRegistry::getInstance(), nullptr);
  OdDgTerrainOptionsFlowArrows::rxUninit();
  OdDgTerrainOptions::rxUninit();
  EXPECT_EQ(dictionaryNames(), before);
  {
    OdDgModuleScope module;
    EXPECT_NE(OdDgTerrainOptionsFlowArrows::desc(), nullptr);
    EXPECT_NE(OdDgLinkageCreatorRegistry::getInstance(), nullptr);
  }
}

namespace
{
void appNameChanged(const OdRxClass*, OdString&, int) {}
} // namespace

TEST(DgClassRegistration, TheSecondRegistrationFormHandsItsCallbackOverAndAllElseAsTheFirst)
{
  OdDgModuleScope module;
  OdRxClass* first = OdDgThicknessLinkage::desc();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->appNameCallbackPtr(), nullptr);
  OdDgThicknessLinkage::rxUninit();
  OdDgThicknessLinkage::rxInit(&appNameChanged);
  OdRxClass* second = OdDgThicknessLinkage::desc();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->appNameCallbackPtr(), &appNameChanged);
  EXPECT_EQ(lookup("OdDgThicknessLinkage"), second);
  EXPECT_EQ(second->myParent(), OdDgAttributeLinkage::desc());
  EXPECT_NE(second->constructor(), nullptr);
  EXPECT_EQ(second->dwgVersion(), 0);
  EXPECT_EQ(second->maintenanceVersion(), 0);
  EXPECT_EQ(second->proxyFlags(), 0u);
  EXPECT_EQ(second->customFlags(), 0u);
  EXPECT_TRUE(second->dxfName().isEmpty());
  EXPECT_TRUE(second->appName().isEmpty());
  EXPECT_EQ(second->memberConstructor(), nullptr);
  // Refused like the first form while registered.
  EXPECT_EQ(codeOf([] { OdDgThicknessLinkage::rxInit(&appNameChanged); }), eExtendedError);
  EXPECT_EQ(OdDgThicknessLinkage::desc(), second);
}

// The print style of a plot is an element class without a type: its second
// registration form hands over the callback, registers under the element
// base alone and keeps it out of the type table.
TEST(DgClassRegistration, ThePlotStyleElementRegistersInTheSecondFormOutsideTheTypeTable)
{
  OdDgModuleScope module;
  ASSERT_NE(OdDgInternalPlotStyle::desc(), nullptr);
  EXPECT_EQ(OdDgInternalPlotStyle::desc()->appNameCallbackPtr(), nullptr);
  OdDgInternalPlotStyle::rxUninit();
  EXPECT_EQ(lookup("OdDgInternalPlotStyle"), nullptr);
  OdDgInternalPlotStyle::rxInit(&appNameChanged);
  OdRxClass* second = OdDgInternalPlotStyle::desc();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->appNameCallbackPtr(), &appNameChanged);
  EXPECT_EQ(lookup("OdDgInternalPlotStyle"), second);
  EXPECT_EQ(second->myParent(), OdDgElement::desc());
  EXPECT_EQ(second->customFlags(), 0u);
  for (int type = 0; type < 128; ++type)
    for (OdUInt32 column = 0; column < 256; ++column)
      ASSERT_NE(OdDgElementTypeTable::getInstance()->lookup(type, column), second);
  OdRxObjectPtr made = second->create();
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made->isA(), second);
  OdRxObjectPtr asElement(made->queryX(OdDgElement::desc()), kOdRxAttach);
  EXPECT_EQ(asElement.get(), made.get());
  EXPECT_EQ(codeOf([] { OdDgInternalPlotStyle::rxInit(&appNameChanged); }), eExtendedError);
  EXPECT_EQ(OdDgInternalPlotStyle::desc(), second);
}

TEST(DgClassRegistration, EveryExtensionObjectAnswersForItsAncestorsOnlyAndEveryClassRefusesASecondStart)
{
  OdDgModuleScope module;
  std::vector<const Row*> extensions;
  for (const Row& row : kRows)
    if (!row.element)
      extensions.push_back(&row);
  for (std::size_t i = 0; i < extensions.size(); ++i)
  {
    const Row& row = *extensions[i];
    SCOPED_TRACE(row.name);
    OdRxClass* cls = row.desc();
    ASSERT_NE(cls, nullptr);
    if (!row.creatable)
      continue;
    OdRxObjectPtr made = cls->create();
    ASSERT_FALSE(made.isNull());
    // Every ancestor up to the root answers with the object itself, one
    // reference more.
    for (OdRxClass* up = cls; up; up = up->myParent())
    {
      OdRxObject* self = made->queryX(up);
      EXPECT_EQ(self, made.get()) << OdAnsiString(up->name()).c_str();
      EXPECT_EQ(made->numRefs(), self ? 2 : 1);
      if (self)
        self->release();
    }
    // A class off its chain (the next one of the table that is none of
    // its ancestors) answers nothing.
    for (std::size_t j = 1; j < extensions.size(); ++j)
    {
      OdRxClass* other = extensions[(i + j) % extensions.size()]->desc();
      if (cls->isDerivedFrom(other))
        continue;
      EXPECT_EQ(made->queryX(other), nullptr) << OdAnsiString(other->name()).c_str();
      break;
    }
    EXPECT_EQ(made->numRefs(), 1);
  }
  // A second registration of any row is refused and changes nothing.
  for (const Row& row : kRows)
  {
    OdRxClass* before = row.desc();
    EXPECT_EQ(codeOf(row.init), eExtendedError) << row.name;
    EXPECT_EQ(row.desc(), before) << row.name;
    EXPECT_EQ(lookup(row.name), before) << row.name;
  }
}
