// ValueBuffer: a growable array of values of one kind. The global buffers hold
// the program's variables and constants by index from the start and, during
// calls, the locals of running functions at the end. The same template serves
// as the run-time's integer and byte work arrays.
//
// A buffer never reports failure: reads outside the used range yield the
// kind's empty value, writes outside it do nothing, and allocation goes
// through the run-time allocator, which ends the process when memory runs out.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/memory.h"

namespace values {

// Per-element-type behaviour. A specialisation provides:
//   static constexpr bool plain;            // stored in place, no references
//   static constexpr int32_t first_capacity;
//   static T empty();                       // the kind's empty value
// and for non-plain kinds also
//   static void retain(const T&);           // take one reference
//   static void release(T&);                // drop one reference
template <typename T>
struct ValueTraits;

template <>
struct ValueTraits<double> {
  static constexpr bool plain = true;
  static constexpr int32_t first_capacity = 512;
  static double empty() { return 0.0; }
};

// Logic values and the byte work array.
template <>
struct ValueTraits<uint8_t> {
  static constexpr bool plain = true;
  static constexpr int32_t first_capacity = 4096;
  static uint8_t empty() { return 0; }
};

// The integer work array; its constructor fills with -1, reads outside give 0.
template <>
struct ValueTraits<int32_t> {
  static constexpr bool plain = true;
  static constexpr int32_t first_capacity = 1024;
  static int32_t empty() { return 0; }
};

// Element of the list-descriptor buffer.
struct ListDescriptor {
  int32_t index = 0;     // current index
  int32_t size = 1;      // number of elements of the list
  int32_t step = 0;      // automatic increment
  int32_t reserved = 0;  // always 0
};

template <>
struct ValueTraits<ListDescriptor> {
  static constexpr bool plain = true;
  static constexpr int32_t first_capacity = 256;
  static ListDescriptor empty() { return {}; }
};

// Traits for handle kinds: a handle is a pointer to a block whose first field
// is the reference count `refs`. Block provides `static Block* empty_block()`
// (the shared empty value) and `static void free_block(Block*)`.
template <typename Block>
struct HandleTraits {
  static constexpr bool plain = false;
  static constexpr int32_t first_capacity = 1024;
  static Block* empty() { return Block::empty_block(); }
  static void retain(Block* const& b) { ++b->refs; }
  static void release(Block*& b) {
    if (--b->refs == 0) Block::free_block(b);
  }
};

template <typename T, typename Traits = ValueTraits<T>>
struct ValueBuffer {
  static_assert(std::is_trivially_copyable_v<T>, "buffers move elements bytewise");

  T* data = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;

  // The element, or the empty value outside 0..count-1 (no new reference).
  T get(int32_t index) const {
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(count) ? data[index]
                                                                       : Traits::empty();
  }

  // Replaces an element in range; the new value gains a reference first, so
  // assigning an element to itself is safe.
  void set(int32_t index, const T& value) {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(count)) return;
    if constexpr (!Traits::plain) {
      Traits::retain(value);
      T old = data[index];
      data[index] = value;
      Traits::release(old);
    } else {
      data[index] = value;
    }
  }

  // Appends a value (taking a reference) and returns its index.
  int32_t add(const T& value) {
    if constexpr (!Traits::plain) Traits::retain(value);
    T copy = value;  // value may live in data, which grow() can move
    grow();
    data[count] = copy;
    return count++;
  }

  int32_t add_empty() { return add(Traits::empty()); }

  // Appends a copy of element source (read after any growth), or the empty value.
  int32_t add_copy_of(int32_t source) {
    bool valid = static_cast<uint32_t>(source) < static_cast<uint32_t>(count);
    grow();
    T value = valid ? data[source] : Traits::empty();
    if constexpr (!Traits::plain) Traits::retain(value);
    data[count] = value;
    return count++;
  }

  // Appends n copies (at least one) of element source; index of the first.
  int32_t add_copies_of(int32_t source, int32_t n) {
    bool valid = static_cast<uint32_t>(source) < static_cast<uint32_t>(count);
    int32_t first = count;
    if (n < 1) n = 1;
    for (int32_t i = 0; i < n; ++i) {
      grow();
      T value = valid ? data[source] : Traits::empty();
      if constexpr (!Traits::plain) Traits::retain(value);
      data[count++] = value;
    }
    return first;
  }

  // Removes the last n elements (n clamped to count), releasing the last first.
  void drop_last(int32_t n) {
    if (n > count) n = count;
    if (n <= 0) return;
    if constexpr (!Traits::plain) {
      for (int32_t i = 0; i < n; ++i) Traits::release(data[--count]);
    } else {
      count -= n;
    }
  }

  // Plain kinds: lowers the count by n (not below 0) without releasing. A
  // negative n would raise the count over unwritten or unallocated elements,
  // so it does nothing.
  void shorten(int32_t n) {
    static_assert(Traits::plain);
    if (n <= 0) return;
    count = n < count ? count - n : 0;
  }

  // Plain kinds: sets the count (a negative n counts as 0), growing storage by
  // the sizing rule; new elements are left uninitialised.
  void set_count(int32_t n) {
    static_assert(Traits::plain);
    if (n < 0) n = 0;
    count = n;
    if (n > capacity) {
      capacity = sizeof(T) == 1 ? (n + 8192) / 4096 * 4096 : (n + 2048) / 1024 * 1024;
      data = static_cast<T*>(
          core::mem_reallocate(data, static_cast<std::ptrdiff_t>(capacity) * sizeof(T)));
    }
  }

  void insert_at(int32_t position, const T& value) {
    static_assert(Traits::plain);
    T copy = value;
    if (position > count) position = count;
    if (position < 0) position = 0;
    set_count(count + 1);
    std::memmove(data + position + 1, data + position, (count - 1 - position) * sizeof(T));
    data[position] = copy;
  }

  void remove_at(int32_t position) {
    static_assert(Traits::plain);
    if (static_cast<uint32_t>(position) >= static_cast<uint32_t>(count)) return;
    std::memmove(data + position, data + position + 1, (count - 1 - position) * sizeof(T));
    --count;
  }

  // Releases every element and the storage (temporary work arrays).
  void destroy() {
    drop_last(count);
    core::mem_free(data);
    data = nullptr;
    capacity = 0;
  }

  // Element access in range, for code that has already checked the index.
  T& operator[](int32_t index) { return data[index]; }
  const T& operator[](int32_t index) const { return data[index]; }

 private:
  // Makes room for one more element: doubling, or the kind's first capacity.
  void grow() {
    if (count < capacity) return;
    capacity = capacity ? capacity * 2 : Traits::first_capacity;
    data = static_cast<T*>(
        core::mem_reallocate(data, static_cast<std::ptrdiff_t>(capacity) * sizeof(T)));
  }
};

// Work arrays are created with a count and a fill value: integers with -1,
// bytes with 0, storage sized by the set_count rule.
template <typename T>
ValueBuffer<T> make_work_array(int32_t n, T fill) {
  ValueBuffer<T> buffer;
  buffer.set_count(n);
  for (int32_t i = 0; i < n; ++i) buffer.data[i] = fill;
  return buffer;
}

}  // namespace values
