// A database with a model to put lights in, a save-and-read round trip,
// and the texts of a light's children as the light keeps them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dgn_testkit/DefaultModelFixture.h"
#include "elements/DgTextRecord.h"
#include "lights/DgLightElements.h"
#include "text/DgTextElements.h"

namespace lights
{
inline std::string narrow(const OdString& s)
{
  std::string out;
  for (const OdChar* c = s.c_str(); *c; ++c)
    out.push_back(static_cast<char>(*c));
  return out;
}

// The texts among the light's children, in child order.
inline std::vector<std::string> textsOf(const OdDgCellHeaderElement& cell)
{
  std::vector<std::string> out;
  for (const OdDgElementPtr& e : cell.members())
    if (const OdDgText3d* t = dynamic_cast<const OdDgText3d*>(e.get()))
      out.push_back(narrow(t->getText()));
  return out;
}

inline OdSmartPtr<OdDgText3d> textChildOf(const OdDgCellHeaderElement& cell, const std::string& startsWith)
{
  for (const OdDgElementPtr& e : cell.members())
    if (OdDgText3d* t = dynamic_cast<OdDgText3d*>(e.get()))
      if (narrow(t->getText()).compare(0, startsWith.size(), startsWith) == 0)
        return OdSmartPtr<OdDgText3d>(t);
  return OdSmartPtr<OdDgText3d>();
}

// A text child as a file would hold one: invisible, no field.
inline void addFileText(OdDgCellHeaderElement& cell, const std::string& text)
{
  OdSmartPtr<OdDgText3d> t = OdDgText3d::createObject();
  t->setText(OdString(text));
  t->setInvisibleFlag(true, false);
  cell.add(t.get());
}

class LightDatabase : public dgntest::DefaultModelFixture
{
protected:
  LightDatabase() : DefaultModelFixture("vt_dgn_lights") {}
};
} // namespace lights
