// The screens and widgets of every LCDproc client, in fixed pools shared by
// all of them, each screen tagged with the client's slot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "service/clients.h"

namespace paneld {

// What one client may hold, and pools that keep room beside the places one
// client address may fill (kPerUser) at their quota: no client, nor every
// client of one address, takes all of them.
inline constexpr int kScreensPerClient = 8;
inline constexpr int kWidgetsPerClient = 32;
inline constexpr int kScreensMax = 64;
inline constexpr int kWidgetsMax = 256;
static_assert(kPerUser * kScreensPerClient < kScreensMax);
static_assert(kPerUser * kWidgetsPerClient < kWidgetsMax);
inline constexpr size_t kIdMax = 31;
// Widget text after the character mapping; longer text is cut.
inline constexpr size_t kWidgetTextMax = 127;

// LCDproc's priority classes, lowest first.
enum class ScreenClass : uint8_t { Hidden, Background, Info, Foreground, Alert, Input };

enum class WidgetType : uint8_t { String, Title, Hbar, Vbar, Icon, Scroller, Frame, Num };

// The pools start as zero bytes (no room in the program file): every field
// that matters is set when a screen or widget is added.
struct Screen {
  bool used;
  int owner;  // client slot
  char id[kIdMax + 1];
  ScreenClass level;
  uint32_t order;  // larger: added or raised later
};

struct Widget {
  bool used;
  int screen;
  int frame;  // the frame widget it is drawn in, or -1
  char id[kIdMax + 1];
  WidgetType type;
  int left, top, right, bottom;  // from 1; string, bar, icon, num: left and top
  int length;                    // bars: pixels; num: the digit
  char direction;
  int speed;  // scroller: frames a step; negative: steps a frame
  char text[kWidgetTextMax + 1];
};

Screen &screen_at(int index);
Widget &widget_at(int index);
// What a client holds, against its quota.
int screens_of(int owner);
int widgets_of(int owner);

// Index of the owner's screen with that id, or -1.
int find_screen(int owner, const char *id);
// A new screen's index; -1 when the pool is full or the owner holds its quota.
int add_screen(int owner, const char *id);
void delete_screen(int index);
// Every screen of a client that left.
void delete_screens_of(int owner);
// The owner's screen that shows when the client's turn comes: the highest
// class, the latest among equals; hidden screens never. -1 when none.
int best_screen(int owner);

int find_widget(int screen, const char *id);
// A new widget's index; -1 when the pool is full or the screen's owner
// holds its quota.
int add_widget(int screen, const char *id, WidgetType type, int frame);
// Widgets drawn in a frame go with it.
void delete_widget(int index);

}  // namespace paneld
