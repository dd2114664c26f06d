/* wait_panel.c: waits with poll(2) on the panel and on a one-second timer,
 * counts the seconds on the display, prints every key pressed, and ends on
 * the board's exit key. */
#define _POSIX_C_SOURCE 200809L
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <front_panel.h>

/* Takes every key the panel holds now: 1 when the exit key came, -1 when
 * the line has gone (hung up, or the driver's writer left), else 0. */
static int take_keys(void)
{
    for (;;) {
        int event = frontpanel_take_key();
        int key = event & FRONTPANEL_CODE_MASK;
        if (event == FRONTPANEL_LINE_FAILED)
            return -1;
        if (key == FRONTPANEL_NO_KEY)
            return 0;
        if ((event >> FRONTPANEL_EVENT_SHIFT) & FRONTPANEL_EVENT_RELEASE)
            continue;
        if (is_exit_key(key))
            return 1;
        printf("key %d\n", key);
        fflush(stdout);
    }
}

int main(void)
{
    struct itimerspec second = {{1, 0}, {1, 0}};
    int timer = timerfd_create(CLOCK_MONOTONIC, 0);
    int seconds = 0;

    init_front(1, 7, 0); /* front model 1, kind 7, full start-up */
    set_display("HELLO");
    timerfd_settime(timer, 0, &second, NULL);
    for (;;) {
        struct pollfd fds[2] = {{frontpanel_fd(), POLLIN, 0}, {timer, POLLIN, 0}};
        uint64_t ticks;
        if (poll(fds, 2, frontpanel_timeout()) < 0)
            break;
        /* A line that has gone stays readable: stop rather than spin. */
        if (fds[0].revents & (POLLHUP | POLLERR))
            break;
        if (take_keys() != 0)
            break;
        if ((fds[1].revents & POLLIN) && read(timer, &ticks, sizeof ticks) == sizeof ticks) {
            seconds += (int)ticks;
            set_channel_number_at_front((uint32_t)seconds);
        }
    }
    set_display("BYE");
    frontdev_close();
    close(timer);
    return 0;
}
