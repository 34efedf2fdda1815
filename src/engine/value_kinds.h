// The value kinds as types, for the engine's handler templates: each kind's
// element type, global buffer, how a value is taken from the next item and
// how a handler hands its result back under the calling protocol.
#pragma once

#include <cstdint>

#include "engine/exec.h"
#include "values/globals.h"

namespace engine {

// Assignment by reference for the handle kinds and sprite records: the
// target takes a reference to the source first, so self-assignment is safe.
template <typename T>
inline void assign_value(T& target, const T& source) {
  if constexpr (ValueTraits<T>::plain) {
    target = source;
  } else {
    ValueTraits<T>::retain(source);
    T old = target;
    target = source;
    ValueTraits<T>::release(old);
  }
}

template <ResultKind K>
struct Kind;

template <>
struct Kind<ResultKind::kNumber> {
  using T = double;
  static constexpr bool handle = false;
  static ValueBuffer<T>& buffer() { return g_numbers; }
  static T take() { return exec::double_param(); }
  static void release(T&) {}
};

template <>
struct Kind<ResultKind::kLogic> {
  using T = uint8_t;
  static constexpr bool handle = false;
  static ValueBuffer<T>& buffer() { return g_logic; }
  static T take() { return exec::run_logic(); }
  static void release(T&) {}
};

// The handle kinds and sprites: a value is taken into an owned holder that
// starts as the kind's empty value; release() drops the holder's reference.
template <typename V, ValueBuffer<V>& Buffer>
struct HandleKind {
  using T = V;
  static constexpr bool handle = true;
  static ValueBuffer<T>& buffer() { return Buffer; }
  static T take() {
    T value = ValueTraits<T>::empty();
    ValueTraits<T>::retain(value);
    exec::run_value(value);
    return value;
  }
  static void release(T& value) { ValueTraits<T>::release(value); }
};

template <>
struct Kind<ResultKind::kText> : HandleKind<Text, g_texts> {};
template <>
struct Kind<ResultKind::kIcon> : HandleKind<Icon, g_icons> {};
template <>
struct Kind<ResultKind::kMap> : HandleKind<Map, g_maps> {};
template <>
struct Kind<ResultKind::kPicture> : HandleKind<Picture, g_pictures> {};
template <>
struct Kind<ResultKind::kSprite> : HandleKind<Sprite, g_sprites> {};
template <>
struct Kind<ResultKind::kSound> : HandleKind<Sound, g_sounds> {};
template <>
struct Kind<ResultKind::kMusic> : HandleKind<Music, g_music> {};

// A value handler of kind K whose result is Source::get<K>() (the element
// itself, no new reference), with the protocol's signature for the kind:
// number long double(), logic uint8_t(), the others void(T& result).
template <ResultKind K, typename Source>
AnyHandler value_handler() {
  using T = typename Kind<K>::T;
  if constexpr (K == ResultKind::kNumber) {
    return exec::any(+[]() -> long double { return Source::template get<K>(); });
  } else if constexpr (K == ResultKind::kLogic) {
    return exec::any(+[]() -> uint8_t { return Source::template get<K>(); });
  } else {
    return exec::any(+[](T& result) { assign_value(result, Source::template get<K>()); });
  }
}

// Calls f(K) with the kind as a compile-time constant, for each of the nine
// value kinds; used to fill per-kind tables.
template <typename F>
void for_each_value_kind(F&& f) {
  f.template operator()<ResultKind::kNumber>();
  f.template operator()<ResultKind::kLogic>();
  f.template operator()<ResultKind::kText>();
  f.template operator()<ResultKind::kIcon>();
  f.template operator()<ResultKind::kMap>();
  f.template operator()<ResultKind::kPicture>();
  f.template operator()<ResultKind::kSprite>();
  f.template operator()<ResultKind::kSound>();
  f.template operator()<ResultKind::kMusic>();
}

}  // namespace engine
