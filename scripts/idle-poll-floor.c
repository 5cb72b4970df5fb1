/* The least a process can spend on the station's idle poll on this machine:
 * every 100 ms it writes "GET_ALL" to the axis simulator's terminal and reads
 * the answer, with nothing else (no event loop, no window, no database). Its
 * own processor time over the window is the floor the station's idle figure
 * is set beside: the two wake-ups per poll (the timer, then the answer) cost
 * the same here as in the station.
 *   idle-poll-floor DEVICE SECONDS [INTERVAL_MS]
 * Prints floor_cpu_s=, floor_wall_s=, floor_polls= and floor_answers=. */
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static double cpu_seconds(void)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1e6 + (double)usage.ru_stime.tv_sec +
           (double)usage.ru_stime.tv_usec / 1e6;
}

static double wall_seconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: idle-poll-floor DEVICE SECONDS [INTERVAL_MS]\n");
        return 2;
    }
    const double seconds = atof(argv[2]);
    const long interval_ms = argc > 3 ? atol(argv[3]) : 100;
    const int device = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (device < 0) {
        perror(argv[1]);
        return 1;
    }
    struct termios mode;
    if (tcgetattr(device, &mode) == 0) {
        cfmakeraw(&mode);
        cfsetspeed(&mode, B115200);
        tcsetattr(device, TCSANOW, &mode);
    }
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK);
    const struct itimerspec every = {{interval_ms / 1000, (interval_ms % 1000) * 1000000L},
                                     {interval_ms / 1000, (interval_ms % 1000) * 1000000L}};
    timerfd_settime(timer, 0, &every, NULL);

    const double start_cpu = cpu_seconds();
    const double start_wall = wall_seconds();
    long polls = 0;
    long answers = 0;
    char buffer[4096];
    while (wall_seconds() - start_wall < seconds) {
        struct pollfd watched[2] = {{timer, POLLIN, 0}, {device, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0)
            continue;
        if (watched[0].revents & POLLIN) {
            unsigned long long expirations;
            if (read(timer, &expirations, sizeof expirations) > 0 && write(device, "GET_ALL", 7) == 7)
                ++polls;
        }
        if (watched[1].revents & POLLIN) {
            const ssize_t got = read(device, buffer, sizeof buffer);
            if (got > 0 && memchr(buffer, '>', (size_t)got))
                ++answers;
        }
    }
    printf("floor_cpu_s=%.3f\nfloor_wall_s=%.2f\nfloor_polls=%ld\nfloor_answers=%ld\n", cpu_seconds() - start_cpu,
           wall_seconds() - start_wall, polls, answers);
    return 0;
}
