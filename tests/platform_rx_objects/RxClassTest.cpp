// Class registration, the class dictionary, creation through descriptors and
// protocol extensions.

#include <gtest/gtest.h>

#include <vector>

#include "../platform_rx_values/ErrorCodeOf.h"
#include "OdError.h"
#include "OdRxDictionary.h"
#include "RxTestClasses.h"

namespace
{
OdRxClass* lookUp(const char* name)
{
  return OdRxClass::cast(odrxClassDictionary()->getAt(OdString(name)).get()).get();
}

class RxClasses : public ::testing::Test
{
protected:
  RxTestClassesScope m_classes;
};
} // namespace

TEST(RxClassesBuiltin, PlatformClassesAlwaysExist)
{
  for (const char* name : {"OdRxObject", "OdRxClass", "OdRxDictionary"})
    EXPECT_NE(lookUp(name), nullptr) << name;
  EXPECT_EQ(OdRxObject::desc()->myParent(), nullptr);
  EXPECT_EQ(OdRxClass::desc()->myParent(), OdRxObject::desc());
  EXPECT_EQ(lookUp("OdRxClass"), OdRxClass::desc());
  // A descriptor is itself an object of class OdRxClass.
  EXPECT_EQ(RxTestShape::desc(), nullptr);
  EXPECT_EQ(OdRxObject::desc()->isA(), OdRxClass::desc());
}

// A platform class whose registered name differs from its identifier, as the
// drawable base that element classes name as their parent.
class RxTestNamedBase : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(RxTestNamedBase)
};
class RxTestNamedChild : public RxTestNamedBase
{
  RX_DECLARE_MEMBERS(RxTestNamedChild)
};

RX_DEFINE_NAMED_BUILTIN_MEMBERS(RxTestNamedBase, OdRxObject, "AcRxTestNamedBase", nullptr)
RX_CONS_DEFINE_MEMBERS(RxTestNamedChild, RxTestNamedBase, RxTestNamedChild)

TEST(RxClassesBuiltin, NamedPlatformClassIsKnownByItsRegisteredName)
{
  OdRxClass* pBase = RxTestNamedBase::desc();
  ASSERT_NE(pBase, nullptr);
  EXPECT_EQ(pBase->name(), OdString(L"AcRxTestNamedBase"));
  EXPECT_EQ(lookUp("AcRxTestNamedBase"), pBase);
  EXPECT_EQ(lookUp("RxTestNamedBase"), nullptr);

  RxTestNamedChild::rxInit();
  {
    OdRxObjectPtr pObj = RxTestNamedChild::desc()->create();
    EXPECT_EQ(RxTestNamedChild::desc()->myParent(), pBase);
    OdRxObject* pAsBase = pObj->queryX(pBase);
    EXPECT_EQ(pAsBase, pObj.get()) << "the parent found by its descriptor, not its name";
    pAsBase->release();
    EXPECT_TRUE(pObj->isKindOf(pBase));
  }
  RxTestNamedChild::rxUninit();
}

TEST(RxClassesBuiltin, UnregisteredClassHasNoDescriptor)
{
  EXPECT_EQ(RxTestShape::desc(), nullptr);
  EXPECT_EQ(codeOf([] { RxTestShape::rxUninit(); }), eNotInitializedYet);
  EXPECT_EQ(RxTestShape::desc(), nullptr);
}

TEST_F(RxClasses, RegisteringTwiceKeepsTheFirstDescriptor)
{
  OdRxClass* pFirst = RxTestCircle::desc();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(codeOf([] { RxTestCircle::rxInit(); }), eExtendedError);
  EXPECT_EQ(codeOf([] { RxTestCircle::rxInit(nullptr); }), eExtendedError);
  EXPECT_EQ(RxTestCircle::desc(), pFirst);
  EXPECT_EQ(lookUp("RxTestCircle"), pFirst);
}

TEST_F(RxClasses, UnregisteringTwiceFailsTheSecondTime)
{
  RxTestArc::rxUninit();
  EXPECT_EQ(RxTestArc::desc(), nullptr);
  EXPECT_EQ(lookUp("RxTestArc"), nullptr);
  EXPECT_EQ(codeOf([] { RxTestArc::rxUninit(); }), eNotInitializedYet);
}

TEST_F(RxClasses, RegisteringAgainGivesANewDescriptor)
{
  OdRxClassPtr pOld = RxTestOther::desc(); // keeps the old one alive for the comparison
  RxTestOther::rxUninit();
  RxTestOther::rxInit();
  ASSERT_NE(RxTestOther::desc(), nullptr);
  EXPECT_NE(RxTestOther::desc(), pOld.get());
  EXPECT_EQ(lookUp("RxTestOther"), RxTestOther::desc());
}

