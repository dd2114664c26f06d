/*
 * front_panel.h - front-panel library of the set-top box family.
 *
 * Call init_front() once, before any other operation, with the front model
 * (1 or 2), the board kind (1 to 8) and the start-up skip flag (0 runs the
 * start-up sequence of kinds 7 and 8). Then poll keys with MainGetKey(), or
 * wait on frontpanel_fd() and take them with frontpanel_take_key(), and
 * drive the panel with the display, indicator and power operations.
 *
 * Devices: the library opens "/dev/ttyS1" (serial line to the front-panel
 * controller) or "/dev/ir" (infrared receiver driver, kinds 5 and 6 with
 * front model 1). Two environment variables, read by init_front(), name
 * another device to open in their place:
 *   FRONT_SERIAL_DEVICE  opened instead of "/dev/ttyS1" (a pty, a USB adapter)
 *   FRONT_IR_DEVICE      opened instead of "/dev/ir" (a FIFO)
 * finfo.path keeps naming the standard device either way. The serial device
 * must be a terminal. Marker files of the controller's identity and fitted
 * devices are made in "/tmp", or in the folder FRONT_MARKER_DIR names.
 *
 * One thread, no heap, no locks: every operation runs to its end before the
 * next one starts.
 */
#ifndef FRONT_PANEL_H
#define FRONT_PANEL_H

#include <stdint.h>
#include <sys/select.h>

#if defined(FRONT_PANEL_BUILD) && defined(__GNUC__)
#define FRONT_API __attribute__((visibility("default")))
#else
#define FRONT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Board configuration, written only by init_front(). */
typedef struct FrontInfo {
    uint8_t model;     /* front model: 1 or 2 */
    uint8_t stb;       /* board kind: 1 to 8, 0 before init_front() */
    int8_t skip_init;  /* nonzero: skip the start-up of kinds 7 and 8 */
    uint8_t min_frame; /* bytes a key parser waits for: 4 or 5 */
    const char *path;  /* "/dev/ttyS1" or "/dev/ir"; null before init_front() */
} FrontInfo;

/* ---- Board selection and device channel ---- */
FRONT_API extern FrontInfo finfo;
FRONT_API extern int maxSock;  /* highest descriptor that key polling waits on */
FRONT_API extern fd_set fdset; /* descriptors that key polling waits on */
FRONT_API extern fd_set rset;  /* working copy handed to each wait */
FRONT_API extern int flags;    /* open flags of the infrared driver (O_NONBLOCK: dump mode) */

/* Always returns 1; a failed open shows only in the log. */
FRONT_API int init_front(int model, int stb, int skip_init);
FRONT_API void frontdev_close(void);

/* ---- Replies and board identification ---- */
FRONT_API int frontdev_read(void);
FRONT_API int frontdev_ack(void);
FRONT_API int front_version_check(int wait);
FRONT_API int front_device_check(int wait);
FRONT_API void get_board_status_zb50(void);
FRONT_API void get_board_status_zb40(void);

/* ---- Keys ---- */
/* Key codes handed to applications: 254 is no key, 241 the power key. */
FRONT_API extern uint32_t keys[256];   /* raw code -> key code */
FRONT_API extern int32_t bSetFrontKey; /* 1 after a front-panel key, 0 after a remote key */
FRONT_API extern uint8_t backup_key;   /* kind 8: raw code of the last key pressed */
FRONT_API extern uint8_t end_flag;     /* kind 8: 1 once that key's release was posted */
FRONT_API extern uint8_t current_key;
FRONT_API extern uint8_t past_key;
FRONT_API extern uint8_t tmp_key;
FRONT_API extern int32_t bPressKey;
FRONT_API extern int32_t gIrTimeDiff;

