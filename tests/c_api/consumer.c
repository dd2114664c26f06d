/*
 * A C99 host program of the front-panel library: it must compile with the
 * public header alone, warnings as errors, and link against the installed
 * library. With no controller attached the open fails, which the library
 * reports and survives.
 */
#include <front_panel.h>

#include <stdio.h>
#include <string.h>

typedef void (*any_operation)(void);

/* Every public operation, so that each one must resolve at link time. */
static const any_operation operations[] = {
    (any_operation)init_front,
    (any_operation)frontdev_close,
    (any_operation)frontdev_read,
    (any_operation)frontdev_ack,
    (any_operation)front_version_check,
    (any_operation)front_device_check,
    (any_operation)get_board_status_zb50,
    (any_operation)get_board_status_zb40,
    (any_operation)init_keys,
    (any_operation)MainGetKey,
    (any_operation)is_exit_key,
    (any_operation)set_display,
    (any_operation)set_udisplay,
    (any_operation)set_channel_number_at_front,
    (any_operation)set_timer_display_on,
    (any_operation)set_timer_display_off,
    (any_operation)set_green_led_on,
    (any_operation)set_green_led_off,
    (any_operation)set_red_led_on,
    (any_operation)set_red_led_off,
    (any_operation)network_icon,
    (any_operation)action_icon,
    (any_operation)VYFront_version,
    (any_operation)display_clock,
    (any_operation)mute_control,
    (any_operation)vfd_all_display,
    (any_operation)vfd_onoff,
    (any_operation)SSegment_all_display,
    (any_operation)led_onoff,
    (any_operation)vfd_cg_ram_save,
    (any_operation)vfd_set_icon_speed,
    (any_operation)front_led_control,
    (any_operation)front_mute_control,
    (any_operation)vfd_motion_icon_enable,
    (any_operation)vfd_set_icon_map,
    (any_operation)vfd_set_motion_icon,
    (any_operation)vfd_brightness_control,
    (any_operation)fan_control,
    (any_operation)vfd_motion_icon,
    (any_operation)vfd_epg_time,
    (any_operation)set_sleep_mode,
    (any_operation)power_off,
    (any_operation)get_power_status,
    (any_operation)set_updating_mode,
    (any_operation)go_power_save_mode,
    (any_operation)set_date_time,
    (any_operation)set_eepromWR_TTYS1,
    (any_operation)set_eepromRD_TTYS1,
};

int main(void)
{
    size_t i;
    int failures = 0;
    volatile long touched;

    for (i = 0; i < sizeof operations / sizeof operations[0]; ++i)
        if (operations[i] == NULL)
            ++failures;

    if (init_front(1, 7, 1) != 1)
        ++failures;
    if (finfo.model != 1 || finfo.stb != 7 || finfo.skip_init != 1 || finfo.min_frame != 4)
        ++failures;
    if (finfo.path == NULL || strcmp(finfo.path, "/dev/ttyS1") != 0)
        ++failures;
    frontdev_close();

    /* The public globals are reachable; kind 7 maps every raw code to itself,
     * and a failed open leaves the channel's globals as they started. */
    if (keys[10] != 10 || keys[255] != 255)
        ++failures;
    if (flags != 0 || maxSock != 0 || FD_ISSET(0, &fdset))
        ++failures;
    touched = is_sleeping + led_timer_packet[0] + bSetFrontKey + backup_key + end_flag +
              gIrTimeDiff + current_key + past_key + tmp_key + bPressKey + FD_ISSET(0, &rset);
    (void)touched;

    printf("%s\n", failures == 0 ? "consumer ok" : "consumer FAILED");
    return failures == 0 ? 0 : 1;
}
