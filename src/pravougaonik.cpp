// pravougaonik: asks for the two sides of a rectangle, reports its area,
// perimeter and diagonal, then waits for a key so that a console window opened
// just for it stays readable.
//
// Input and output go through C stdio: iostreams would build a locale and
// eight stream objects before main, several times the work of the rest.

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Output is not checked write by write: standard output keeps its error state,
// which the dialogue checks once the report is out, and a message that cannot
// reach standard error has nowhere else to go.
static void write_out(const char* text) { (void)std::fputs(text, stdout); }
static void flush_out() { (void)std::fflush(stdout); }
static void write_error(const char* text) { (void)std::fputs(text, stderr); }

// ---- The wait at the end: the one place where the platforms differ ---------

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

static void wait_for_key() {
    // Keys typed ahead, such as the second press of a double Enter, would end
    // PAUSE at once and close a window opened by a double-click. Piped input
    // is left to PAUSE, which takes its key from it.
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) != 0) FlushConsoleInputBuffer(input);
    (void)std::system("PAUSE");  // nothing to do if there is no PAUSE
}

#else

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// There is no PAUSE command here, and handing that word to the shell would run
// whatever program of that name comes first on PATH. So the wait is done here:
// one key press on the terminal, not echoed, with no Enter needed. Only where
// someone can see it: with the input or the report not on a terminal, there is
// no window to keep open.

static const char wait_prompt[] = "Pritisnite bilo koji taster za nastavak . . . ";
static termios saved_mode;  // the terminal as it was before the wait
static termios wait_mode;

// How long the terminal stays quiet after the bytes of one key: an escape
// sequence over a slow link comes in pieces a few milliseconds apart.
static constexpr int quiet_ms = 50;

// The terminal's settings belong to whoever has it in the foreground: stopped
// and then killed, or sent to the background, the program leaves them to the
// shell. (A handler blocks SIGTTOU, which would let it change them from there.)
// A terminal that is not the program's controlling one has no foreground.
static bool in_foreground() {
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground == getpgrp() || foreground < 0;
}

static void set_mode(const termios& mode) {
    if (in_foreground()) tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode);
}

static void set_handler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    // No handler can interrupt another, so none can undo what another did.
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

// A signal that ends the program puts the terminal back first, then takes its
// usual course once this handler returns.
static void on_end(int sig) {
    const int saved_errno = errno;
    set_mode(saved_mode);
    set_handler(sig, SIG_DFL);
    (void)raise(sig);
    errno = saved_errno;
}

// Ctrl+Z: the terminal is put back while the program is stopped.
static void on_stop(int sig) {
    const int saved_errno = errno;
    set_mode(saved_mode);
    set_handler(sig, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    (void)raise(sig);  // returns once continued, or at once where no shell could continue it
    set_handler(sig, on_stop);
    set_mode(wait_mode);
    errno = saved_errno;
}

// Writes to standard output from a handler, where stdio may not be used.
static void write_all(const char* text) {
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t written = write(STDOUT_FILENO, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Continued after any stop, Ctrl+Z or SIGSTOP, whose shell may have put its
// own mode back: the wait takes the terminal again and shows its prompt again
// at the start of the line, where the shell has left the cursor.
static void on_continue(int /*sig*/) {
    const int saved_errno = errno;
    if (in_foreground()) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &wait_mode);
        write_all("\r");
        write_all(wait_prompt);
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

// The signals the wait takes over, and what each did before.
struct Taken {
    int number;
    struct sigaction before;
};
static constexpr std::size_t most_taken = 64;

static std::size_t take_signals(Taken* taken) {
    std::size_t count = 0;
    const auto take = [&](int sig, void (*handler)(int)) {
        Taken& t = taken[count];
        t.number = sig;
        if (sigaction(sig, nullptr, &t.before) != 0) return;
        ++count;
        if (t.before.sa_handler != SIG_IGN) set_handler(sig, handler);  // ignored stays ignored
    };
    for (const int sig : ending_signals) take(sig, on_end);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && count < most_taken - 2; ++sig) take(sig, on_end);
#endif
    take(SIGTSTP, on_stop);
    take(SIGCONT, on_continue);
    return count;
}

static void wait_for_key() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0 || tcgetattr(STDIN_FILENO, &saved_mode) != 0) {
        return;
    }
    wait_mode = saved_mode;
    // Every key is a key: no lines, no echo, and neither Ctrl+V nor Ctrl+S and
    // Ctrl+Q (flow control) taken by the terminal itself.
    wait_mode.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    wait_mode.c_iflag &= ~tcflag_t(IXON);
    wait_mode.c_cc[VMIN] = 1;
    wait_mode.c_cc[VTIME] = 0;

    write_out(wait_prompt);
    flush_out();

    // All handlers go in at once, so that none runs before the others are set.
    sigset_t all;
    sigset_t unblocked;
    sigfillset(&all);
    Taken taken[most_taken];
    sigprocmask(SIG_BLOCK, &all, &unblocked);
    const std::size_t taken_count = take_signals(taken);
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);

    // Flushing drops keys typed before the report was out, so they cannot skip
    // the wait.
    while (tcsetattr(STDIN_FILENO, TCSAFLUSH, &wait_mode) != 0 && errno == EINTR) {
    }
    char keys[256];
    ssize_t got = 0;
    while ((got = read(STDIN_FILENO, keys, sizeof keys)) < 0 && errno == EINTR) {
    }
    // What arrives together with the first byte is the same key, or a paste:
    // read until the terminal is quiet, so that nothing is left for the shell.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    for (int ready = 0; got > 0;) {
        ready = poll(&input, 1, quiet_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        got = read(STDIN_FILENO, keys, sizeof keys);
    }

    // Held back until the terminal is as it was and the handlers are gone, a
    // late signal cannot bring the wait mode back.
    sigprocmask(SIG_BLOCK, &all, &unblocked);
    set_mode(saved_mode);
    for (std::size_t i = 0; i < taken_count; ++i) sigaction(taken[i].number, &taken[i].before, nullptr);
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    write_out("\n");
    flush_out();
}