FRONT_API void init_keys(void);
/* Kinds 7 and 8: event kind * 256 + key code (event kinds 1 remote press,
 * 2 front press, 0xF1 remote release, 0xF2 front release); other kinds: the
 * key code alone. 254 as key code: no key; its event kind is then that of
 * the last event posted.
 *
 * Every key event waits in a queue of 32, in the order it arrived, so keys
 * that come together in one read are all delivered, one per call. A call
 * that finds an event queued returns it at once, without waiting or reading
 * (what is on the line waits for a later call); otherwise it waits up to
 * 20 ms, reads, and returns the oldest event found. When the queue is full,
 * new events are dropped and the queued ones kept, so what is delivered
 * stays in order; a caller that polls at its usual pace never fills it. The
 * sleep transitions of set_sleep_mode (codes 48, 49, kinds 1 to 6) are
 * queued the same way and delivered by the next call. */
FRONT_API int MainGetKey(void);
FRONT_API int is_exit_key(int key);

/* ---- Waiting for keys in a main loop ----
 * A program with its own event loop waits on frontpanel_fd() together with
 * its other descriptors (poll, select, epoll) and, when it is readable or
 * when frontpanel_timeout() has passed, calls frontpanel_take_key() until it
 * gives FRONTPANEL_NO_KEY. Nothing here waits; MainGetKey is the same take
 * after a wait of up to 20 ms. */

/* What a key result holds: MainGetKey and frontpanel_take_key give
 * event kind * 256 + key code on boards with FRONTPANEL_EVENT_KINDS, the key
 * code alone on the others (there bSetFrontKey tells front from remote). */
enum {
    FRONTPANEL_NO_KEY = 254, /* key code: no key */
    FRONTPANEL_POWER_KEY = 241,
    FRONTPANEL_SLEEP_REQUEST = 48, /* kinds without event kinds: sleep entered or asked */
    FRONTPANEL_WAKE_REQUEST = 49,  /* kinds without event kinds: sleep left or asked */
    FRONTPANEL_REPORT_SLEEP = 56,  /* the controller reports the box asleep */
    FRONTPANEL_REPORT_NORMAL = 57, /* the controller reports the box awake */
    FRONTPANEL_CODE_MASK = 0xFF,   /* key code: result & FRONTPANEL_CODE_MASK */
    FRONTPANEL_EVENT_SHIFT = 8,    /* event kind: result >> FRONTPANEL_EVENT_SHIFT */
    FRONTPANEL_EVENT_REMOTE_PRESS = 0x01,
    FRONTPANEL_EVENT_FRONT_PRESS = 0x02,
    FRONTPANEL_EVENT_REMOTE_RELEASE = 0xF1,
    FRONTPANEL_EVENT_FRONT_RELEASE = 0xF2,
    FRONTPANEL_EVENT_RELEASE = 0xF0, /* event kind & this: a release */
    FRONTPANEL_EVENT_SIDE = 0x0F,    /* event kind & this: FRONTPANEL_SIDE_* */
    FRONTPANEL_SIDE_REMOTE = 1,
    FRONTPANEL_SIDE_FRONT = 2,
    FRONTPANEL_LINE_FAILED = -1 /* frontpanel_take_key: the line failed or ended */
};

/* Facts of a board, from frontpanel_board_facts. */
enum {
    FRONTPANEL_BOARD_KNOWN = 0x01, /* a front model and board kind the library serves */
    FRONTPANEL_EVENT_KINDS = 0x02, /* results carry event kinds; releases are delivered */
    FRONTPANEL_RAW_CODES = 0x04,   /* key codes are the controller's raw codes */
    FRONTPANEL_INFRARED = 0x08,    /* keys come from the infrared driver */
    FRONTPANEL_ANSWERS = 0x10      /* the controller answers the requests that wait:
                                      get_power_status(1) gives 0 when it is silent */
};

/* The facts of front model `model` on board kind `stb`, before or after
 * init_front (pass finfo.model and finfo.stb for the board in use). */
FRONT_API unsigned frontpanel_board_facts(int model, int stb);
/* The descriptor to wait on for input: the serial line or the infrared
 * driver; -1 when nothing is open. When poll reports POLLHUP or POLLERR on
 * it, the line has gone: frontdev_close() and init_front() again. A
 * descriptor at FD_SETSIZE or above is in neither fdset nor rset. */
