#include "core/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace core {

namespace {

// Reserved address space is not charged against the system's commit limit
// until its pages are made writable.
constexpr int kReserveFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;

}  // namespace

bool system_pages_fit() { return sysconf(_SC_PAGESIZE) == static_cast<long>(kPageSize); }

std::uintptr_t pages_find_free_region() {
  // Twice the size always contains an aligned region.
  void* probe = mmap(nullptr, 2 * kRegionSize, PROT_NONE, kReserveFlags, -1, 0);
  if (probe == MAP_FAILED) return 0;
  munmap(probe, 2 * kRegionSize);
  auto address = reinterpret_cast<std::uintptr_t>(probe);
  return (address + kRegionSize - 1) & ~(kRegionSize - 1);
}

PageReservation pages_reserve_at(std::uintptr_t address, std::size_t size) {
  auto* wanted = reinterpret_cast<void*>(address);
  void* got = mmap(wanted, size, PROT_NONE, kReserveFlags | MAP_FIXED_NOREPLACE, -1, 0);
  if (got == wanted) return PageReservation::kReserved;
  if (got == MAP_FAILED)
    return errno == ENOMEM ? PageReservation::kRefused : PageReservation::kTaken;
  // Kernels before 4.17 take the address as a mere hint.
  munmap(got, size);
  return PageReservation::kTaken;
}

void* pages_reserve_anywhere(std::size_t size) {
  void* got = mmap(nullptr, size, PROT_NONE, kReserveFlags, -1, 0);
  return got == MAP_FAILED ? nullptr : got;
}

bool pages_commit(void* start, std::size_t size) {
  return mprotect(start, size, PROT_READ | PROT_WRITE) == 0;
}

void pages_decommit(void* start, std::size_t size) {
  madvise(start, size, MADV_DONTNEED);
  // When the system cannot split the mapping to remove access, the pages
  // stay accessible but their memory is already given back; nothing is lost.
  mprotect(start, size, PROT_NONE);
}

void pages_release(void* start, std::size_t size) { munmap(start, size); }

}  // namespace core
