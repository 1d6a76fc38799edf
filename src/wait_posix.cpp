// The wait on POSIX systems: one key press on the terminal, read by the
// program itself, with the terminal given back on every way out.

#include "wait.hpp"

#include "console.hpp"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// There is no PAUSE command here, and handing that word to the shell would run
// whatever program of that name comes first on PATH. So the wait is done here:
// one key press on the terminal, not echoed, with no Enter needed. Only where
// someone can see it: with the input or the report not on a terminal, there is
// no window to keep open.

// The prompt, which the handler of SIGCONT shows again.
static const char* wait_prompt = nullptr;
static std::size_t wait_prompt_size = 0;
static termios saved_mode;  // the terminal as it was before the wait
static termios wait_mode;

// How long the terminal stays quiet after the bytes of one key: an escape
// sequence over a slow link comes in pieces a few milliseconds apart.
static constexpr int quiet_ms = 50;

// Whether a write of the prompt has begun: a stop before it, and the wait
// continued, is no reason to write it twice.
static volatile sig_atomic_t prompt_shown = 0;

// The terminal's settings belong to whoever has it in the foreground: stopped
// and then killed, or sent to the background, the program leaves them to the
// shell. (A handler blocks SIGTTOU, which would let it change them from there.)
// A terminal that is not the program's controlling one has no foreground, and
// Ctrl+C there would not reach the program.
static bool in_foreground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

// Used on the ways out and in handlers, where a failure has no remedy left:
// the terminal is then as the system or the shell leaves it.
static void set_mode(const termios& mode) {
    if (in_foreground()) (void)tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode);
}

static bool set_handler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    // No handler can interrupt another, so none can undo what another did.
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // console_posix.cpp says what it does for EINTR
    return sigaction(sig, &action, nullptr) == 0;
}

// A signal that ends the program puts the terminal back first, then takes its
// usual course once this handler returns. (Setting a signal that was just
// taken over, the handlers cannot fail.)
static void on_end(int sig) {
    const int saved_errno = errno;
    set_mode(saved_mode);
    (void)set_handler(sig, SIG_DFL);
    (void)raise(sig);
    errno = saved_errno;
}