#endif

// ---- Reading a side --------------------------------------------------------

static bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the word is wholly a number: an optional sign, digits with an
// optional decimal point, an optional exponent. strtod alone would take "inf",
// "nan", hexadecimal, and the first part of "3,5" or "12abc".
static bool is_number(const char* p, const char* end) {
    if (p != end && (*p == '+' || *p == '-')) ++p;
    std::size_t digits = 0;
    for (; p != end && is_digit(*p); ++p) ++digits;
    if (p != end && *p == '.') {
        for (++p; p != end && is_digit(*p); ++p) ++digits;
    }
    if (digits == 0) return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-')) ++p;
        const char* exponent = p;
        while (p != end && is_digit(*p)) ++p;
        if (p == exponent) return false;
    }
    return p == end;
}

enum class Word { read, none, unreadable };

// Reads the next word of standard input, the characters up to a blank or the
// end, into a buffer of its own that grows as needed (a number may have any
// number of digits).
static Word next_word(char*& word, std::size_t& length) {
    static char* buffer = nullptr;
    static std::size_t capacity = 0;
    int c = 0;
    while ((c = std::getchar()) != EOF && is_blank(c)) {
    }
    for (length = 0; c != EOF && !is_blank(c); c = std::getchar()) {
        if (length + 1 >= capacity) {
            const std::size_t larger = capacity == 0 ? 64 : 2 * capacity;
            char* grown = static_cast<char*>(std::realloc(buffer, larger));
            if (grown == nullptr) return Word::unreadable;
            buffer = grown;
            capacity = larger;
        }
        buffer[length++] = static_cast<char>(c);
    }
    if (std::ferror(stdin) != 0) return Word::unreadable;
    if (length == 0) return Word::none;
    buffer[length] = '\0';
    word = buffer;
    return Word::read;
}

static bool refuse(const char* side, const char* why) {
    (void)std::fprintf(stderr, "Greska: %s stranica %s\n", side, why);
    return false;
}

// Reads one side, "prva" or "druga"; a side that cannot be used is refused
// with one line on standard error.
static bool read_side(const char* side, double& value) {
    flush_out();  // the prompt, before the read waits
    char* word = nullptr;
    std::size_t length = 0;
    switch (next_word(word, length)) {
    case Word::none:
        return refuse(side, "nije uneta.");
    case Word::unreadable:
        write_error("Greska: ulaz nije procitan.\n");
        return false;
    case Word::read:
        break;
    }
    if (!is_number(word, word + length)) return refuse(side, "nije broj (za decimale koristite tacku, npr. 3.5).");
    // Checked first, the word is all strtod reads, and it rounds correctly.
    value = std::strtod(word, nullptr);
    if (std::isinf(value)) return refuse(side, "je prevelika.");
    if (value < 0) return refuse(side, "ne moze biti negativna.");
    value = std::fabs(value);  // -0 is written as 0
    return true;
}

// ---- The dialogue ----------------------------------------------------------

// Returns the exit status.
static int dialogue() {
    double a = 0;
    double b = 0;
    write_out("Unesite prvu stranicu pravougaonika->");
    if (!read_side("prva", a)) return EXIT_FAILURE;
    write_out("Unesite drugu stranicu pravougaonika->");
    if (!read_side("druga", b)) return EXIT_FAILURE;

    // %g is six significant digits, the report's notation for every number.
    (void)std::printf("Stranice pravougaonika su: \na =%g\nb =%g\n", a, b);
    flush_out();
    (void)std::printf("Povrsina =%g\n", a * b);
    flush_out();
    (void)std::printf("Obim =%g\n", 2 * (a + b));
    flush_out();
    // hypot, unlike the square root of the sum of squares, neither overflows
    // nor underflows where the diagonal itself fits in a double.
    (void)std::printf("Dijagonala =%g\n", std::hypot(a, b));
    flush_out();
    write_out("Program napravio: Brenvolt\n");
    flush_out();

    if (std::ferror(stdout) != 0) {
        write_error("Greska: izvestaj nije ispisan.\n");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

int main() {
    const int status = dialogue();
    wait_for_key();
    return status;
}
