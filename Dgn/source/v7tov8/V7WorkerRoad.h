// The worker road's parts: the queued work item of one record, the item
// that names the owner of a record's components (an element, or a queued
// work item not yet made) and the shared state of one walk.
#pragma once

#include <atomic>
#include <utility>
#include <vector>

#include "OdArray.h"
#include "OdRxThreadPoolService.h"
#include "OdString.h"
#include "database/DgElementId.h"
#include "elements/DgElement.h"

#include "v7tov8/V7ConversionTable.h"

class CRecHeader;
class CIsffRecordsList;
class OdDgDatabase;
class OdDgDgnV7ToV8Converter;
class OdDgn7IOModuleImpl;

class OdDgV7ToV8ConversionElementOrResolver
{
public:
  virtual ~OdDgV7ToV8ConversionElementOrResolver() = default;
  void setElementId(const OdDgElementId& id) { m_id = id; }
  const OdDgElementId& elementId() const { return m_id; }
  bool hasElementId() const { return !m_id.isNull(); }
  void setResolverIndex(int index) { m_index = index; }
  int resolverIndex() const { return m_index; }

private:
  OdDgElementId m_id;
  int m_index = -1;
};

// One record's work: its element made on a worker (the kinds that need
// their owner or change the database's tables wait for the calling
// thread), then attached, finished and recorded in file order.
class OdDgDgnV7ToV8Resolver
{
public:
  virtual ~OdDgDgnV7ToV8Resolver() = default;
  // `type` is the type the record converts as; `is3d` the flag of the
  // model active when the walk met the record; `position` the record's
  // place in its list, for the report of a record that could not be
  // converted; `associationId` the record's (odDgV7AssociationId).
  void init(CRecHeader* record, const OdDgV7ToV8ConversionElementOrResolver& ownerItem, int type,
            bool referenceOrder, bool is3d, OdUInt32 position, OdUInt32 associationId);
  // Makes the element off the database; a failure drops it and keeps its
  // cause for the attach pass to report.
  void convert(OdDgDatabase* database, OdDgDgnV7ToV8Converter* converter);
  // Finds the element's owner (the owner's element, or the element of the
  // resolver that names it) and makes the kinds that place themselves; an
  // element whose owner gave nothing goes with it. True when there is an
  // element to register.
  bool attachToOwner(OdDgn7IOModuleImpl* module, OdDgDatabase* database, OdDgDgnV7ToV8Converter* converter,
                     const std::vector<OdDgDgnV7ToV8Resolver>& resolvers);
  // Adds the element to the owner attachToOwner found and finishes it as
  // the sequential road does. True for a cell or a text node, to be
  // finished once its components are in.
  bool registerElement(OdDgn7IOModuleImpl* module, OdDgDatabase* database, OdDgDgnV7ToV8Converter* converter);

  // Work the calling thread does in the attach pass instead of a worker.
  void setOnCallingThread() { m_onCallingThread = true; }
  // The record's vertices go once its element is made (odDgV7KeepsGeometry).
  void setReleasesGeometry(bool on) { m_releasesGeometry = on; }
  // The list the record is in, at `position`: a record nothing reads after
  // the attach can go from it whole.
  void setSourceList(CIsffRecordsList* list) { m_list = list; }
  // After the attach: when it was asked to and a worker made the element,
  // deletes the record (odDgV7RecordGoesOnceMade) or else frees its
  // vertices.
  void releaseGeometry();
  OdDgElementPtr element() const { return m_element; }
  OdDgV7ToV8ConversionElementOrResolver owner() const { return m_owner; }
  int type() const { return m_type; }
  OdUInt32 position() const { return m_position; }
  const OdString& failure() const { return m_failure; }

private:
  OdDgElementPtr ownerElement(OdDgDatabase* database, const std::vector<OdDgDgnV7ToV8Resolver>& resolvers) const;
  void dropElement(const OdString& cause);

  CRecHeader* m_record = nullptr;
  CIsffRecordsList* m_list = nullptr;
  OdDgElementPtr m_element;
  OdDgElementPtr m_ownerElement; // from attachToOwner to registerElement
  OdDgV7ToV8ConversionElementOrResolver m_owner;
  OdDgV7ConversionCall m_call;
  int m_type = 0;
  bool m_referenceOrder = false;
  bool m_is3d = false;
  bool m_onCallingThread = false;
  bool m_releasesGeometry = false;
  bool m_madeHere = false; // a worker made the element
  OdUInt32 m_position = 0;
  OdString m_failure;
};

class OdDgDgnV7ToV8MtConversionContext
{
public:
  OdDgDgnV7ToV8MtConversionContext(OdDgDatabase* database, OdDgDgnV7ToV8Converter* converter);
  virtual ~OdDgDgnV7ToV8MtConversionContext();
  OdDgDgnV7ToV8MtConversionContext(const OdDgDgnV7ToV8MtConversionContext&) = delete;
  OdDgDgnV7ToV8MtConversionContext& operator=(const OdDgDgnV7ToV8MtConversionContext&) = delete;

  int resolverCount() const { return static_cast<int>(m_resolvers.size()); }
  // Room for `count` resolvers at once: the list of a large file is not
  // grown by doubling to twice its size.
  void reserveResolvers(std::size_t count) { m_resolvers.reserve(count); }
  // Appends a copy; answers its index.
  int addResolver(const OdDgDgnV7ToV8Resolver& resolver);
  // Null outside the list.
  OdDgDgnV7ToV8Resolver* resolverAt(int index);
  // The next resolver no worker took yet (one atomic step), null at the end.
  OdDgDgnV7ToV8Resolver* nextResolver();
  void clear();
  // The attach pass, in file order; tags go to the module's list.
  void attachAndRegister(OdDgn7IOModuleImpl* module);
  // The cells and text nodes attached, in file order (odDgV7FinishComponents).
  void finishCells();
  int threadCount() const { return m_threadCount; }
  void setThreadCount(int count) { m_threadCount = count; }
  // False when there is no thread pool.
  bool runOnThreadPool();
  void runOnThisThread();
  OdDgDgnV7ToV8Converter* converter() const { return m_converter; }
  OdDgDatabase* database() const { return m_database; }
  bool is3d() const { return m_is3d; }
  void setIs3d(bool on) { m_is3d = on; }

private:
  OdDgDatabase* m_database;
  OdDgDgnV7ToV8Converter* m_converter;
  std::vector<OdDgDgnV7ToV8Resolver> m_resolvers;
  std::vector<OdDgElementId> m_toFinish;
  std::atomic<std::size_t> m_next{0};
  int m_threadCount = 0;
  bool m_is3d = false;
  // Made by the first run on the pool and kept for the walk's other runs;
  // it goes (its threads joined) with the context.
  OdApcQueuePtr m_queue;
  int m_queueThreads = 0;
};
