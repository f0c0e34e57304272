/*
 * Attaches and removes the reactors that carry a model's scale factor into a drawing context as
 * its common line style scale. The element hooks lead to attachReactors and detachReactors, which
 * find the model through the context's current view and then work on two reactor lists, the
 * model's and its database's. Later notices from either list end in updateLineStyleScale. The
 * reactors keep a bare pointer to the context, so they have to be detached before the context goes
 * away.
 */
#include "symbology/DgLineStyleScaleReactors.h"

#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgElementHooks.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgPoolLock.h"
#include "models/DgViewClasses.h"
#include "symbology/DgDrawUtilities.h"
#include "OdError.h"
#include "OdMutex.h"
#include "OdRxObjectImpl.h"

namespace
{
// The model of an id: null for a null id or one that opens to nothing;
// OdError(eNotThatKindOfClass) for another kind of element. The model whose
// reactor list changes is opened for write, an erased one too (its reactors
// still have to leave with the context).
OdSmartPtr<OdDgModel> openModel(const OdDgElementId& id, bool forReactors = false)
{
  if (id.isNull())
    return OdSmartPtr<OdDgModel>();
  OdDgElementPtr e = forReactors ? id.openObject(kDgForWrite, true) : id.openObject();
  if (e.isNull())
    return OdSmartPtr<OdDgModel>();
  OdDgModel* model = dynamic_cast<OdDgModel*>(e.get());
  if (!model)
    throw OdError(eNotThatKindOfClass);
  return OdSmartPtr<OdDgModel>(model);
}

// The database's lock around a change of its reactor list while it loads
// on several threads; nothing otherwise.
class DatabaseListLock
{
public:
  explicit DatabaseListLock(OdDgDatabase* db)
  {
    if (!db || db->getMultithreadingMode() != 2 || odRunningThreadCount() <= 1)
      return;
    // Set only when the lock is really taken, so the destructor releases exactly what was locked
    // even if the mode or the thread count changes in between.
    m_db = db;
    m_db->mutexPool().lock(m_db);
  }
  ~DatabaseListLock()
  {
    if (m_db)
      m_db->mutexPool().unlock(m_db);
  }
  DatabaseListLock(const DatabaseListLock&) = delete;
  DatabaseListLock& operator=(const DatabaseListLock&) = delete;

private:
  OdDgDatabase* m_db = nullptr;
};

// Matches type and context together, because several contexts may each have a reactor on the same
// model. The result is a bare pointer and the local vector's reference ends here, so callers hold
// the element lock while they use it.
OdDgChangeLineStyleScaleModelReactor* modelReactorOf(const OdDgElement& model, const OdGiContextForDgDatabase* context)
{
  std::vector<OdDgElementReactorPtr> reactors;
  model.getReactors(reactors);
  for (const OdDgElementReactorPtr& r : reactors)
  {
    auto* mine = dynamic_cast<OdDgChangeLineStyleScaleModelReactor*>(r.get());
    if (mine && mine->getContext() == context)
      return mine;
  }
  return nullptr;
}

OdDgChangeLineStyleScaleDatabaseReactor* databaseReactorOf(const OdDgDatabase& db,
                                                           const OdGiContextForDgDatabase* context)
{
  std::vector<OdDgDatabaseReactor*> reactors;
  db.getReactors(reactors);
  for (OdDgDatabaseReactor* r : reactors)
  {
    auto* mine = dynamic_cast<OdDgChangeLineStyleScaleDatabaseReactor*>(r);
    if (mine && mine->getContext() == context)
      return mine;
  }
  return nullptr;
}

// The model the context's current view shows; null without a view or
// when the view shows none.
OdSmartPtr<OdDgModel> viewModel(const OdGiContextForDgDatabase& context)
{
  OdDgViewPtr view = context.openView();
  return view.isNull() ? OdSmartPtr<OdDgModel>() : openModel(view->getModelId());
}

// Without a model nothing is attached and the context's reactor entry stays as it was. A repeated
// call for the same model adds no second reactor.
void attachReactors(OdGiContextForDgDatabase& context)
{
  OdSmartPtr<OdDgModel> model = viewModel(context);
  if (model.isNull())
    return;
  findOrAttachModelReactor(model->elementId(), &context);
  OdSmartPtr<OdDgChangeLineStyleScaleDatabaseReactor> reactor =
      findOrAttachDatabaseReactor(model->database(), &context);
  context.setLineStyleScaleReactor(reactor.get());
}

// The destroying flag matters only when the view yields no model: the database is then taken from
// the context itself, so that its list does not keep a reactor pointing at a context that is gone.
void detachReactors(OdGiContextForDgDatabase& context, bool destroying)
{
  OdSmartPtr<OdDgModel> model = viewModel(context);
  if (!model.isNull())
  {
    detachModelReactor(model->elementId(), &context);
    detachDatabaseReactor(model->database(), &context);
  }
  else if (destroying)
    detachDatabaseReactor(context.getDatabase(), &context);
  // Cleared after the database's list has given the reactor up, and also when there was no model.
  context.setLineStyleScaleReactor(nullptr);
}
} // namespace

