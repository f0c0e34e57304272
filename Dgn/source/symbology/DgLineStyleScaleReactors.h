// The reactors that keep a drawing context's common line-type scale at the
// scale factor of the model its view shows: one on the model, one on the
// model's database, both pointing back at the context (no reference held).
// They are found again among a model's or a database's reactors by their
// type and their context.
#pragma once

#include "database/DgDatabaseReactor.h"
#include "models/DgModelReactor.h"

class OdGiContextForDgDatabase;

class OdDgChangeLineStyleScaleModelReactor : public OdDgModelReactor
{
public:
  // The model's scales changed: the context takes its scale factor (1 for
  // no model). OdError(eNotThatKindOfClass) for an object that is no model.
  void scaleChanged(const OdDgModel* model) override;
  virtual OdGiContextForDgDatabase* getContext() const { return m_context; }
  virtual void setContext(OdGiContextForDgDatabase* context) { m_context = context; }

private:
  OdGiContextForDgDatabase* m_context = nullptr;
};

class OdDgChangeLineStyleScaleDatabaseReactor : public OdDgDatabaseReactor
{
public:
  // A design file header setting changed: the context takes the scale
  // factor of its current view's model.
  void settingChanged(const OdDgDatabase* database, int kind) override;
  void lineStyleScaleChanged(const OdDgDatabase* database) override;
  virtual OdGiContextForDgDatabase* getContext() const { return m_context; }
  virtual void setContext(OdGiContextForDgDatabase* context) { m_context = context; }

private:
  void headerChanged();
  OdGiContextForDgDatabase* m_context = nullptr;
};

// The context's common line-type scale becomes the model's scale factor.
void updateLineStyleScale(const OdDgElement* model, OdGiContextForDgDatabase& context);

// The reactor of `context` on the model or database, attached when there is
// none yet; detaching removes it (nothing without one). A null model id,
// database or context does nothing (and finds nothing).
// OdError(eNotThatKindOfClass) for a model id that is no model.
void findOrAttachModelReactor(const OdDgElementId& modelId, OdGiContextForDgDatabase* context);
void detachModelReactor(const OdDgElementId& modelId, OdGiContextForDgDatabase* context);
OdSmartPtr<OdDgChangeLineStyleScaleDatabaseReactor> findOrAttachDatabaseReactor(OdDgDatabase* database,
                                                                                   OdGiContextForDgDatabase* context);
void detachDatabaseReactor(OdDgDatabase* database, OdGiContextForDgDatabase* context);

// Fills the context's reactor entries of the element hooks.
void odDgRegisterLineStyleScaleReactors();
