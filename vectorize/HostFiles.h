#pragma once
// Files a drawing names, looked for the way the program that read the
// drawing looks for them: the host services of the drawing's database know
// the run's support, font and reference folders, and keep every answer
// inside them.

#include "OdString.h"

class OdDbDatabase;
class OdGiContext;

// The drawing database behind a drawing context; null for a context of
// another kind or without a drawing.
OdDbDatabase* contextDatabase(const OdGiContext* context);

// What the drawing's host services find for a file name (default hint);
// empty when there is no drawing, no host services or no such file.
OdString hostFindFile(const OdGiContext* context, const OdString& fileName);
