#pragma once
// A compound-file callback block over a byte vector, for the tests, the fuzz
// target and the benchmark: files in memory instead of on disk.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "OdCompoundFile.h"

namespace cfbmemory
{
struct State
{
  std::vector<std::uint8_t>* bytes;
  std::size_t position;
};

inline State& stateOf(SSRWIS* block)
{
  return *static_cast<State*>(block->userHandle);
}

// A position beyond the end reads nothing.
inline std::size_t read(void* buffer, std::size_t size, std::size_t count, SSRWIS* block)
{
  State& m = stateOf(block);
  const std::size_t left = m.bytes->size() - std::min(m.bytes->size(), m.position);
  const std::size_t n = size ? std::min(count, left / size) : 0;
  if (n)
    std::memcpy(buffer, m.bytes->data() + m.position, n * size);
  m.position += n * size;
  return n;
}
inline std::size_t write(const void* buffer, std::size_t size, std::size_t count, SSRWIS* block)
{
  State& m = stateOf(block);
  const std::size_t n = size * count;
  if (m.bytes->size() < m.position + n)
    m.bytes->resize(m.position + n);
  if (n)
    std::memcpy(m.bytes->data() + m.position, buffer, n);
  m.position += n;
  return count;
}
inline int close(SSRWIS* block)
{
  delete static_cast<State*>(block->userHandle);
  block->userHandle = nullptr;
  return 0;
}
inline int seek(SSRWIS* block, OdInt64 offset, int origin)
{
  State& m = stateOf(block);
  const OdInt64 base = origin == 0 ? 0 : origin == 1 ? OdInt64(m.position) : OdInt64(m.bytes->size());
  if (base + offset < 0)
    return -1;
  m.position = std::size_t(base + offset);
  return 0;
}
inline OdInt64 tell(SSRWIS* block)
{
  return OdInt64(stateOf(block).position);
}
inline int setSize(SSRWIS* block, OdUInt64 size)
{
  stateOf(block).bytes->resize(std::size_t(size));
  return 0;
}
} // namespace cfbmemory

// The block comes from malloc() as the kit requires; the kit frees it on
// close, the caller after a failed open or create.
inline SSRWIS* memoryBlock(std::vector<std::uint8_t>* bytes)
{
  auto* block = static_cast<SSRWIS*>(std::calloc(1, sizeof(SSRWIS)));
  *block = SSRWIS{new cfbmemory::State{bytes, 0}, cfbmemory::read, cfbmemory::write, cfbmemory::close,
                  cfbmemory::seek, cfbmemory::tell, cfbmemory::setSize};
  return block;
}
