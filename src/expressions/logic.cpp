// The logic operators and comparisons, and their translation table.
#include "expressions/logic.h"

#include <unordered_map>

#include "engine/control_flow.h"
#include "engine/value_kinds.h"
#include "expressions/operand_shapes.h"
#include "values/text.h"

using namespace values;
using namespace engine;
using engine::Conditional;

namespace expressions {

namespace {

using enum ResultKind;

// Where the operands of an n-ary item end: the compiler gives the first
// operand's first item the distance to the end of them all. Read on entry,
// before any operand runs.
ExecItem* operands_end() { return engine::ep + engine::ep->skip; }

// ---- Logic operators -------------------------------------------------------

// and stops at the first false operand, or at the first true one.
template <bool kDeciding>
uint8_t short_circuit() {
  int32_t count = engine::self().data1 + 1;
  ExecItem* end = operands_end();
  while (count-- > 0) {
    if ((engine::run_logic() != 0) == kDeciding) {
      engine::ep = end;
      return kDeciding;
    }
  }
  return !kDeciding;
}

uint8_t logic_xor() {
  int32_t count = engine::self().data1 + 1;
  uint8_t odd = 0;
  while (count-- > 0) odd ^= engine::run_logic() != 0;
  return odd;
}

uint8_t logic_not() { return engine::run_logic() == 0; }

// ---- Number comparisons ------------------------------------------------------
//
// Each relation says whether a pair (earlier, later) passes. An ordered
// comparison with not-a-number is false, so the form of each test fixes how
// not-a-number counts: passing for =, <= and <, failing for <>, >= and >.
// With one operand x the pair is (x, 0). The earlier value is kept as a
// double, the later one is compared as evaluated.

struct Equal {  // every later operand equals the first
  static constexpr bool kKeepsFirst = true;
  static bool pass(long double earlier, long double later) {
    return !(later < earlier) && !(later > earlier);
  }
};
struct NotEqual {  // each operand differs from the one before it
  static constexpr bool kKeepsFirst = false;
  static bool pass(long double earlier, long double later) {
    return later < earlier || later > earlier;
  }
};
struct NonIncreasing {  // >=
  static constexpr bool kKeepsFirst = false;
  static bool pass(long double earlier, long double later) { return later <= earlier; }
};
struct NonDecreasing {  // <=
  static constexpr bool kKeepsFirst = false;
  static bool pass(long double earlier, long double later) { return !(later < earlier); }
};
struct Decreasing {  // >
  static constexpr bool kKeepsFirst = false;
  static bool pass(long double earlier, long double later) { return later < earlier; }
};
struct Increasing {  // <
  static constexpr bool kKeepsFirst = false;
  static bool pass(long double earlier, long double later) { return !(later <= earlier); }
};

template <typename Relation>
uint8_t compare_numbers() {
  int32_t more = engine::self().data1;
  ExecItem* end = operands_end();
  double kept = engine::double_param();
  while (more-- > 0) {
    long double value = engine::run_number();
    if (!Relation::pass(kept, value)) {
      engine::ep = end;
      return 0;
    }
    if (!Relation::kKeepsFirst) kept = static_cast<double>(value);
  }
  return 1;
}

// Two operands of known shapes (operand_shapes.h): both run, so the
// pointer ends after them whatever the outcome.
template <typename Relation>
struct CompareTwo {
  template <Operand A, Operand B>
  static uint8_t run() {
    auto kept = first_operand<A, is_stored(B)>();
    return Relation::pass(kept, next_operand<B>());
  }
};

template <typename Relation>
AnyHandler refine_comparison(ExecItem* header, ExecItem* last_operand) {
  return refine_by_shapes<CompareTwo<Relation>>(header, last_operand);
}

// ---- Comparisons performed by if and while -----------------------------------
//
// An if or while whose condition is a comparison of two numbers of known
// shapes performs it in its own handler (engine::if_on, engine::while_on):
// the condition is the comparison's shape handler, inlined, so that one
// indirect call per test goes.

// What run_logic() does on the comparison's items.
template <typename Relation>
struct InPlace {
  template <Operand A, Operand B>
  static uint8_t run() {
    ++engine::ep;  // the comparison's own item
    return CompareTwo<Relation>::template run<A, B>();
  }
};

template <typename Relation, Conditional S>
struct Fused {
  template <Operand A, Operand B>
  static constexpr auto run =
      S == Conditional::kIf ? engine::if_on<InPlace<Relation>::template run<A, B>>
                            : engine::while_on<InPlace<Relation>::template run<A, B>>;
};

struct FusedForms {
  AnyHandler if_form;
  AnyHandler while_form;
};
using FusedTable = std::unordered_map<AnyHandler, FusedForms>;

template <typename... Relations>
FusedTable fused_table() {
  FusedTable table;
  auto add = [&table]<typename Relation>() {
    static constexpr auto kConditions = shape_handlers<CompareTwo<Relation>>();
    static constexpr auto kIfs = shape_handlers<Fused<Relation, Conditional::kIf>>();
    static constexpr auto kWhiles = shape_handlers<Fused<Relation, Conditional::kWhile>>();
    for (size_t i = 0; i < kConditions.size(); ++i) {
      table.emplace(engine::any(kConditions[i]),
                    FusedForms{engine::any(kIfs[i]), engine::any(kWhiles[i])});
    }
  };
  (add.template operator()<Relations>(), ...);
  return table;
}

// An engine::ConditionFuser for the two-number comparisons of every shape.
AnyHandler fuse_comparison(Conditional statement, AnyHandler condition) {
  static const FusedTable kTable =
      fused_table<Equal, NotEqual, NonIncreasing, NonDecreasing, Decreasing, Increasing>();
  auto found = kTable.find(condition);
  if (found == kTable.end()) return nullptr;
  return statement == Conditional::kIf ? found->second.if_form : found->second.while_form;
}

template <typename Relation>
uint8_t compare_number_with_zero() {
  return Relation::pass(engine::run_number(), 0.0L);
}

// ---- Comparisons of texts and handles ----------------------------------------
//
// Each operand is evaluated into a temporary of its kind and released when
// it is no longer needed. A relation gives the test of a pair and the test of
// a single operand.

struct TextEqual {
  static constexpr bool kKeepsFirst = true;
  static bool pass(Text earlier, Text later) { return text_equal(earlier, later); }
  static bool single(Text t) { return text_length(t) == 0; }
};

// Strictly descending by the collation of the user's locale.
struct TextDescending {
  static constexpr bool kKeepsFirst = false;
  static bool pass(Text earlier, Text later) { return !text_less_or_equal(earlier, later); }
  static bool single(Text t) { return text_length(t) != 0; }
};

// Handles compare by the block they refer to, sprites by their data block.
template <typename Block>
const void* block_of(Block* handle) {
  return handle;
}
const void* block_of(const Sprite& sprite) { return sprite.data; }

template <typename T>
struct SameBlock {
  static constexpr bool kKeepsFirst = true;
  static bool pass(const T& earlier, const T& later) {
    return block_of(earlier) == block_of(later);
  }
  static bool single(const T& value) {
    return block_of(value) == block_of(ValueTraits<T>::empty());
  }
};

template <ResultKind K, typename Relation>
uint8_t compare_values() {
  using Kind = engine::Kind<K>;
  int32_t more = engine::self().data1;
  ExecItem* end = operands_end();
  typename Kind::T kept = Kind::take();
  bool pass = true;
  while (pass && more-- > 0) {
    typename Kind::T value = Kind::take();
    pass = Relation::pass(kept, value);
    if (Relation::kKeepsFirst) {
      Kind::release(value);
    } else {
      Kind::release(kept);
      kept = value;
    }
  }
  Kind::release(kept);
  if (!pass) engine::ep = end;
  return pass;
}

template <ResultKind K, typename Relation>
uint8_t test_single_value() {
  using Kind = engine::Kind<K>;
  typename Kind::T value = Kind::take();
  bool pass = Relation::single(value);
  Kind::release(value);
  return pass;
}

// ---- Translation table -------------------------------------------------------

template <typename Relation>
engine::Translation number_comparison(int32_t id) {
  return engine::nary(id, kLogic, compare_numbers<Relation>, compare_number_with_zero<Relation>,
                      kNumber, refine_comparison<Relation>);
}

template <ResultKind K, typename Relation>
engine::Translation value_comparison(int32_t id) {
  return engine::nary(id, kLogic, compare_values<K, Relation>, test_single_value<K, Relation>, K);
}

template <ResultKind K>
engine::Translation identity_comparison(int32_t id) {
  return value_comparison<K, SameBlock<typename engine::Kind<K>::T>>(id);
}

// true (65) and false (66) are constants of the engine's literal table.
const engine::Translation kTable[] = {
    engine::nary(35, kLogic, short_circuit<false>, engine::forward_logic, kLogic),  // and
    engine::nary(36, kLogic, short_circuit<true>, engine::forward_logic, kLogic),   // or
    engine::nary(37, kLogic, logic_xor, engine::forward_logic, kLogic),
    engine::params(38, kLogic, logic_not, engine::one_child<kLogic>()),
    number_comparison<Equal>(29),
    number_comparison<NotEqual>(30),
    number_comparison<NonIncreasing>(31),  // >=
    number_comparison<NonDecreasing>(32),  // <=
    number_comparison<Decreasing>(33),     // >
    number_comparison<Increasing>(34),     // <
    value_comparison<ResultKind::kText, TextEqual>(239),
    value_comparison<ResultKind::kText, TextDescending>(288),
    identity_comparison<ResultKind::kIcon>(240),
    identity_comparison<ResultKind::kMap>(643),
    identity_comparison<ResultKind::kPicture>(644),
    identity_comparison<ResultKind::kSprite>(645),
    identity_comparison<ResultKind::kSound>(646),
    identity_comparison<ResultKind::kMusic>(647),
};

}  // namespace

void register_logic_translations() {
  engine::add_translations(kTable);
  engine::set_condition_fuser(fuse_comparison);
}

}  // namespace expressions