FRONT_API int frontpanel_fd(void);
/* The next key event, never waiting: one queued, else one whole in what the
 * device holds right now (read without waiting), else FRONTPANEL_NO_KEY
 * (with the event kind as MainGetKey gives it). FRONTPANEL_LINE_FAILED when
 * the device was readable but its read failed or gave nothing; nothing is
 * printed then, where MainGetKey prints its line. On the infrared path a
 * held key comes back only once frontpanel_timeout() has passed since the
 * take last gave a key: MainGetKey's pace, kept without its pauses. */
FRONT_API int frontpanel_take_key(void);
/* Milliseconds until the library must be called again without new input:
 * 0 while key events wait in the queue; on the infrared path, while a
 * repeating key is held, MainGetKey's pace of 10 ms (such a key comes back
 * once held past 500 ms); -1 (never) otherwise. On the serial line nothing
 * in the library is time-based once init_front has returned. */
FRONT_API int frontpanel_timeout(void);

/* ---- Text display ---- */
FRONT_API void set_display(const char *text);
FRONT_API void set_udisplay(const char *text, int length);
FRONT_API void set_channel_number_at_front(uint32_t channel);

/* ---- Indicators and panel controls ---- */
FRONT_API extern unsigned char led_timer_packet[4];

FRONT_API void set_timer_display_on(void);
FRONT_API void set_timer_display_off(void);
FRONT_API void set_green_led_on(void);
FRONT_API void set_green_led_off(void);
FRONT_API void set_red_led_on(void);
FRONT_API void set_red_led_off(void);
FRONT_API void network_icon(int state);
FRONT_API void action_icon(int type);
FRONT_API void VYFront_version(void);
FRONT_API void display_clock(int value);
FRONT_API void mute_control(int value);
FRONT_API void vfd_all_display(int on);
FRONT_API void vfd_onoff(int on);
FRONT_API void SSegment_all_display(int on);
FRONT_API void led_onoff(int on);
FRONT_API void vfd_cg_ram_save(int index, const unsigned char *pattern);
FRONT_API void vfd_set_icon_speed(int speed);
FRONT_API void front_led_control(int code);
FRONT_API void front_mute_control(int on);
FRONT_API void vfd_motion_icon_enable(int enable);
FRONT_API void vfd_set_icon_map(int map);
FRONT_API void vfd_set_motion_icon(int icon);
FRONT_API void vfd_brightness_control(int level);
FRONT_API void fan_control(int value);
FRONT_API void vfd_motion_icon(int value);
FRONT_API void vfd_epg_time(int value);

/* ---- Power, sleep and standby ---- */
FRONT_API extern int32_t is_sleeping; /* kinds 1 to 6: 1 while asleep */

FRONT_API void set_sleep_mode(int sleep);
FRONT_API void power_off(int mode);
FRONT_API int get_power_status(int wait);
FRONT_API void set_updating_mode(int on);
FRONT_API void go_power_save_mode(void);

/* Kind 7's set_sleep_mode runs the box's own script first: the command line
 * "sh /DISK2/etc/standby.sh" to sleep, "sh /DISK2/etc/wakeup.sh" to wake.
 * The library flushes standard output and runs it with system(), waiting
 * for it to end. A caller that must not wait (a service that keeps serving
 * while a script runs) hands the command to a runner of its own, called in
 * place of both; the LED and power frames go out as soon as it returns.
 * The runner outlives init_front() and frontdev_close(); NULL brings back
 * the library's own. */
typedef void (*frontpanel_script_runner)(const char *command);
FRONT_API void frontpanel_run_scripts_with(frontpanel_script_runner runner);

/* ---- Clock and MAC EEPROM ---- */
FRONT_API void set_date_time(int offset, int zero_seconds);
/* mac: 12 hexadecimal digits, no separators. */
FRONT_API int set_eepromWR_TTYS1(const char *mac);
/* Copies the six stored bytes into buf; 1 when the reply came during this call. */
FRONT_API int set_eepromRD_TTYS1(unsigned char *buf);

#ifdef __cplusplus
}
#endif

#endif /* FRONT_PANEL_H */
