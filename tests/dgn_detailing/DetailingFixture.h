// A database opened at its default model (the test kit's), and the few helpers the detailing symbol
// tests share: symbols placed in the model, text nodes given to them, the
// measure of a node's texts and the children of a kind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dgn_testkit/DefaultModelFixture.h"
#include "cells/DgCellHeaderElements.h"
#include "detailing/DgDetailingSymbol.h"
#include "elements/DgElement.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextElements.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextNodeLayout.h"

namespace dettest
{
constexpr double kEps = 1e-9;
constexpr double kPi = 3.14159265358979323846;

inline void expectNear(const OdGePoint3d& want, const OdGePoint3d& got, const std::string& what)
{
  EXPECT_NEAR(want.x, got.x, kEps) << what;
  EXPECT_NEAR(want.y, got.y, kEps) << what;
  EXPECT_NEAR(want.z, got.z, kEps) << what;
}
inline OdGePoint3d p3(const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); }

class Fixture : public dgntest::DefaultModelFixture
{
protected:
  Fixture() : DefaultModelFixture("vt_dgn_detailing") {}
  const OdGePoint3d O{100.0, 50.0, 0.0};

  void SetUp() override
  {
    DefaultModelFixture::SetUp();
    if (HasFatalFailure())
      return;
    model->setOpenMode(kDgForWrite);
  }

  // A symbol of the model, its cell origin at O or `at` (the cell's own
  // setter: nothing is asked of the symbol yet).
  OdDgElementPtr place(const OdDgElementPtr& symbol, const OdGePoint3d& at)
  {
    symbol->setOpenMode(kDgForWrite);
    dynamic_cast<OdDgCellHeaderElement&>(*symbol).OdDgCellHeaderElement::setOrigin(at);
    model->addElement(symbol.get());
    return symbol;
  }
  OdDgElementPtr place(const OdDgElementPtr& symbol) { return place(symbol, O); }
  // A new symbol of class T placed so.
  template <class T> OdSmartPtr<T> marker(const OdGePoint3d& at)
  {
    OdSmartPtr<T> m = T::createObject();
    place(OdDgElementPtr(m.get()), at);
    return m;
  }
  template <class T> OdSmartPtr<T> marker() { return marker<T>(O); }
  // A part the test gives the symbol itself, through its open children.
  static void addPart(OdDgCellHeaderElement& cell, OdDgElement* part)
  {
    OdDgDetailingSymbolChildrenAccess open(&cell);
    cell.add(part);
  }
  // A text node of the symbol's dimension with one text, made in the
  // database and given to the cell through its open children (or, with a
  // null cell, kept outside any database).
  OdDgElementPtr textNode(OdDgCellHeaderElement* cell, bool threeD, const char* text, double height)
  {
    OdDgElementPtr node = threeD ? OdDgElementPtr(OdDgTextNode3d::createObject())
                                 : OdDgElementPtr(OdDgTextNode2d::createObject());
    node->setOpenMode(kDgForWrite);
    if (cell)
      addPart(*cell, node.get());
    OdDgElementPtr t = threeD ? OdDgElementPtr(OdDgText3d::createObject()) : OdDgElementPtr(OdDgText2d::createObject());
    t->setOpenMode(kDgForWrite);
    auto* te = dynamic_cast<OdDgTextElement*>(t.get());
    te->setText(OdString(text));
    te->setCharacterHeight(height);
    te->setCharacterWidth(height);
    dynamic_cast<OdDgTextNodeElement&>(*node).add(t.get());
    return node;
  }
  // The width and tallest text of the node's texts with the database's
  // fonts, as the symbols measure them.
  void measure(const OdDgElement& e, double& width, double& tallest)
  {
    const auto& node = dynamic_cast<const OdDgTextNodeElement&>(e);
    std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db.get());
    const OdDgTextEnvironment env = tables ? tables->environment(nullptr) : OdDgTextEnvironment{};
    std::vector<OdSmartPtr<OdDgTextElement>> texts = node.getTexts();
    std::vector<const OdDgTextRecord*> records;
    for (const auto& t : texts)
      records.push_back(&t->textRecord());
    double height = 0.0;
    computeNodeSize(node.textNodeRecord(), records, env, width, height, tallest);
  }
  template <class T>
  static std::vector<OdSmartPtr<T>> children(const OdDgCellHeaderElement& cell)
  {
    std::vector<OdSmartPtr<T>> out;
    for (const OdDgElementPtr& e : cell.members(true))
      if (T* t = dynamic_cast<T*>(e.get()))
        out.push_back(OdSmartPtr<T>(t));
    return out;
  }
};

// One row per detailing symbol class.
struct KindRow
{
  const char* name;
  OdDgElementPtr (*make)();
  OdInt32 subtype;
  OdUInt32 kind;
  bool threeD;
};
template <class T>
OdDgElementPtr makeOf()
{
  return OdDgElementPtr(T::createObject());
}
inline std::vector<KindRow> kindRows()
{
  return {{"OdDgTitleText2d", &makeOf<OdDgTitleText2d>, 12, 2, false},
          {"OdDgTitleText3d", &makeOf<OdDgTitleText3d>, 13, 2, true},
          {"OdDgSectionMarker2d", &makeOf<OdDgSectionMarker2d>, 14, 1, false},
          {"OdDgSectionMarker3d", &makeOf<OdDgSectionMarker3d>, 15, 1, true},
          {"OdDgArrowMarker2d", &makeOf<OdDgArrowMarker2d>, 16, 3, false},
          {"OdDgArrowMarker3d", &makeOf<OdDgArrowMarker3d>, 17, 3, true},
          {"OdDgDetailMarker2d", &makeOf<OdDgDetailMarker2d>, 18, 4, false},
          {"OdDgDetailMarker3d", &makeOf<OdDgDetailMarker3d>, 19, 4, true}};
}
} // namespace dettest
