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
  if constexpr (values::ValueTraits<T>::plain) {
    target = source;
  } else {
    values::ValueTraits<T>::retain(source);
    T old = target;
    target = source;
    values::ValueTraits<T>::release(old);
  }
}

template <ResultKind K>
struct Kind;

template <>
struct Kind<ResultKind::kNumber> {
  using T = double;
  static constexpr bool handle = false;
  static values::ValueBuffer<T>& buffer() { return values::g_numbers; }
  static T take() { return engine::double_param(); }
  static void release(T&) {}
};

template <>
struct Kind<ResultKind::kLogic> {
  using T = uint8_t;
  static constexpr bool handle = false;
  static values::ValueBuffer<T>& buffer() { return values::g_logic; }
  static T take() { return engine::run_logic(); }
  static void release(T&) {}
};

// The handle kinds and sprites: a value is taken into an owned holder that
// starts as the kind's empty value; release() drops the holder's reference.
template <typename V, values::ValueBuffer<V>& Buffer>
struct HandleKind {
  using T = V;
  static constexpr bool handle = true;
  static values::ValueBuffer<T>& buffer() { return Buffer; }
  static T take() {
    T value = values::ValueTraits<T>::empty();
    values::ValueTraits<T>::retain(value);
    engine::run_value(value);
    return value;
  }
  static void release(T& value) { values::ValueTraits<T>::release(value); }
};

template <>
struct Kind<ResultKind::kText> : HandleKind<values::Text, values::g_texts> {};
template <>
struct Kind<ResultKind::kIcon> : HandleKind<values::Icon, values::g_icons> {};
template <>
struct Kind<ResultKind::kMap> : HandleKind<values::Map, values::g_maps> {};
template <>
struct Kind<ResultKind::kPicture> : HandleKind<values::Picture, values::g_pictures> {};
template <>
struct Kind<ResultKind::kSprite> : HandleKind<values::Sprite, values::g_sprites> {};
template <>
struct Kind<ResultKind::kSound> : HandleKind<values::Sound, values::g_sounds> {};
template <>
struct Kind<ResultKind::kMusic> : HandleKind<values::Music, values::g_music> {};

// A value handler of kind K whose result is Source::get<K>() (the element
// itself, no new reference), with the protocol's signature for the kind:
// number long double(), logic uint8_t(), the others void(T& result).
template <ResultKind K, typename Source>
AnyHandler value_handler() {
  using T = typename Kind<K>::T;
  if constexpr (K == ResultKind::kNumber) {
    return engine::any(+[]() -> long double { return Source::template get<K>(); });
  } else if constexpr (K == ResultKind::kLogic) {
    return engine::any(+[]() -> uint8_t { return Source::template get<K>(); });
  } else {
    return engine::any(+[](T& result) { assign_value(result, Source::template get<K>()); });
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
