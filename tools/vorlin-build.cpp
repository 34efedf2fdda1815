// vorlin-build: turns a program source into a program image (.vor) or into a
// standalone executable that carries the image.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/builder.h"
#include "common/image_file.h"
#include "common/media_import.h"
#include "common/source_parser.h"

using namespace core;

namespace {

constexpr const char* kUsage =
    "usage: vorlin-build SOURCE [-o OUT] [--magic VOR|REL] [--exe] [--runtime PATH]\n"
    "  -o OUT          the file to write (default: SOURCE without .vsrc, plus .vor)\n"
    "  --magic VOR|REL REL stores the texts scrambled (default: as the source says, else VOR)\n"
    "  --exe           write a standalone executable: the run-time with the image\n"
    "  --runtime PATH  the run-time to copy for --exe (default: vorlin next to this tool)\n";

int fail(const std::string& what) {
  std::fprintf(stderr, "vorlin-build: %s\n", what.c_str());
  return 1;
}

std::string own_directory() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<size_t>(n));
  return p.substr(0, p.rfind('/'));
}

// The run-time beside the tool, installed or in the build tree.
std::string find_runtime() {
  std::string dir = own_directory();
  for (const std::string& candidate : {dir + "/vorlin", dir + "/../src/vorlin"})
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  return {};
}

std::string default_output(const std::string& source, bool exe) {
  std::string base = source;
  size_t slash = base.rfind('/');
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
  return exe ? base : base + ".vor";
}

int build(int argc, char** argv) {
  std::string source, output, magic, runtime;
  bool exe = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* option) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vorlin-build: %s needs a value\n%s", option, kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "-o") {
      output = value("-o");
    } else if (arg == "--magic") {
      magic = value("--magic");
      if (magic != "VOR" && magic != "REL") return fail("--magic is VOR or REL");
    } else if (arg == "--exe") {
      exe = true;
    } else if (arg == "--runtime") {
      runtime = value("--runtime");
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "vorlin-build: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    } else if (source.empty()) {
      source = arg;
    } else {
      std::fprintf(stderr, "vorlin-build: more than one source\n%s", kUsage);
      return 2;
    }
  }
  if (source.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (output.empty()) output = default_output(source, exe);

  tools::Bytes text, image;
  std::string error;
  if (!tools::read_file(source, text, error)) return fail(error);
  try {
    tools::SourceProgram program =
        tools::parse_source(std::string(text.begin(), text.end()), source);
    if (!magic.empty()) program.scrambled = magic == "REL";
    image = tools::write_image(tools::build_image(program));
  } catch (const tools::SourceError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (exe) {
    if (runtime.empty()) runtime = find_runtime();
    if (runtime.empty())
      return fail("no vorlin run-time next to vorlin-build; give --runtime PATH");
    tools::Bytes runtime_bytes;
    if (!tools::read_file(runtime, runtime_bytes, error)) return fail(error);
    image = tools::carrier_executable(runtime_bytes, image);
  }
  if (!tools::write_file(output, image, exe, error)) return fail(error);
  return 0;
}

}  // namespace

// Every fault of the input is reported by the code above; this is the last
// net for what the library throws (memory exhausted), so that the tool still
// ends with one line instead of an abort.
int main(int argc, char** argv) {
  try {
    return build(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlin-build: %s\n", e.what());
    return 1;
  }
}
