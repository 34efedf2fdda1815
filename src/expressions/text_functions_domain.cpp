// Compiler entries of the text functions that belong to other domains. Each
// entry fixes the parameters the compiler gives the item; the handler comes
// from the domain's own module and is filled in here. An entry whose handler
// is still missing is not registered, so its items compile to nothing and
// their parents fall back to their defaults.
//
// Not listed, because their modules register them together with their
// command forms or siblings: caption, console_in, command_line, command_par,
// program_file and the date texts (date_text_dmy ...).
#include "expressions/domain_entries.h"
#include "expressions/text_functions.h"
#include "values/static_text.h"

using namespace values;
using namespace engine;

namespace expressions {

namespace {

constexpr ResultKind kText = ResultKind::kText;

// The handler of an entry whose domain has not supplied one yet.
constexpr ValueHandler<Text> kPending = nullptr;

engine::Translation leaf(int32_t id, ValueHandler<Text> handler = kPending) {
  return entry_leaf(id, kText, engine::any(handler));
}

engine::Translation slots(int32_t id, std::span<const engine::Param> params,
                          ValueHandler<Text> handler = kPending) {
  return entry_slots(id, kText, params, engine::any(handler));
}

// file_list: the masks, separated by semicolons; "*.*" when left out, which
// differs from an empty text given on purpose (that lists nothing).
constexpr engine::Param kMasksParam = engine::child(kText);
StaticText g_all_files("*.*");
void all_files_masks(Text& result) { text_assign(result, g_all_files.text()); }

engine::Translation file_list(int32_t id, ValueHandler<Text> handler = kPending) {
  return entry_optional(id, kText, kMasksParam, engine::any(handler), engine::any(all_files_masks));
}

constexpr engine::Param kInputDialogParams[] = {
    engine::slot(kText, 519),  // caption
    engine::slot(kText, 525),  // line 1
    engine::slot(kText, 526),  // line 2
    engine::slot(kText, 527),  // line 3
    engine::slot(kText, 528),  // initial text
};
constexpr engine::Param kFileDialogParams[] = {
    engine::slot(kText, 519),  // caption
    engine::slot(kText, 721),  // names of the file types
    engine::slot(kText, 719),  // their masks
    engine::slot(kText, 720),  // initial file name
};

const engine::Translation kDomain[] = {
    // Main window: the status line.
    leaf(294),
    // Windows and controls: text of the selected item, font name, installed
    // fonts.
    leaf(600),
    leaf(744),
    leaf(745),
    // Keyboard: a typed character, without and with waiting.
    leaf(126),
    leaf(348),
    // Dialogs.
    slots(524, kInputDialogParams),
    slots(715, kFileDialogParams),
    slots(716, kFileDialogParams),
    // Files: current directory, volume label, file names, texts read from
    // the read file, file lists, the read file's alias.
    leaf(443),
    leaf(446),
    leaf(448),
    leaf(449),
    leaf(474),
    leaf(475),
    leaf(476),
    file_list(642),
    leaf(751),
};

}  // namespace

std::span<const engine::Translation> text_domain_entries() { return kDomain; }

const engine::Translation* text_domain_entry(int32_t id) { return entries_find(kDomain, id); }

}  // namespace expressions
