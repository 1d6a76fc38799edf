// Standard input, output and error on POSIX systems: a descriptor left
// non-blocking is waited on, and writes go out whole.

#include "console.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

// EINTR: the program's only handlers are the wait's, set with SA_RESTART, so
// that a read, a write or tcsetattr that one interrupts goes on by itself.
// poll is never restarted (Linux always fails it with EINTR once a handler
// has run, a stop and fg at the wait among them), so each poll is made again.

// Blocks until the descriptor is ready for what events names.
static bool wait_until(int descriptor, short events) {
    pollfd ready{descriptor, events, 0};
    int polled = 0;
    while ((polled = poll(&ready, 1, -1)) < 0 && errno == EINTR) {
    }
    return polled > 0;
}

long read_input(char* bytes, std::size_t size) {
    ssize_t got = 0;
    while ((got = read(STDIN_FILENO, bytes, size)) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
           wait_until(STDIN_FILENO, POLLIN)) {
    }
    return static_cast<long>(got);
}

// A terminal whose output is stopped (Ctrl+S), or a full pipe, that was left
// non-blocking refuses a write until it can take more.
bool write_all(int descriptor, const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(descriptor, text, size);
        if (written > 0) {
            text += written;
            size -= static_cast<std::size_t>(written);
        } else if (written == 0 ||
                   !((errno == EAGAIN || errno == EWOULDBLOCK) && wait_until(descriptor, POLLOUT))) {
            return false;
        }
    }
    return true;
}

bool input_is_typed() { return isatty(STDIN_FILENO) != 0; }

bool skip_rest_of_ended_line() { return true; }

bool reads_end_typed_lines() {
    termios mode{};
    return tcgetattr(STDIN_FILENO, &mode) == 0 && (mode.c_lflag & ICANON) != 0;
}

bool ends_typed_line(int c) { return c == '\n' || c == '\r'; }

bool input_can_seek() {
    struct stat input {};
    return fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode);
}

// Nothing is left to do where it fails: the file has gone or shrunk.
void give_back_input(std::size_t bytes) {
    if (bytes > 0) (void)lseek(STDIN_FILENO, -static_cast<off_t>(bytes), SEEK_CUR);
}

static int kept_input = -1;

// A directory opens for reading but cannot be read, so it is refused here.
bool open_input(const char* name, int /*index*/) {
    const int file = open(name, O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    struct stat opened {};
    if (fstat(file, &opened) != 0 || S_ISDIR(opened.st_mode)) {
        (void)close(file);
        return false;
    }
    // Where no standard input was open, the file took its place.
    if (file == STDIN_FILENO) return true;
    kept_input = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const bool moved = dup2(file, STDIN_FILENO) == STDIN_FILENO;
    (void)close(file);
    return moved;
}

// Where there was no standard input to keep, none is left for the wait.
void restore_input() {
    if (kept_input >= 0) {
        (void)dup2(kept_input, STDIN_FILENO);
        (void)close(kept_input);
    } else {
        (void)close(STDIN_FILENO);
    }
}
