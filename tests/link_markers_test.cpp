// Marker files: made directly in their folder, never through a shell, and
// never through a link planted under their name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "capture.h"
#include "link/link.h"
#include "link/markers.h"
#include "link_helpers.h"
#include "marker_dir.h"
#include "pty_peer.h"

using link_test::open_line;

namespace {

// Checks what lands in the marker folder when the controller reports its devices or its identity.
// Several tests plant something under a marker's name, take one report through device_report, then
// compare the error text with reason_line and inspect what was planted. The report passes through
// frontdev_ack over a pty, so the path from line to file is covered, while the last two tests call
// marker_dir and touch_marker directly. The folder is named by FRONT_MARKER_DIR, so it has to be
// set up before the report is taken.
void write_text(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

std::string reason_line(const std::string &path, const std::string &reason) {
  return "F_touch_marker:760 Can not create marker " + path + ": " + reason + "\n";
}

// A device report from the line, taken the way start-up takes it.
std::string device_report(PtyPeer &peer, const char *report) {
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this function
  // must return a string.
  EXPECT_GE(open_line(peer, 7), 0);
  peer.send(unhex(report));
  StdCapture cap;
  frontdev_ack();
  return cap.err();
}

struct stat status_of(const std::string &path) {
  struct stat st {};
  // lstat describes a link itself and not its target, which the planted-link tests rely on. If the
  // file is missing the struct stays zeroed, so the file type checks fail.
  lstat(path.c_str(), &st);
  return st;
}

}  // namespace

TEST(Markers, MadeEmptyAndReadableByAll) {
  MarkerDir markers;
  PtyPeer peer;
  // With no mask in the way, the mode checked below is exactly the one the library asks for.
  const mode_t old_mask = umask(0);
  // The third byte is a set of bits: 1 for HDD, 2 for RF, 4 for SCART. Here 05 = 1 + 4, so two
  // markers are expected.
  const std::string err = device_report(peer, "14 04 05 1D");
  umask(old_mask);
  EXPECT_EQ(err, "");
  EXPECT_EQ(markers.files(), "HAVE_HDD\nHAVE_SCART\n");
  const struct stat st = status_of(markers.file("HAVE_HDD"));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(st.st_size, 0);
}

TEST(Markers, NoShellAndNoTouchFromPath) {
  MarkerDir markers;
  FakeCommands fake;
  PtyPeer peer;
  device_report(peer, "14 04 07 1F");
  EXPECT_EQ(fake.log(), "");
  EXPECT_EQ(markers.files(), "HAVE_HDD\nHAVE_RF\nHAVE_SCART\n");
}

TEST(Markers, APlantedLinkIsNotFollowed) {
  MarkerDir markers;
  const std::string victim = markers.file("victim");
  // The stream in write_text closes at the end of its statement, so no late write can disturb the
  // time set next.
  write_text(victim, "keep me\n");
  timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, victim.c_str(), old_times, 0);
  ASSERT_EQ(symlink(victim.c_str(), markers.file("HAVE_HDD").c_str()), 0);

  PtyPeer peer;
  const std::string err = device_report(peer, "14 04 01 19");

  EXPECT_EQ(err, reason_line(markers.file("HAVE_HDD"), "a symbolic link, not followed"));
  EXPECT_EQ(read_file(victim), "keep me\n");
  // Setting a new time through the link would leave the content alone, so the old time has to be
  // checked as well.
  EXPECT_EQ(status_of(victim).st_mtim.tv_sec, 1000000000);
  EXPECT_TRUE(S_ISLNK(status_of(markers.file("HAVE_HDD")).st_mode));
}

TEST(Markers, APlantedHardLinkIsLeftAlone) {
  MarkerDir markers;
  const std::string victim = markers.file("victim");
  write_text(victim, "keep me\n");
  timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, victim.c_str(), old_times, 0);
  // Both names share one inode, so touching the marker would show up as a new time on the victim.
  ASSERT_EQ(link(victim.c_str(), markers.file("HAVE_HDD").c_str()), 0);
  PtyPeer peer;
  EXPECT_EQ(device_report(peer, "14 04 01 19"),
            reason_line(markers.file("HAVE_HDD"), "a hard link, left alone"));
  EXPECT_EQ(status_of(victim).st_mtim.tv_sec, 1000000000);
}

