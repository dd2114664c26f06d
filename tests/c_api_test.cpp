// The installed package as a host program meets it: a C99 program built with
// the build machine's gcc through pkg-config, and a CMake project through
// find_package, both against a fresh install of this build tree.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The build tree this test belongs to: the nearest directory above the test
// program that holds a CMakeCache.txt.
fs::path build_tree() {
  for (fs::path dir = fs::read_symlink("/proc/self/exe").parent_path(); dir != dir.root_path();
       dir = dir.parent_path()) {
    if (fs::exists(dir / "CMakeCache.txt")) return dir;
  }
  return {};
}

// A value of the build tree's cache ("" when absent).
std::string cache_value(const fs::path &build, const std::string &name) {
  std::ifstream cache(build / "CMakeCache.txt");
  std::string line;
  while (std::getline(cache, line)) {
    if (line.rfind(name + ":", 0) != 0) continue;
    const size_t eq = line.find('=');
    return eq == std::string::npos ? "" : line.substr(eq + 1);
  }
  return "";
}

struct Outcome {
  int status;
  std::string output;  // standard output and standard error together
};

Outcome run(const std::string &command) {
  Outcome r{-1, ""};
  FILE *pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return r;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string quoted(const fs::path &p) { return "'" + p.string() + "'"; }

class InstalledPackage : public testing::Test {
 protected:
  void SetUp() override {
    build_ = build_tree();
    ASSERT_FALSE(build_.empty()) << "no build tree above the test program";
    char dir[] = "/tmp/front_install_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
    prefix_ = root_ / "prefix";
    const Outcome install =
        run("cmake --install " + quoted(build_) + " --prefix " + quoted(prefix_));
    ASSERT_EQ(install.status, 0) << install.output;
    ASSERT_TRUE(fs::exists(prefix_ / "include" / "front_panel.h"));
    // A sanitized tree installs sanitized objects: their users link the runtime.
    if (cache_value(build_, "FRONT_SANITIZE") == "ON") sanitize_ = " -fsanitize=address,undefined";
  }
  void TearDown() override {
    if (!root_.empty()) fs::remove_all(root_);
  }
  // Finds a file of the install by name (the library directory is the
  // platform's: lib, lib64 or a multiarch one).
  fs::path installed(const std::string &name) {
    for (const auto &entry : fs::recursive_directory_iterator(prefix_))
      if (entry.path().filename() == name) return entry.path();
    return {};
  }
  // A host program without a controller: the serial line cannot be opened.
  Outcome run_consumer(const fs::path &program) {
    return run("FRONT_SERIAL_DEVICE=/nonexistent/line " + quoted(program));
  }

  fs::path build_, root_, prefix_;
  std::string sanitize_;
  const fs::path consumer_dir_ = fs::path(FRONT_SOURCE_DIR) / "tests" / "c_api";
};

TEST_F(InstalledPackage, CProgramBuildsWithPkgConfigAndRuns) {
  const fs::path pc = installed("frontpanel.pc");
  ASSERT_FALSE(pc.empty()) << "frontpanel.pc not installed";
  const fs::path program = root_ / "consumer";
  const std::string pkg_config = "PKG_CONFIG_PATH=" + quoted(pc.parent_path()) + " pkg-config";

  const Outcome version = run(pkg_config + " --modversion frontpanel");
  EXPECT_EQ(version.output, "1.0.0\n");

  const Outcome compile =
      run("gcc -std=c99 -Wall -Werror" + sanitize_ + " " + quoted(consumer_dir_ / "consumer.c") +
          " -o " + quoted(program) + " $(" + pkg_config + " --cflags --libs frontpanel)");
  ASSERT_EQ(compile.status, 0) << compile.output;

  const Outcome started = run_consumer(program);
  EXPECT_EQ(started.status, 0) << started.output;
  EXPECT_EQ(started.output,
            "F_frontdev_open:524 Fail to open the front device(/nonexistent/line)\n"
            "consumer ok\n");
}

TEST_F(InstalledPackage, CMakeProjectFindsThePackage) {
  const fs::path build = root_ / "consumer-build";
  const Outcome configure =
      run("cmake -S " + quoted(consumer_dir_) + " -B " + quoted(build) +
          " -DCMAKE_PREFIX_PATH=" + quoted(prefix_) + " '-DCMAKE_C_FLAGS=" + sanitize_ + "'");
  ASSERT_EQ(configure.status, 0) << configure.output;
  const Outcome compile = run("cmake --build " + quoted(build));
  ASSERT_EQ(compile.status, 0) << compile.output;

  const Outcome started = run_consumer(build / "consumer");
  EXPECT_EQ(started.status, 0) << started.output;
  EXPECT_NE(started.output.find("consumer ok\n"), std::string::npos) << started.output;
}

// What a developer without a box needs from an install: both commands and
// the three manual pages (left out only where help2man is missing).
TEST_F(InstalledPackage, InstallsTheCommandsAndTheirManualPages) {
  EXPECT_TRUE(fs::exists(prefix_ / "bin" / "front_test"));
  if (cache_value(build_, "FRONT_INSTALL_SIM") == "ON") {
    EXPECT_TRUE(fs::exists(prefix_ / "bin" / "front_sim"));
  }
  if (cache_value(build_, "FRONT_HELP2MAN").find("NOTFOUND") != std::string::npos ||
      cache_value(build_, "FRONT_MAN_PAGES") == "OFF") {
    GTEST_SKIP() << "manual pages not built (no help2man, or FRONT_MAN_PAGES=OFF)";
  }
  for (const char *page : {"man1/front_test.1.gz", "man1/front_sim.1.gz", "man3/frontpanel.3.gz"}) {
    EXPECT_TRUE(fs::exists(prefix_ / "share" / "man" / page)) << page;
  }
  // Package documents go into the packages alone.
  EXPECT_FALSE(fs::exists(prefix_ / "share" / "doc"));
}

}  // namespace
