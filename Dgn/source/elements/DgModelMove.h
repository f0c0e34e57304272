#pragma once
// The record part of moving an element into a model, without the
// adaptation to the model's units and origin: for kinds that adapt in
// their own way (named views).
class OdDgElement;
class OdDgElementId;

void odDgMoveRecordToModel(OdDgElement& element, const OdDgElementId& modelId);