void OdDgChangeLineStyleScaleModelReactor::scaleChanged(const OdDgModel* model)
{
  if (m_context)
    updateLineStyleScale(model, *m_context);
}

void OdDgChangeLineStyleScaleDatabaseReactor::settingChanged(const OdDgDatabase*, int)
{
  headerChanged();
}

void OdDgChangeLineStyleScaleDatabaseReactor::lineStyleScaleChanged(const OdDgDatabase*)
{
  headerChanged();
}

// The model is looked up through the view at each notice, so a view that has moved to another
// model is followed. Without a model the scale keeps its last value.
void OdDgChangeLineStyleScaleDatabaseReactor::headerChanged()
{
  if (!m_context)
    return;
  OdSmartPtr<OdDgModel> model = viewModel(*m_context);
  if (!model.isNull())
    updateLineStyleScale(model.get(), *m_context);
}

void updateLineStyleScale(const OdDgElement* model, OdGiContextForDgDatabase& context)
{
  context.setCommonLineStyleScale(getModelScaleFactor(model));
}

void findOrAttachModelReactor(const OdDgElementId& modelId, OdGiContextForDgDatabase* context)
{
  if (modelId.isNull() || !context)
    return;
  OdSmartPtr<OdDgModel> model = openModel(modelId, true);
  if (model.isNull())
    return;
  // The search and the add share this lock; if it were released between them, two threads could
  // both find nothing and attach two reactors for one context.
  OdDgElementPoolLock lock(modelId, model->database());
  if (modelReactorOf(*model, context))
    return;
  OdSmartPtr<OdDgChangeLineStyleScaleModelReactor> reactor =
      OdRxObjectImpl<OdDgChangeLineStyleScaleModelReactor>::createObject();
  // The context is set before the reactor joins the list, since modelReactorOf recognises it by
  // its context and scaleChanged does nothing without one.
  reactor->setContext(context);
  model->addReactor(reactor.get());
}

void detachModelReactor(const OdDgElementId& modelId, OdGiContextForDgDatabase* context)
{
  if (modelId.isNull() || !context)
    return;
  OdSmartPtr<OdDgModel> model = openModel(modelId, true);
  if (model.isNull())
    return;
  OdDgElementPoolLock lock(modelId, model->database());
  if (OdDgChangeLineStyleScaleModelReactor* found = modelReactorOf(*model, context))
    model->removeReactor(found);
}

OdSmartPtr<OdDgChangeLineStyleScaleDatabaseReactor> findOrAttachDatabaseReactor(OdDgDatabase* database,
                                                                                   OdGiContextForDgDatabase* context)
{
  if (!database || !context)
    return OdSmartPtr<OdDgChangeLineStyleScaleDatabaseReactor>();
  DatabaseListLock lock(database);
  if (OdDgChangeLineStyleScaleDatabaseReactor* found = databaseReactorOf(*database, context))
    return OdSmartPtr<OdDgChangeLineStyleScaleDatabaseReactor>(found);
  OdSmartPtr<OdDgChangeLineStyleScaleDatabaseReactor> reactor =
      OdRxObjectImpl<OdDgChangeLineStyleScaleDatabaseReactor>::createObject();
  reactor->setContext(context);
  database->addReactor(reactor.get());
  return reactor;
}

void detachDatabaseReactor(OdDgDatabase* database, OdGiContextForDgDatabase* context)
{
  if (!database || !context)
    return;
  DatabaseListLock lock(database);
  if (OdDgChangeLineStyleScaleDatabaseReactor* found = databaseReactorOf(*database, context))
    database->removeReactor(found);
}

void odDgRegisterLineStyleScaleReactors()
{
  // attachReactors and detachReactors are local to this source, so contexts reach them through
  // these entries.
  OdDgElementHooks& hooks = odDgElementHooks();
  hooks.attachLineStyleScaleReactors = &attachReactors;
  hooks.detachLineStyleScaleReactors = &detachReactors;
}
