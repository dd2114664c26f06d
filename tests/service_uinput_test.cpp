// front_paneld --uinput where no input device can be made (no uinput, as on
// the build machines): said once, and every other path goes on.
#include <gtest/gtest.h>

#include "service_helpers.h"

namespace {

using namespace service_test;

int count_of(const std::string &text, const std::string &part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ServiceUinput, NoDeviceIsSaidOnceAndKeysGoOnAlongTheOtherPaths) {
  if (access("/dev/uinput", F_OK) == 0) GTEST_SKIP() << "this machine has /dev/uinput";
  const std::string script = "expect \"GO\" 30s\nremote OK\nfront MENU\nremote OK\n" + kEndScript;
  TempDir here;
  const std::string lircd = here.file("lircd");
  SimRun run("ZB50", "7", script, {"--uinput", "--lircd", lircd});
  ASSERT_TRUE(run.ready()) << run.err();
  Client keys(run.socket()), lirc(lircd);
  ASSERT_EQ(keys.ask("keys on"), "ok");
  lirc.send_raw("VERSION\n");
  // A service that died reads as closed on every try: that ends the wait too.
  for (std::string line = lirc.line(); line != "END"; line = lirc.line())
    ASSERT_TRUE(line != "<none>" && line != "<closed>") << run.err();
  Client driver(run.socket());
  ASSERT_EQ(driver.ask("text \"GO\""), "ok");
  for (const char *key :
       {"OK 23 press remote", "OK 23 release remote", "FNT_MENU 68 press front",
        "FNT_MENU 68 release front", "OK 23 press remote", "OK 23 release remote"})
    EXPECT_EQ(keys.line(), std::string("key ") + key);
  EXPECT_EQ(lirc.line(), "0000000000000017 00 KEY_OK REMOTE");
  EXPECT_EQ(lirc.line(), "0000000000000044 00 KEY_MENU FRONT");
  EXPECT_EQ(lirc.line(), "0000000000000017 00 KEY_OK REMOTE");
  EXPECT_EQ(show_end_text(run), 0) << run.err();
  EXPECT_EQ(count_of(run.err(), "/dev/uinput"), 1) << run.err();
}

}  // namespace
