// vorlin-dump: prints a program image in the source format of vorlin-build,
// or lists its sections.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/builder.h"
#include "common/decompiler.h"
#include "common/image_file.h"
#include "common/media_import.h"
#include "common/png_export.h"
#include "common/source_parser.h"
#include "common/source_printer.h"
#include "core/image.h"

namespace {

constexpr const char* kUsage =
    "usage: vorlin-dump IMAGE [--sections] [-o OUT] [--media DIR] [--png DIR]\n"
    "  IMAGE        a raw image (.vor) or an executable that carries one\n"
    "  --sections   list the sections with their counts and sizes instead\n"
    "  -o OUT       write to OUT instead of standard output\n"
    "  --media DIR  write sounds as WAV and music as MIDI files into DIR\n"
    "  --png DIR    write icons, pictures, maps and sprite frames as PNG files into DIR\n";

void list_sections(const tools::Bytes& image, std::string& out) {
  char line[160];
  std::snprintf(line, sizeof line, "magic %.3s, version %u, editor %u, %zu bytes\n",
                reinterpret_cast<const char*>(image.data()), image[3], image[4] | image[5] << 8,
                image.size());
  out += line;
  out += "  #  name      offset      size     count  extra\n";
  uint64_t offset = core::read_u32(image.data() + 8);
  for (int s = 0; s < core::kSectionCount; ++s) {
    const uint8_t* e = image.data() + 16 + s * 32;
    uint32_t size = core::read_u32(e), count = core::read_u32(e + 4);
    std::snprintf(line, sizeof line, "%3d  %-8.8s %7llu %9u %9u  %u %u %u %u\n", s,
                  reinterpret_cast<const char*>(e + 8), static_cast<unsigned long long>(offset),
                  size, count, core::read_u32(e + 16), core::read_u32(e + 20),
                  core::read_u32(e + 24), core::read_u32(e + 28));
    out += line;
    offset += size;
  }
}

// Writes the sounds and the music as files and makes the dump name them,
// relative to the folder of the dump.
bool export_media(tools::SourceProgram& program, const std::string& dir, const std::string& dump,
                  std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir + ": " + ec.message();
    return false;
  }
  fs::path base = fs::absolute(fs::path(dump).parent_path(), ec);
  auto save = [&](const std::string& name, const tools::Bytes& bytes, std::string& file) {
    fs::path path = fs::path(dir) / name;
    if (!tools::write_file(path.string(), bytes, false, error)) return false;
    if (!ec) file = fs::relative(fs::absolute(path, ec), base, ec).string();
    if (ec) error = "cannot name " + path.string() + " relative to the dump: " + ec.message();
    return !ec;
  };
  for (size_t i = 0; i < program.sounds.size(); ++i) {
    tools::Bytes wav;
    if (tools::export_wav(program.sounds[i].record, wav) &&
        !save("sound-" + std::to_string(i) + ".wav", wav, program.sounds[i].file))
      return false;
  }
  for (size_t i = 0; i < program.music.size(); ++i) {
    tools::Bytes midi;
    if (tools::import_midi(program.music[i].record, midi, error) &&
        !save("music-" + std::to_string(i) + ".mid", midi, program.music[i].file))
      return false;
  }
  error.clear();
  return true;
}

int dump(int argc, char** argv) {
  std::string input, output, media, png;
  bool sections = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--sections") {
      sections = true;
    } else if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--media" && i + 1 < argc) {
      media = argv[++i];
    } else if (arg == "--png" && i + 1 < argc) {
      png = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg[0] == '-' || !input.empty()) {
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      input = arg;
    }
  }
  if (input.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  tools::Bytes file, image;
  tools::ImageModel model;
  std::string error;
  if (!tools::read_file(input, file, error) || !tools::image_in_file(file, image, error)) {
    std::fprintf(stderr, "vorlin-dump: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  bool readable = tools::read_image(image.data(), image.size(), model, error);
  if (readable && !png.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(png, ec);
    if (ec || !tools::export_pngs(model, png, error)) {
      std::fprintf(stderr, "vorlin-dump: %s\n",
                   ec ? (png + ": " + ec.message()).c_str() : error.c_str());
      return 1;
    }
  }
  std::string text;
  if (sections) {
    // The table of a damaged image is still worth seeing, when it is there.
    if (image.size() >= core::kStandardDataOffset && (readable || error.rfind("section ", 0) == 0))
      list_sections(image, text);
  } else if (readable) {
    if (!tools::nesting_fits(model, error)) {
      std::fprintf(stderr, "vorlin-dump: %s: %s\n", input.c_str(), error.c_str());
      return 1;
    }
    std::vector<std::string> notes;
    tools::SourceProgram program = tools::decompile(model, notes);
    // Media files are named relative to the dump, which is read from there.
    std::string dump_path = output.empty() ? "./standard-output" : output;
    if (!media.empty() && !export_media(program, media, dump_path, error)) {
      std::fprintf(stderr, "vorlin-dump: %s\n", error.c_str());
      return 1;
    }
    text = tools::print_source(program);
    // Building the dump must give the image back; say so when it does not.
    try {
      tools::SourceProgram again = tools::parse_source(text, dump_path);
      if (tools::write_image(tools::build_image(again)) != image)
        notes.push_back("building this dump gives a different image");
    } catch (const tools::SourceError& e) {
      notes.push_back(std::string("the dump does not build again: ") + e.what());
    }
    for (const std::string& note : notes)
      std::fprintf(stderr, "vorlin-dump: %s: note: %s\n", input.c_str(), note.c_str());
  }
  std::string problem = readable ? std::string() : error;
  if (output.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else if ((readable || !text.empty()) &&
             !tools::write_file(output, tools::Bytes(text.begin(), text.end()), false, error)) {
    std::fprintf(stderr, "vorlin-dump: %s\n", error.c_str());
    return 1;
  }
  if (!readable) {
    std::fprintf(stderr, "vorlin-dump: %s: %s\n", input.c_str(), problem.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Every fault of the input is reported by the code above; this is the last
// net for what the library throws (memory exhausted), so that the tool still
// ends with one line instead of an abort.
int main(int argc, char** argv) {
  try {
    return dump(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlin-dump: %s\n", e.what());
    return 1;
  }
}
