// Helpers of the line-style drawing tests: the module started for the whole
// program, a drawing with a linetype whose definition the test builds from
// components, and traits that keep what the drawing hands over.
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDgnLSDraw.h"
#include "OdDbDgnLSModifiers.h"
#include "OdDbDgnLineStyles.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdDgnLSModule.h"
#include "OdError.h"
#include "OdGiDrawable.h"

namespace lsdraw
{
// The module as the program's loader starts it.
class StartedModule : public ::testing::Environment
{
public:
  void SetUp() override
  {
    m_module = odDgnLSCreateModule(OdString(kOdDgnLSModuleName));
    m_module->initApp();
  }
  void TearDown() override
  {
    m_module->uninitApp();
    m_module->deleteModule();
  }
  OdRxModule* module() const { return m_module; }

private:
  OdRxModule* m_module = nullptr;
};

// The one started module of the test program.
StartedModule* startedModule();

inline OdResult errorOf(const std::function<void()>& action)
{
  try
  {
    action();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

class WarningServices : public OdDbHostAppServices
{
public:
  std::vector<OdString> warnings;
  void warning(const OdString& message) override { warnings.push_back(message); }
};

// A drawing with one linetype "DGNSTYLE"; components go to the component
// dictionary, the definition to the linetype's extension dictionary.
struct LsDrawing
{
  WarningServices services;
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbObjectId linetypeId;
  int keys = 0;

  LsDrawing()
  {
    pDb->setAppServices(&services);
    OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::createObject();
    lt->setName(L"DGNSTYLE");
    OdDbSymbolTablePtr table = pDb->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
    linetypeId = table->add(lt.get());
  }

  template <class T>
  OdDbObjectId addComponent(const OdSmartPtr<T>& component, OdInt32 type)
  {
    component->setComponentType(type);
    OdDbDictionaryPtr dict = getLineStyleComponentDictionary(pDb.get(), OdDb::kForWrite, true);
    OdString key;
    key.format(L"C%d", ++keys);
    return dict->setAt(key, component.get());
  }

  OdDbObjectId strokePattern(const std::vector<std::pair<bool, double>>& strokes)
  {
    OdDbLSStrokePatternComponentPtr p = OdDbLSStrokePatternComponent::createObject();
    for (const auto& s : strokes)
      p->addStroke(0, 0, s.second, 0.0, 0.0)->dash = s.first;
    return addComponent(p, 3);
  }

  OdDbObjectId compound(const std::vector<std::pair<OdDbObjectId, double>>& parts)
  {
    OdDbLSCompoundComponentPtr c = OdDbLSCompoundComponent::createObject();
    for (const auto& part : parts)
      c->addComponent(part.first, part.second);
    return addComponent(c, 2);
  }

  OdDbLSDefinitionPtr define(const OdDbObjectId& top, double scale = 1.0, double unitsScale = 1.0)
  {
    OdDbLinetypeTableRecordPtr lt = linetypeId.safeOpenObject(OdDb::kForWrite);
    OdDbDictionaryPtr xdict = lt->createExtensionDictionary().safeOpenObject(OdDb::kForWrite);
    OdDbLSDefinitionPtr def = OdDbLSDefinition::createObject();
    def->setName(L"DGNSTYLE");
    def->setTopComponent(top);
    def->setScale(scale);
    def->setUnitsScale(unitsScale);
    xdict->setAt(lineStyleDefinitionKey(), def.get());
    return def;
  }

  OdDbLinetypeTableRecordPtr linetype() const { return linetypeId.safeOpenObject(); }

  // The pattern list as the drawing builds it; empty when it fails.
  std::vector<OdGiDgLinetypeComponent> patterns() const
  {
    std::vector<OdGiDgLinetypeComponent> list;
    OdDbDgnLSDraw::buildPatternList(OdDbDgnLSDraw::getDefinition(linetype().get()).get(), list);
    return list;
  }
};

// DGN line-style traits (drawable traits themselves), keeping what is
// handed over and how often.
struct PatternTraits : OdGiDgLinetypeTraits
{
  int lists = 0;
  int lengths = 0;
  double length = -1.0;
  void setPatternList(const OdGiDgLinetypePatternList& list) override
  {
    ++lists;
    OdGiDgLinetypeTraits::setPatternList(list);
  }
  void setPatternLength(double value) override
  {
    ++lengths;
    length = value;
  }
};
} // namespace lsdraw
