// The virtual-memory operations under the allocator: address space reserved
// without access, pages committed (made usable) and decommitted (given back
// to the system while the address range stays reserved) inside it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kRegionSize = std::size_t{1} << 20;

// True when the system's page size is the allocator's 4096 bytes.
bool system_pages_fit();

// The region-aligned address of a free region-sized range of address space,
// as the system would place a new mapping; 0 when there is none. The range
// is not kept reserved.
std::uintptr_t pages_find_free_region();

enum class PageReservation {
  kReserved,  // the range is reserved
  kTaken,     // some of it is already in use
  kRefused,   // the system gives no more address space (a limit, or none left)
};

// Reserves size bytes at exactly this address, without access.
PageReservation pages_reserve_at(std::uintptr_t address, std::size_t size);

// Reserves size bytes wherever the system places them; null on failure.
void* pages_reserve_anywhere(std::size_t size);

// Makes reserved pages readable and writable (zero-filled on first use).
bool pages_commit(void* start, std::size_t size);

// Returns the pages' memory to the system and removes access.
void pages_decommit(void* start, std::size_t size);

// Gives back a reservation, committed pages included.
void pages_release(void* start, std::size_t size);

}  // namespace core