TEST_F(RxClasses, DescriptorCarriesWhatTheFactoryWasGiven)
{
  OdRxClass* pClass = RxTestCircle::desc();
  EXPECT_EQ(pClass->name(), OdString("RxTestCircle"));
  EXPECT_EQ(pClass->myParent(), RxTestShape::desc());
  EXPECT_EQ(pClass->constructor(), &RxTestCircle::pseudoConstructor);
  EXPECT_EQ(RxTestShape::desc()->constructor(), nullptr);
  EXPECT_EQ(pClass->dwgVersion(), 0);
  EXPECT_EQ(pClass->proxyFlags(), 0u);
  EXPECT_TRUE(pClass->dxfName().isEmpty());
  EXPECT_TRUE(pClass->appName().isEmpty());
  EXPECT_EQ(pClass->module(), nullptr);
}

TEST_F(RxClasses, FactoryRefusesBadArguments)
{
  auto create = [](const char* name, OdRxClass* pParent) {
    return odrxCreateClass(OdString(name), pParent, nullptr, 0, 0, 0, OdString(), OdString(), nullptr, 0, nullptr,
                           nullptr);
  };
  struct Case
  {
    const char* name;
    OdRxClass* parent;
    OdResult code;
  } cases[] = {
    {"", OdRxObject::desc(), eInvalidInput},
    {"RxTestNoParent", nullptr, eInvalidInput},
    {"RxTestCircle", OdRxObject::desc(), eExtendedError}, // name taken
  };
  for (const Case& c : cases)
  {
    try
    {
      odrxDeleteClass(create(c.name, c.parent));
      ADD_FAILURE() << "no error for '" << c.name << "'";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), c.code) << c.name;
    }
  }
  EXPECT_EQ(lookUp("RxTestCircle"), RxTestCircle::desc());
}

TEST_F(RxClasses, CreationThroughTheDescriptor)
{
  OdRxObjectPtr pObj = RxTestArc::desc()->create();
  ASSERT_FALSE(pObj.isNull());
  EXPECT_EQ(pObj->isA(), RxTestArc::desc());
  EXPECT_EQ(pObj->numRefs(), 1);
  EXPECT_EQ(codeOf([] { RxTestShape::desc()->create(); }), eNotApplicable);
  EXPECT_EQ(codeOf([] { RxTestShape::createObject(); }), eNotApplicable);
}

TEST_F(RxClasses, DerivationTest)
{
  EXPECT_TRUE(RxTestArc::desc()->isDerivedFrom(RxTestArc::desc()));
  EXPECT_TRUE(RxTestArc::desc()->isDerivedFrom(RxTestShape::desc()));
  EXPECT_TRUE(RxTestArc::desc()->isDerivedFrom(OdRxObject::desc()));
  EXPECT_FALSE(RxTestShape::desc()->isDerivedFrom(RxTestArc::desc()));
  EXPECT_FALSE(RxTestArc::desc()->isDerivedFrom(RxTestOther::desc()));
  EXPECT_FALSE(RxTestArc::desc()->isDerivedFrom(nullptr));
}

TEST_F(RxClasses, ChildKeepsItsParentAliveAfterTheParentIsUnregistered)
{
  OdRxClass* pParent = RxTestCircle::desc();
  const long refsBefore = pParent->numRefs();
  RxTestArc::rxUninit();
  EXPECT_EQ(pParent->numRefs(), refsBefore - 1) << "deletion gives back the child's reference on its parent";
  RxTestArc::rxInit();
  EXPECT_EQ(pParent->numRefs(), refsBefore);

  // Parent first, then the child: the child's descriptor still reaches it.
  RxTestCircle::rxUninit();
  EXPECT_EQ(lookUp("RxTestCircle"), nullptr);
  EXPECT_EQ(RxTestArc::desc()->myParent(), pParent);
  EXPECT_EQ(RxTestArc::desc()->myParent()->name(), OdString("RxTestCircle"));
  RxTestArc::rxUninit();
}

