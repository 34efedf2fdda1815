// The loader: copies the program image's constants into the global value
// buffers, builds the media values over the image's records in place, and
// prepares the three item sections for the compiler. The image must have
// passed core::check_image, so the walks here need no bounds tests.
#pragma once

#include "engine/compiler.h"
#include "values/text.h"

namespace app {

// GLOBAL, LOCAL and PROGRAM with their information arrays, after loading.
extern engine::ItemSection g_global_items;
extern engine::ItemSection g_local_items;
extern engine::ItemSection g_program_items;

// Loads core::g_image into the empty global buffers, in section order, and
// runs the compiler's passes over the item sections. Runs once.
void load_program_image();

// Releases everything a load created, image-backed blocks included (their
// bias is dropped so that the last release frees them; sound and music data
// lie inside the image and are not freed), and puts the language state and
// the image back as they were before start-up, so that another image can be
// loaded: tests and the fuzz target load many in one process.
void unload_program_image();

// Creates the program's texts in the current language, in text-number order,
// each a block of its own carrying its text number, and hands each to
// take(text, context), which receives the one reference.
void load_texts(void (*take)(values::Text text, void* context), void* context);

}  // namespace app
