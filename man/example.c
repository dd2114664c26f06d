/* hello_panel.c: greets on the display, shows the code of every key
 * pressed, and ends on the board's exit key. */
#include <stdio.h>
#include <front_panel.h>

int main(void)
{
    init_front(1, 7, 0); /* front model 1, kind 7, full start-up */
    set_display("HELLO");
    for (;;) {
        int event = MainGetKey(); /* waits up to 20 ms */
        int kind = event >> 8;    /* 1, 2: press; 0xF1, 0xF2: release */
        int key = event & 0xFF;
        if (key == 254 || (kind != 1 && kind != 2))
            continue;
        if (is_exit_key(key))
            break;
        printf("key %d\n", key);
        set_channel_number_at_front(key);
    }
    set_display("BYE");
    frontdev_close();
    return 0;
}