// A class that goes takes its ancestors out of its descendants' line: their
// derivation answers stay those of a walk up the parents that are left.
TEST(RxClassesDeletion, DerivationFollowsTheParentsLeftAfterAClassGoes)
{
  using Uninit = void (*)();
  const struct
  {
    const char* name;
    Uninit uninit;
  } cases[] = {
      {"RxTestShape", &RxTestShape::rxUninit},
      {"RxTestCircle", &RxTestCircle::rxUninit},
      {"RxTestArc", &RxTestArc::rxUninit},
  };
  for (const auto& c : cases)
  {
    RxTestClassesScope scope;
    const std::vector<OdRxClassPtr> classes = {OdRxObject::desc(), RxTestShape::desc(), RxTestCircle::desc(),
                                               RxTestArc::desc(), RxTestOther::desc()};
    c.uninit();
    int derivations = 0;
    for (std::size_t i = 0; i < classes.size(); ++i)
      for (std::size_t j = 0; j < classes.size(); ++j)
      {
        const OdRxClassPtr& pClass = classes[i];
        const OdRxClassPtr& pOther = classes[j];
        bool walked = false;
        for (const OdRxClass* p = pClass.get(); p && !walked; p = p->myParent())
          walked = p == pOther.get();
        derivations += walked ? 1 : 0;
        EXPECT_EQ(pClass->isDerivedFrom(pOther.get()), walked)
            << c.name << " gone: class " << i << " from class " << j;
      }
    // Each case cuts some line short: fewer pairs derive than in the whole
    // tree (each class from itself and from each of its ancestors).
    const int wholeTree = 1 + 2 + 3 + 4 + 2;
    EXPECT_LT(derivations, wholeTree) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Protocol extensions

namespace
{
RxTestPEPtr newPE(int tag)
{
  return RxTestPEPtr(new OdRxObjectImpl<RxTestPE>(tag), kOdRxAttach);
}

int tagFromQuery(const OdRxObject* pObj)
{
  OdRxObject* pX = pObj->queryX(RxTestPE::desc());
  if (!pX)
    return -1;
  RxTestPEPtr pPE(static_cast<RxTestPE*>(pX), kOdRxAttach);
  return pPE->tag();
}
} // namespace

TEST_F(RxClasses, ExtensionIsFoundThroughParentsAndNearerOneWins)
{
  RxTestPEPtr pOnShape = newPE(1);
  RxTestPEPtr pOnArc = newPE(2);
  EXPECT_TRUE(RxTestShape::desc()->addX(RxTestPE::desc(), pOnShape).isNull());

  RxTestCirclePtr pCircle = RxTestCircle::createObject();
  RxTestArcPtr pArc = RxTestArc::createObject();
  RxTestOtherPtr pOther = RxTestOther::createObject();
  EXPECT_EQ(tagFromQuery(pCircle), 1);
  EXPECT_EQ(tagFromQuery(pArc), 1);
  EXPECT_EQ(tagFromQuery(pOther), -1);
  EXPECT_EQ(RxTestArc::desc()->getX(RxTestPE::desc()).get(), pOnShape.get());

  RxTestArc::desc()->addX(RxTestPE::desc(), pOnArc);
  EXPECT_EQ(tagFromQuery(pArc), 2);
  EXPECT_EQ(tagFromQuery(pCircle), 1);
  EXPECT_EQ(RxTestArc::desc()->getX(RxTestPE::desc()).get(), pOnArc.get());

  // The key is matched by identity: neither a base nor a derived class of it.
  EXPECT_TRUE(RxTestArc::desc()->getX(OdRxObject::desc()).isNull());
  EXPECT_EQ(pCircle->queryX(RxTestOther::desc()), nullptr);

  EXPECT_EQ(RxTestArc::desc()->delX(RxTestPE::desc()).get(), pOnArc.get());
  EXPECT_EQ(tagFromQuery(pArc), 1);
  EXPECT_EQ(RxTestShape::desc()->delX(RxTestPE::desc()).get(), pOnShape.get());
  EXPECT_EQ(tagFromQuery(pArc), -1);
  EXPECT_TRUE(RxTestShape::desc()->delX(RxTestPE::desc()).isNull());
}

TEST_F(RxClasses, AttachingUnderAPresentKeyReplacesAndAnswersTheOldObject)
{
  RxTestPEPtr pFirst = newPE(1);
  RxTestPEPtr pSecond = newPE(2);
  RxTestShape::desc()->addX(RxTestPE::desc(), pFirst);
  EXPECT_EQ(pFirst->numRefs(), 2);
  OdRxObjectPtr pOld = RxTestShape::desc()->addX(RxTestPE::desc(), pSecond);
  EXPECT_EQ(pOld.get(), pFirst.get());
  pOld.release();
  EXPECT_EQ(pFirst->numRefs(), 1) << "the class holds no reference to the replaced object";
  RxTestArcPtr pArc = RxTestArc::createObject();
  EXPECT_EQ(tagFromQuery(pArc), 2);
  RxTestShape::desc()->delX(RxTestPE::desc());
  EXPECT_EQ(pSecond->numRefs(), 1);
}

TEST_F(RxClasses, StaticExtensionSurvivesItsClass)
{
  static OdStaticRxObject<RxTestPE> s_pe;
  RxTestCircle::desc()->addX(RxTestPE::desc(), &s_pe);
  RxTestCirclePtr pCircle = RxTestCircle::createObject();
  EXPECT_EQ(tagFromQuery(pCircle), 0);
  EXPECT_EQ(s_pe.numRefs(), 1);
  pCircle.release();
  RxTestArc::rxUninit();
  RxTestCircle::rxUninit(); // the descriptor goes with its extension list
  EXPECT_EQ(s_pe.numRefs(), 1);
}
