#include "ui/dialog_functions.h"

#include "expressions/domain_entries.h"

using namespace engine;
using namespace expressions;

namespace ui {

namespace {

constexpr Param kDialogBoxParams[] = {
    slot(ResultKind::kText, 519),         // caption
    slot(ResultKind::kText, 518),         // text
    slot(ResultKind::kNumber, 520, 0.0),  // icon
    slot(ResultKind::kNumber, 521, 0.0),  // buttons
    slot(ResultKind::kNumber, 522, 1.0),  // default button
};
constexpr Param kInputDialogParams[] = {
    slot(ResultKind::kText, 519),  // caption
    slot(ResultKind::kText, 525),  // line 1
    slot(ResultKind::kText, 526),  // line 2
    slot(ResultKind::kText, 527),  // line 3
    slot(ResultKind::kText, 528),  // initial text
};
constexpr Param kFileDialogParams[] = {
    slot(ResultKind::kText, 519),  // caption
    slot(ResultKind::kText, 721),  // names of the file types
    slot(ResultKind::kText, 719),  // their masks
    slot(ResultKind::kText, 720),  // initial file name
};

const Translation kEntries[] = {
    // The number of the button pressed, the text typed, the file chosen.
    entry_slots(517, ResultKind::kNumber, kDialogBoxParams),  // dialog_box
    entry_slots(524, ResultKind::kText, kInputDialogParams),  // dialog_input
    entry_slots(715, ResultKind::kText, kFileDialogParams),   // dialog_open
    entry_slots(716, ResultKind::kText, kFileDialogParams),   // dialog_save
};

}  // namespace

void register_dialog_translations() { entries_register(kEntries); }

}  // namespace ui
