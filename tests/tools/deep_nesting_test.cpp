// Trees nested to the tools' bound and beyond, and inputs that are not
// files: the tools build and dump what lies within the bound exactly, refuse
// the rest with one line, and never abort.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/image_file.h"
#include "tools_fixture.h"

namespace tools::testing {
namespace {

const std::string kTools = std::string(VORLIN_BINARY_DIR) + "/tools/";

struct Outcome {
  int status;  // the exit code, -1 for a signal
  std::string error;
};

Outcome run(const std::string& command) {
  Outcome r{-1, {}};
  FILE* pipe = popen((command + " 2>&1 >/dev/null").c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.error.append(buf, n);
  int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool one_line_naming(const std::string& text, const std::string& name) {
  return !text.empty() && text.find('\n') == text.size() - 1 &&
         text.find(name) != std::string::npos;
}

// The main body with a chain of `levels` items below it, each the only
// child of the one before; the last is written by `last` (with its inline
// children), every other one by `link`.
std::string chain_source(int levels, const std::string& link, const std::string& last) {
  std::string s = "languages en\nfunction main\n  body\n";
  for (int d = 0; d < levels; ++d)
    s += std::string(2 * (d + 2), ' ') + (d + 1 < levels ? link : last) + "\n";
  return s;
}

// Chains whose deepest item, counting the body as level 1, lies `extra`
// levels below their last line.
struct Chain {
  const char* name;
  std::string link, last;
  int extra;
};
const Chain kChains[] = {
    {"groups", "group", "group", 0},
    {"operators", "+", "+ 1", 2},  // a literal and its digit below it
    {"text commands", "group", "console_out \"deep\"", 1},
};

TEST(DeepNesting, TreesAtTheBoundBuildAndDumpExactly) {
  for (const Chain& c : kChains) {
    // The body is level 1, so the lines below it hold levels 2 and on.
    const int lines = kMaxNesting - 1 - c.extra;
    const Bytes image = build_bytes(chain_source(lines, c.link, c.last));
    ImageModel m;
    std::string error;
    ASSERT_TRUE(read_image(image.data(), image.size(), m, error)) << error;
    EXPECT_TRUE(nesting_fits(m, error)) << c.name << ": " << error;
    EXPECT_EQ(rebuild(image), image) << c.name;
  }
}

TEST(DeepNesting, SourcesBeyondTheBoundAreRefusedWithTheirLine) {
  for (const Chain& c : kChains) {
    const int lines = kMaxNesting - c.extra;
    try {
      build_bytes(chain_source(lines, c.link, c.last), "deep.vsrc");
      ADD_FAILURE() << c.name << " was built";
    } catch (const SourceError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("deep.vsrc:", 0), 0u) << what;
      EXPECT_NE(what.find("nested deeper than"), std::string::npos) << what;
    }
  }
}

class DeepImages : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorlin-deep-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  // The main body with a chain of `depth` groups below it, as another
  // writer may store it: far deeper than the source format takes.
  static ImageModel deep_model(int depth) {
    ImageModel m = build_model("languages en\nfunction main\n  body\n");
    auto& program = m.items[item_slot(core::kSectionProgram)];
    program[0].flags |= core::kItemHasChildren;
    core::ProgramItem group = program[0];
    group.flags = core::kItemHasChildren;
    group.function_id = id::kGroup;
    group.ref_index = 0;
    for (int d = 0; d < depth; ++d) program.push_back(group);
    program.back().flags = 0;
    return m;
  }

  std::string dir_;
};

TEST_F(DeepImages, AreRefusedByTheDumperWithOneLine) {
  for (int depth : {kMaxNesting, 20000, 50000}) {
    const ImageModel m = deep_model(depth);
    std::string error;
    EXPECT_FALSE(nesting_fits(m, error));
    EXPECT_NE(error.find("PROGRAM"), std::string::npos) << error;
    // Described anyway, it is left out with a note instead of overflowing.
    std::vector<std::string> notes;
    SourceProgram p = decompile(m, notes);
    EXPECT_EQ(notes, std::vector<std::string>{error});
    EXPECT_TRUE(p.sections[item_slot(core::kSectionProgram)].empty());

    const std::string path = dir_ + "/deep.vor";
    ASSERT_TRUE(write_file(path, write_image(m), false, error)) << error;
    Outcome r = run(kTools + "vorlin-dump " + path);
    EXPECT_EQ(r.status, 1) << depth;
    EXPECT_TRUE(one_line_naming(r.error, path)) << r.error;
    // The section table needs no tree.
    EXPECT_EQ(run(kTools + "vorlin-dump --sections " + path).status, 0);
  }
}

// Paths that are directories, missing or unreadable, as the input, the
// output or a media file: one line and exit code 1, never an abort.
TEST_F(DeepImages, PathsThatAreNoFilesGiveOneLine) {
  const std::string sub = dir_ + "/folder";
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  const std::string source = dir_ + "/p.vsrc";
  std::ofstream(source) << "languages en\nfunction main\n  body\n";
  const std::string with_media = dir_ + "/m.vsrc";
  std::ofstream(with_media) << "languages en\nglobal\n  sound s = file \"folder\"\n";
  const std::string with_missing = dir_ + "/n.vsrc";
  std::ofstream(with_missing) << "languages en\nglobal\n  sound s = file \"none.wav\"\n";
  ASSERT_EQ(run(kTools + "vorlin-build " + source + " -o " + dir_ + "/p.vor").status, 0);
  const struct {
    std::string command, named;
  } kCases[] = {
      {"vorlin-dump " + sub, sub},
      {"vorlin-dump --sections " + sub, sub},
      {"vorlin-dump " + dir_ + "/none.vor", dir_ + "/none.vor"},
      {"vorlin-dump " + dir_ + "/p.vor -o " + sub, sub},
      {"vorlin-build " + sub, sub},
      {"vorlin-build " + source + " -o " + sub, sub},
      {"vorlin-build " + with_media, "m.vsrc:3"},
      {"vorlin-build " + with_missing, "n.vsrc:3"},
  };
  for (const auto& c : kCases) {
    Outcome r = run(kTools + c.command);
    EXPECT_EQ(r.status, 1) << c.command << "\n" << r.error;
    EXPECT_TRUE(one_line_naming(r.error, c.named)) << c.command << "\n" << r.error;
  }
}

}  // namespace
}  // namespace tools::testing
