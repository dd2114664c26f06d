// front_paneld --uinput where no input device can be made (no uinput, as on
// the build machines): said once, and every other path goes on.
#include <gtest/gtest.h>
#include <linux/input.h>
#include <linux/uinput.h>

#include <cstring>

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
  // The native socket being ready says nothing of lircd's, made beside it.
  ASSERT_TRUE(wait_for_socket(lircd, 20s)) << run.err();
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

// What a reader of the input device gets, from a stand-in device preloaded
// into the service: the device's name, then each key as its event followed
// by a report, without which readers take the key late or never.
TEST(ServiceUinput, EveryKeyOnTheInputDeviceIsFollowedByAReport) {
  if (FRONT_CROSSCOMPILING) GTEST_SKIP() << "the stand-in device is preloaded into a host program";
  TempDir here;
  const std::string device = here.file("uinput");
  std::ofstream(device).close();
  const char *asan = std::getenv("ASAN_OPTIONS");
  const std::vector<std::string> standin{
      "env", std::string("LD_PRELOAD=") + FRONT_UINPUT_STANDIN, "FRONT_TEST_UINPUT=" + device,
      // A sanitized service would refuse a library loaded before its runtime.
      std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":verify_asan_link_order=0"};
  const std::string script = "expect \"GO\" 30s\nremote OK\nfront MENU\n" + kEndScript;
  SimRun run("ZB50", "7", script, {"--uinput"}, standin);
  ASSERT_TRUE(run.ready()) << run.err();
  Client keys(run.socket());
  ASSERT_EQ(keys.ask("keys on"), "ok");
  Client driver(run.socket());
  ASSERT_EQ(driver.ask("text \"GO\""), "ok");
  for (const char *key : {"OK 23 press remote", "OK 23 release remote", "FNT_MENU 68 press front",
                          "FNT_MENU 68 release front"})
    ASSERT_EQ(keys.line(), std::string("key ") + key);
  EXPECT_EQ(show_end_text(run), 0) << run.err();
  EXPECT_EQ(run.err().find("/dev/uinput"), std::string::npos) << run.err();

  const std::string written = read_file(device);
  ASSERT_GE(written.size(), sizeof(uinput_user_dev));
  uinput_user_dev described{};
  std::memcpy(&described, written.data(), sizeof described);
  EXPECT_STREQ(described.name, "Front panel kind 7");
  const std::string events = written.substr(sizeof described);
  ASSERT_EQ(events.size() % sizeof(input_event), 0u);
  std::string seen;
  for (size_t at = 0; at < events.size(); at += sizeof(input_event)) {
    input_event e{};
    std::memcpy(&e, events.data() + at, sizeof e);
    if (e.type == EV_KEY)
      seen += "key " + std::to_string(e.code) + " " + std::to_string(e.value) + "; ";
    else if (e.type == EV_SYN && e.code == SYN_REPORT && e.value == 0)
      seen += "report; ";
    else
      seen += "type " + std::to_string(e.type) + "; ";
  }
  const std::string ok = std::to_string(KEY_OK), menu = std::to_string(KEY_MENU);
  EXPECT_EQ(seen, "key " + ok + " 1; report; key " + ok + " 0; report; key " + menu +
                      " 1; report; key " + menu + " 0; report; ");
}

}  // namespace
