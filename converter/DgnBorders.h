#pragma once
// After a DGN import: the line width of each DGN weight, and for sheets
// stamped with a Pendrake border, which border (A to D size) the sheet uses.
// That border's layer alone stays on and the output takes its size.

class CDrawingConverter;
class OdDbDatabase;

// One line width per DGN weight 0 to 31; handed to the output device for
// DGN inputs.
extern double penWidthTable[32];

// Result codes: 0, or the border block "Default" missing (-665), referenced
// other than once (-668) or by something other than a plain reference (-669).
enum DgnBorderResult
{
  kDgnBorderOk = 0,
  kDgnBorderNoDefaultBlock = -665,
  kDgnBorderReferences = -668,
  kDgnBorderReferenceKind = -669,
};

int ProcessDgnPenTableAndBorders(CDrawingConverter& converter, OdDbDatabase* pDb);