TEST(Markers, ALinkToNothingCreatesNothing) {
  MarkerDir markers;
  const std::string target = markers.file("would_be_created");
  ASSERT_EQ(symlink(target.c_str(), markers.file(".front_kolm").c_str()), 0);
  PtyPeer peer;
  const std::string err = device_report(peer, "13 08 4B 4F 4C 4D 00 00");
  EXPECT_EQ(err, reason_line(markers.file(".front_kolm"), "a symbolic link, not followed"));
  // Opening a dangling link with O_CREAT would make its target, so the target must still be
  // absent.
  EXPECT_NE(access(target.c_str(), F_OK), 0);
}

// Waiting for a reader of a FIFO would hold the whole library.
TEST(Markers, APlantedFifoIsRefusedWithoutWaiting) {
  MarkerDir markers;
  ASSERT_EQ(mkfifo(markers.file("HAVE_RF").c_str(), 0666), 0);
  PtyPeer peer;
  const std::string err = device_report(peer, "14 04 02 1A");
  // This is the text of ENXIO, which a non-blocking open for writing gives on a FIFO that has no
  // reader.
  EXPECT_EQ(err, reason_line(markers.file("HAVE_RF"), "No such device or address"));
}

TEST(Markers, AFolderInThePlaceIsReported) {
  MarkerDir markers;
  ASSERT_EQ(mkdir(markers.file("HAVE_SCART").c_str(), 0755), 0);
  PtyPeer peer;
  const std::string err = device_report(peer, "14 04 04 1C");
  EXPECT_EQ(err, reason_line(markers.file("HAVE_SCART"), "Is a directory"));
}

// As touch does: the file stays, with what it held, and its time is now.
TEST(Markers, AnExistingMarkerKeepsItsContentAndGetsANewTime) {
  MarkerDir markers;
  const std::string marker = markers.file(".front_old");
  write_text(marker, "earlier run\n");
  timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, marker.c_str(), old_times, 0);
  PtyPeer peer;
  EXPECT_EQ(device_report(peer, "13 05 21 07 40"), "");
  EXPECT_EQ(read_file(marker), "earlier run\n");
  EXPECT_GT(status_of(marker).st_mtim.tv_sec, 1000000000);
}

TEST(Markers, AMissingFolderIsReported) {
  MarkerDir markers;
  const std::string gone = markers.file("gone");
  // Set after MarkerDir is built, so that this folder, which is never made, is the one in force.
  setenv("FRONT_MARKER_DIR", gone.c_str(), 1);
  PtyPeer peer;
  EXPECT_EQ(device_report(peer, "14 04 01 19"),
            reason_line(gone + "/HAVE_HDD", "No such file or directory"));
}

TEST(Markers, FolderIsTmpUnlessNamed) {
  unsetenv("FRONT_MARKER_DIR");
  EXPECT_STREQ(marker_dir(), "/tmp");
  // A variable that is set but empty counts as not named. The changes in a row also show that the
  // value is read afresh on each call.
  setenv("FRONT_MARKER_DIR", "", 1);
  EXPECT_STREQ(marker_dir(), "/tmp");
  setenv("FRONT_MARKER_DIR", "/var/run/front", 1);
  EXPECT_STREQ(marker_dir(), "/var/run/front");
  unsetenv("FRONT_MARKER_DIR");
}

TEST(Markers, AFolderNameTooLongIsReported) {
  MarkerDir markers;
  // Longer than Linux's PATH_MAX of 4096, so no usable path can be built; the message therefore
  // names the marker alone.
  const std::string longest(5000, 'd');
  setenv("FRONT_MARKER_DIR", longest.c_str(), 1);
  StdCapture cap;
  touch_marker("HAVE_HDD");
  EXPECT_EQ(cap.err(),
            "F_touch_marker:760 Can not create marker HAVE_HDD: the folder's name is too long\n");
}
