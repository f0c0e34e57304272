// The five notifications of a clone operation, sent to every DGN event
// reactor registered when they fire (a snapshot taken under the service's
// lock; reactors removed meanwhile are skipped). Nothing happens while the
// DGN module is not running.
#pragma once

class OdDgDatabase;
class OdDgIdMapping;

struct OdDgRxEventImpl
{
  static void fireWblockStarting(OdDgDatabase* source, OdDgIdMapping* mapping);
  static void fireCloneStarting(OdDgDatabase* destination, OdDgIdMapping* mapping);
  static void fireTranslationStarting(OdDgIdMapping* mapping);
  static void fireCloneAborted(OdDgIdMapping* mapping);
  static void fireCloneEnded(OdDgIdMapping* mapping);
};
