/* Start-up time of a program with windows: starts COMMAND, waits for the first window that any
 * client maps on the display's root (the program's main window; the harness maps none), prints
 * the milliseconds from just before the start to that moment, then ends the program.
 *
 *   startup_harness [--timeout MS] COMMAND [ARGS...]
 *   startup_harness --probe     only whether the display can be opened (exit status 0)
 *
 * DISPLAY names the display (normally an Xvfb of its own, where nothing else maps windows).
 * Exit status 0 with the figure on stdout; 1 when the program ended or the time ran out first. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static void stop(pid_t child)
{
    kill(child, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(child, NULL, WNOHANG) == child)
            return;
        const struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
}

int main(int argc, char* argv[])
{
    if (argc == 2 && strcmp(argv[1], "--probe") == 0) {
        Display* display = XOpenDisplay(NULL);
        if (!display)
            return 1;
        XCloseDisplay(display);
        return 0;
    }
    int timeout_ms = 10000;
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "--timeout") == 0) {
        timeout_ms = atoi(argv[2]);
        first = 3;
    }
    if (first >= argc || timeout_ms <= 0) {
        fprintf(stderr, "usage: startup_harness [--timeout MS] COMMAND [ARGS...]\n");
        return 2;
    }

    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "startup_harness: cannot open the display %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "(unset)");
        return 2;
    }
    /* Listening before the start, so that no map can come before we hear it. */
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const double start = now_ms();
    const pid_t child = fork();
    if (child < 0) {
        perror("startup_harness: fork");
        return 2;
    }
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[first], argv + first);
        fprintf(stderr, "startup_harness: cannot start %s: %s\n", argv[first], strerror(errno));
        _exit(127);
    }

    struct pollfd pfd = {ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify) {
                printf("%.1f\n", now_ms() - start);
                fflush(stdout);
                stop(child);
                XCloseDisplay(display);
                return 0;
            }
        }
        if (waitpid(child, NULL, WNOHANG) == child) {
            fprintf(stderr, "startup_harness: %s ended before mapping a window\n", argv[first]);
            return 1;
        }
        const int left = (int)(start + timeout_ms - now_ms());
        if (left <= 0) {
            fprintf(stderr, "startup_harness: no window within %d ms\n", timeout_ms);
            stop(child);
            return 1;
        }
        poll(&pfd, 1, left < 20 ? left : 20);
    }
}
