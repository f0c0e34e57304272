// How view groups and named views get into, and out of, the lists of the
// model they show (OdDgModel::viewGroupIds, OdDgModel::namedViewIds).
#pragma once

#include "OdPlatformTypes.h"

class OdDgView;
class OdDgViewGroup;

// A group or named view that joined its table: the loaded model it shows
// lists it. Nothing for one that shows no loaded model.
void odDgModelListViewGroup(OdDgViewGroup& group);
void odDgModelListNamedView(OdDgView& view);
// The group showed the model of entry id `before` (-1 none) and may show
// another now: it leaves that model's list and joins the new one's.
void odDgModelRefileViewGroup(OdDgViewGroup& group, OdInt32 before);
// The same for a named view; a view that is no named view is left alone.
void odDgModelRefileView(OdDgView& view, OdInt32 before);
