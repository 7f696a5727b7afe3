/* Times a program from its start to its first frame on the X screen.
 *
 *   first_frame_probe X Y W H TIMEOUT_MS COMMAND [ARGS...]
 *
 * Starts COMMAND, then reads the screen rectangle (X, Y, W, H) every 2 ms.
 * The rectangle lies inside the clock's disc, over a root window of one
 * colour (the colour at the rectangle's corner before the start). The frame
 * is on screen when the rectangle shows dark hand pixels together with the
 * root colour showing through the keyed-out face, and no lime (the panel
 * before the first tick). Prints "window_ms N" when something first covers
 * the root there and "first_frame_ms N", both from just before the start.
 * Exits 1 when no frame shows within TIMEOUT_MS or the command ends first.
 * The command keeps running, its output thrown away.
 *
 * Built natively with -lX11 by scripts/startup-time. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static unsigned long rgb_of(XImage *img, int x, int y) {
    unsigned long p = XGetPixel(img, x, y);
    /* 24-bit TrueColor screens (Xvfb's default) keep RGB in the low bytes. */
    return p & 0xFFFFFFul;
}

int main(int argc, char **argv) {
    if (argc < 7) {
        fprintf(stderr, "usage: first_frame_probe X Y W H TIMEOUT_MS COMMAND [ARGS...]\n");
        return 2;
    }
    int x = atoi(argv[1]), y = atoi(argv[2]);
    unsigned w = (unsigned)atoi(argv[3]), h = (unsigned)atoi(argv[4]);
    double timeout = atof(argv[5]);
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "first_frame_probe: cannot open the display\n");
        return 2;
    }
    Window root = DefaultRootWindow(dpy);
    XImage *img = XGetImage(dpy, root, x, y, w, h, AllPlanes, ZPixmap);
    if (!img) return 2;
    unsigned long background = rgb_of(img, 0, 0);
    XDestroyImage(img);

    double start = now_ms();
    pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        /* Our caller reads our output to its end: the program and Wine's
         * helpers, which outlive us, must not hold it open. */
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execvp(argv[6], argv + 6);
        _exit(127);
    }

    const unsigned long area = (unsigned long)w * h;
    double window_ms = -1;
    for (;;) {
        double t = now_ms() - start;
        int status;
        if (t > timeout || waitpid(child, &status, WNOHANG) == child) {
            printf("window_ms %.1f\nfirst_frame_ms -1\n", window_ms);
            return 1;
        }
        img = XGetImage(dpy, root, x, y, w, h, AllPlanes, ZPixmap);
        if (img) {
            unsigned long dark = 0, lime = 0, back = 0;
            for (unsigned j = 0; j < h; ++j)
                for (unsigned i = 0; i < w; ++i) {
                    unsigned long c = rgb_of(img, (int)i, (int)j);
                    unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                    if (c == background)
                        ++back;
                    else if (g > 200 && r < 60 && b < 60)
                        ++lime;
                    else if (r < 80 && g < 80 && b < 80)
                        ++dark;
                }
            XDestroyImage(img);
            if (window_ms < 0 && back < area) window_ms = t;
            /* Hands and numerals: a few percent of the disc's middle; the
             * keyed face: most of it. An unpainted (black) surface has no
             * background showing, the lime panel has lime. */
            if (lime == 0 && dark >= area / 50 && back >= area / 3) {
                printf("window_ms %.1f\nfirst_frame_ms %.1f\n", window_ms, t);
                return 0;
            }
        }
        struct timespec pause = {0, 2 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
}
