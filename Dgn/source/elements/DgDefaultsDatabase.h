// The database an element takes its defaults from: its own, else the one
// given; a given one beside the element's own must be that one.
#pragma once

class OdDgDatabase;
class OdDgElement;

// OdError eWrongDatabase when `given` is not the element's own database,
// eNoDatabase when there is none at all.
OdDgDatabase* odDgDefaultsDatabase(const OdDgElement& element, OdDgDatabase* given);
