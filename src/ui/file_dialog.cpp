// The dialogs that choose a file to open or to save: the program's file
// name gives the directory shown first, the name and an extension; lines of
// names and masks give the filters.
#include <algorithm>
#include <cstring>

#include "core/memory.h"
#include "platform/dialogs.h"
#include "system/paths.h"
#include "ui/control_text.h"
#include "ui/dialog_support.h"
#include "ui/dialogs.h"
#include "values/language.h"
#include "values/utf8_text.h"

using namespace platform;
using namespace values;

namespace ui {

namespace {

Text trimmed(Text text) {
  Text t = text_copy(text);
  text_trim_left(t);
  text_trim_right(t);
  return t;
}

// A mask line without the spaces in it and the ";" around it.
Text clean_mask(Text line) {
  Text mask = trimmed(line);
  text_make_unique(mask);
  int32_t out = 0;
  for (int32_t i = 0; i < text_length(mask); ++i)
    if (text_chars(mask)[i] != ' ') mask->chars[out++] = text_chars(mask)[i];
  text_set_length(mask, out);
  int32_t start = 0, end = text_length(mask);
  while (start < end && text_chars(mask)[start] == ';') ++start;
  while (end > start && text_chars(mask)[end - 1] == ';') --end;
  Text result = text_mid(mask, start, end - start);
  text_release(mask);
  return result;
}

// The extension a mask gives: after its first "." up to its first ";", if
// that holds no "*"; empty when none.
Text mask_extension(Text mask) {
  const int32_t dot = text_find_char(mask, '.');
  if (dot < 0) return text_from_chars("", 0);
  int32_t end = dot + 1;
  while (end < text_length(mask) && text_chars(mask)[end] != ';') ++end;
  Text extension = text_mid(mask, dot + 1, end - dot - 1);
  if (text_find_char(extension, '*') >= 0) text_clear(extension);
  return extension;
}

// Whether the mask, in capitals and followed by ";", holds "." + the
// extension + ";" in capitals.
bool mask_has_extension(Text mask, Text extension) {
  Text haystack = text_concat_chars(mask, ";");
  text_upper(haystack);
  Text needle = text_concat_char_text('.', extension);
  text_append_chars(needle, ";");
  text_upper(needle);
  const bool found = text_find(haystack, needle) >= 0;
  text_release(haystack);
  text_release(needle);
  return found;
}

}  // namespace

void file_dialog_setup(Text names, Text masks, Text file_name, FileDialogSetup& setup) {
  // The directory: up to the last backslash (a root keeps it), or up to a
  // drive's colon; the name keeps what follows.
  Text name = trimmed(file_name);
  const int32_t slash = text_find_char_last(name, '\\');
  const int32_t colon = text_find_char(name, ':');
  if (slash >= 0) {
    const bool root = slash == 0 || (slash == 2 && text_chars(name)[1] == ':');
    setup.directory = text_left(name, root ? slash + 1 : slash);
    text_delete(name, 0, slash + 1);
  } else if (colon >= 0) {
    setup.directory = text_left(name, colon + 1);
    text_delete(name, 0, colon + 1);
  } else {
    setup.directory = sys::current_directory();
  }

  // The extension, unless it is a mask's.
  Text extension = text_from_chars("", 0);
  const int32_t dot = text_find_char(name, '.');
  if (dot >= 0) {
    text_release(extension);
    extension = text_mid(name, dot + 1, text_length(name) - dot - 1);
    text_set_length(name, dot);
    if (text_find_char(extension, '*') >= 0) text_clear(extension);
  }
  setup.name = name;

  // The filters, one for each line of the names or the masks.
  const int32_t count =
      std::max({text_line_count(names), text_line_count(masks), static_cast<int32_t>(1)});
  setup.filter_count = count;
  setup.filter_names =
      static_cast<Text*>(core::mem_allocate(static_cast<std::ptrdiff_t>(count) * sizeof(Text)));
  setup.filter_masks =
      static_cast<Text*>(core::mem_allocate(static_cast<std::ptrdiff_t>(count) * sizeof(Text)));
  for (int32_t k = 0; k < count; ++k) {
    Text line = text_line(names, k);
    Text filter = trimmed(line);
    text_release(line);
    if (text_length(filter) == 0) {
      text_release(filter);
      filter = language_text(language_row(g_language.current_row).all_files);
      text_append_chars(filter, " (*.*)");
    }
    setup.filter_names[k] = filter;
    line = text_line(masks, k);
    Text mask = clean_mask(line);
    text_release(line);
    if (text_length(mask) == 0) {
      text_release(mask);
      mask = text_from_chars("*.*");
    }
    setup.filter_masks[k] = mask;
  }

  // Without an extension of its own, the first mask with one gives it.
  int32_t remembered = -1;
  Text remembered_extension = nullptr;
  if (text_length(extension) == 0) {
    for (int32_t k = 0; k < count && remembered < 0; ++k) {
      Text e = mask_extension(setup.filter_masks[k]);
      if (text_length(e) > 0) {
        remembered = k;
        remembered_extension = e;
      } else {
        text_release(e);
      }
    }
  }

  // The filter shown first: the last one with the name's extension; else
  // the one that gave an extension, which becomes the default; else the
  // first, and no default extension.
  setup.initial_filter = -1;
  if (text_length(extension) > 0)
    for (int32_t k = 0; k < count; ++k)
      if (mask_has_extension(setup.filter_masks[k], extension)) setup.initial_filter = k;
  if (setup.initial_filter >= 0) {
    setup.default_extension = extension;
  } else {
    text_release(extension);
    if (remembered >= 0) {
      setup.initial_filter = remembered;
      setup.default_extension = remembered_extension;
      remembered_extension = nullptr;
    } else {
      setup.initial_filter = 0;
      setup.default_extension = text_from_chars("", 0);
    }
  }
  if (remembered_extension) text_release(remembered_extension);
}

void file_dialog_setup_release(FileDialogSetup& setup) {
  for (Text* t : {&setup.directory, &setup.name, &setup.default_extension})
    if (*t) text_release(*t);
  for (int32_t k = 0; k < setup.filter_count; ++k) {
    text_release(setup.filter_names[k]);
    text_release(setup.filter_masks[k]);
  }
  core::mem_free(setup.filter_names);
  core::mem_free(setup.filter_masks);
  setup = FileDialogSetup{};
}

Text file_dialog(bool save, Text caption, Text names, Text masks, Text file_name) {
  dialog_prepare();
  const char* what = save ? "save dialog" : "open dialog";
  DialogAnswer answer;
  if (dialog_answer(save ? DialogKind::save_file : DialogKind::open_file, answer)) {
    if (answer.kind == DialogAnswer::Kind::file)
      return text_of_utf8(answer.utf8, answer.length, false);
    if (answer.kind != DialogAnswer::Kind::cancel)
      dialog_unanswered(what, caption, true, "no file");
    return text_from_chars("", 0);
  }
  if (!dialogs_shown()) {
    dialog_unanswered(what, caption, false, "no file");
    return text_from_chars("", 0);
  }

  FileDialogSetup setup{};
  file_dialog_setup(names, masks, file_name, setup);
  // The directory as the window system names it; one that cannot be mapped
  // is the current directory.
  char directory[sys::kPathRoom];
  if (!sys::path_to_linux(setup.directory, directory, sys::kPathRoom)) {
    Text current = sys::current_directory();
    if (!sys::path_to_linux(current, directory, sys::kPathRoom)) directory[0] = 0;
    text_release(current);
  }
  platform::FileFilter* filters = static_cast<platform::FileFilter*>(core::mem_allocate(
      static_cast<std::ptrdiff_t>(setup.filter_count) * sizeof(platform::FileFilter)));
  char** texts = static_cast<char**>(
      core::mem_allocate(static_cast<std::ptrdiff_t>(setup.filter_count) * 2 * sizeof(char*)));
  for (int32_t k = 0; k < setup.filter_count; ++k) {
    int32_t length;
    texts[2 * k] = text_to_utf8(setup.filter_names[k], length);
    texts[2 * k + 1] = text_to_utf8(setup.filter_masks[k], length);
    filters[k] = {texts[2 * k], texts[2 * k + 1]};
  }
  Utf8 title(caption, false), name(setup.name, false), extension(setup.default_extension, false);
  platform::FileDialog dialog;
  dialog.save = save;
  dialog.caption = title.bytes();
  dialog.filters = filters;
  dialog.filter_count = setup.filter_count;
  dialog.initial_filter = setup.initial_filter;
  dialog.directory = directory;
  dialog.name = name.bytes();
  dialog.default_extension = extension.bytes();
  Text result = nullptr;
  platform::file_dialog(
      dialog_owner(), dialog,
      [](const char* utf8, int32_t length, void* context) {
        char path[sys::kPathRoom];
        const int32_t n = std::min(length, sys::kPathRoom - 1);
        std::memcpy(path, utf8, static_cast<size_t>(n));
        path[n] = 0;
        *static_cast<Text*>(context) = sys::path_to_windows(path);
      },
      &result);
  for (int32_t k = 0; k < 2 * setup.filter_count; ++k) core::mem_free(texts[k]);
  core::mem_free(texts);
  core::mem_free(filters);
  file_dialog_setup_release(setup);
  return result ? result : text_from_chars("", 0);
}

}  // namespace ui