// Ctrl+Z, or any stop signal the program can catch: the terminal is put back
// while the program is stopped. In the background, where a read stops it with
// SIGTTIN, the terminal is the shell's and is left alone; the program stops as
// any background job does.
static void on_stop(int sig) {
    const int saved_errno = errno;
    set_mode(saved_mode);
    (void)set_handler(sig, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    (void)sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    (void)raise(sig);  // returns once continued, or at once where no shell could continue it
    (void)set_handler(sig, on_stop);
    set_mode(wait_mode);
    errno = saved_errno;
}

static void write_prompt(const char* start) {
    (void)write_all(standard_output, start, std::strlen(start));
    (void)write_all(standard_output, wait_prompt, wait_prompt_size);
}

// Continued after any stop, on_stop's or SIGSTOP's, whose shell may have put
// its own mode back: the wait takes the terminal again and shows its prompt
// again at the start of the line, where the shell has left the cursor.
static void on_continue(int /*sig*/) {
    const int saved_errno = errno;
    if (in_foreground()) {
        (void)tcsetattr(STDIN_FILENO, TCSAFLUSH, &wait_mode);  // as at the start of the wait, which took it
        if (prompt_shown != 0) write_prompt("\r");
    }
    errno = saved_errno;
}

// Every catchable signal whose default action ends the program.
static const int ending_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

// Every stop signal that can be caught: Ctrl+Z's, and those that stop a
// background job at the terminal, which `kill` can send in the foreground too.
static const int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The signals the wait takes over, and what each did before.
struct Taken {
    int number;
    struct sigaction before;
};
// The fixed signals, the stops and SIGCONT with them, always fit; the real-time
// ones take what room they leave, and none is written past the end.
static constexpr std::size_t most_taken = 64;
static_assert(std::size(ending_signals) + std::size(stop_signals) + 1 <= most_taken,
              "the table of taken signals is too short");

// The real-time signals, where the system has them (an empty range where not).
#ifdef SIGRTMIN
static int first_real_time() { return SIGRTMIN; }
static int last_real_time() { return SIGRTMAX; }
#else
static int first_real_time() { return 1; }
static int last_real_time() { return 0; }
#endif

// Takes over the signals; false if a handler could not be set.
static bool take_signals(Taken (&taken)[most_taken], std::size_t& count) {
    bool all_set = true;
    const auto take = [&](int sig, void (*handler)(int)) {
        if (count == most_taken) return;
        Taken& t = taken[count];
        t.number = sig;
        if (sigaction(sig, nullptr, &t.before) != 0) return;  // a signal this system does not have
        ++count;
        if (t.before.sa_handler != SIG_IGN) all_set = set_handler(sig, handler) && all_set;  // ignored stays ignored
    };
    for (const int sig : ending_signals) take(sig, on_end);
    constexpr std::size_t room = most_taken - std::size(stop_signals) - 1;
    for (int sig = first_real_time(); sig <= last_real_time() && count < room; ++sig) take(sig, on_end);
    for (const int sig : stop_signals) take(sig, on_stop);
    take(SIGCONT, on_continue);
    return all_set;
}

Wait wait_for_key(const char* prompt) {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0 || !in_foreground() ||
        tcgetattr(STDIN_FILENO, &saved_mode) != 0) {
        return Wait::none;
    }
    wait_prompt = prompt;
    wait_prompt_size = std::strlen(prompt);
    wait_mode = saved_mode;
    // Every key is a key: no lines, no echo, and neither Ctrl+V nor Ctrl+S and
    // Ctrl+Q (flow control) taken by the terminal itself.
    wait_mode.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    wait_mode.c_iflag &= ~tcflag_t(IXON);
    wait_mode.c_cc[VMIN] = 1;
    wait_mode.c_cc[VTIME] = 0;

    // All handlers go in at once, so that none runs before the others are set.
    sigset_t all;
    sigset_t unblocked;
    sigfillset(&all);
    Taken taken[most_taken];
    std::size_t taken_count = 0;
    bool ready = sigprocmask(SIG_BLOCK, &all, &unblocked) == 0;
    ready = ready && take_signals(taken, taken_count);
    ready = sigprocmask(SIG_SETMASK, &unblocked, nullptr) == 0 && ready;

    // The flush drops keys typed before the prompt shows, so that they cannot
    // skip the wait; a key pressed once it shows is kept.
    const int set = ready ? tcsetattr(STDIN_FILENO, TCSAFLUSH, &wait_mode) : -1;
    if (set == 0) {
        prompt_shown = 1;
        write_prompt("");
        char keys[256];
        long got = read_input(keys, sizeof keys);
        // What arrives together with the first byte is the same key, or a
        // paste: read until the terminal is quiet, so that nothing is left for
        // the shell.
        pollfd input{STDIN_FILENO, POLLIN, 0};
        for (int polled = 0; got > 0;) {
            polled = poll(&input, 1, quiet_ms);
            if (polled < 0 && errno == EINTR) continue;
            if (polled <= 0) break;
            got = read_input(keys, sizeof keys);
        }
    }

    // Held back until the terminal is as it was and the handlers are gone, a
    // late signal cannot bring the wait mode back. Nothing is left to do if
    // putting them back fails: the terminal is then as the system leaves it.
    (void)sigprocmask(SIG_BLOCK, &all, &unblocked);
    if (set == 0) set_mode(saved_mode);
    for (std::size_t i = 0; i < taken_count; ++i) (void)sigaction(taken[i].number, &taken[i].before, nullptr);
    (void)sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    return set == 0 ? Wait::waited : Wait::refused;
}

// SIGINT's own default, but at the wait, which puts the terminal back first.
void handle_interrupts() {}

bool console_is_own() { return false; }
