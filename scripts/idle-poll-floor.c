/* The least a process can spend on the station's idle poll on this machine:
 * every 100 ms it writes "GET_ALL" to the axis simulator's terminal and reads
 * the answer, with nothing else (no event loop, no window, no database). Its
 * own processor time over the window is the floor the station's idle figure
 * is set beside. Like the station while its poll runs, it wakes once per poll:
 * the answer to one request has come long before the next tick, which reads it
 * and sends the next request.
 *   idle-poll-floor DEVICE SECONDS [INTERVAL_MS]
 * Prints floor_cpu_s=, floor_wall_s=, floor_polls= and floor_answers=. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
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
    const double interval_s = (double)interval_ms / 1000;

    const double start_cpu = cpu_seconds();
    const double start_wall = wall_seconds();
    double next_tick = start_wall + interval_s;
    long polls = 0;
    long answers = 0;
    char buffer[4096];
    while (next_tick - start_wall < seconds) {
        const double wait = next_tick - wall_seconds();
        if (wait > 0) {
            const struct timespec pause = {(time_t)wait, (long)((wait - (double)(time_t)wait) * 1e9)};
            ppoll(NULL, 0, &pause, NULL);
        }
        next_tick += interval_s;
        const ssize_t got = read(device, buffer, sizeof buffer);
        if (got > 0 && memchr(buffer, '>', (size_t)got))
            ++answers;
        if (write(device, "GET_ALL", 7) == 7)
            ++polls;
    }
    printf("floor_cpu_s=%.3f\nfloor_wall_s=%.2f\nfloor_polls=%ld\nfloor_answers=%ld\n", cpu_seconds() - start_cpu,
           wall_seconds() - start_wall, polls, answers);
    return 0;
}
