// pravougaonik: asks for the two sides of a rectangle, reports its area,
// perimeter and diagonal, then waits for a key so that a console window opened
// just for it stays readable.

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

// ---- The wait at the end: the one place where the platforms differ ---------

#ifdef _WIN32

static void wait_for_key() { std::system("PAUSE"); }

#else

#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

// There is no PAUSE command here, and handing that word to the shell would run
// whatever program of that name comes first on PATH. So the wait is done here:
// one key press on the terminal, not echoed, with no Enter needed.

static termios saved_mode;  // the terminal as it was before the wait
static termios wait_mode;

// A signal that ends the program puts the terminal back first, then takes its
// usual course once this handler returns.
static void on_end(int sig) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    signal(sig, SIG_DFL);
    raise(sig);
}

// Ctrl+Z: the terminal is put back while the program is stopped, and the wait
// goes on once it is continued.
static void on_stop(int sig) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    signal(sig, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(sig);  // returns once continued
    signal(sig, on_stop);
    tcsetattr(STDIN_FILENO, TCSANOW, &wait_mode);
}

static constexpr struct {
    int number;
    void (*handler)(int);
} wait_signals[] = {{SIGINT, on_end}, {SIGQUIT, on_end}, {SIGTERM, on_end}, {SIGHUP, on_end}, {SIGTSTP, on_stop}};
static constexpr int wait_signal_count = sizeof wait_signals / sizeof *wait_signals;

static void wait_for_key() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_mode) != 0) return;
    wait_mode = saved_mode;
    wait_mode.c_lflag &= ~tcflag_t(ICANON | ECHO);
    wait_mode.c_cc[VMIN] = 1;
    wait_mode.c_cc[VTIME] = 0;

    std::cout << "Pritisnite bilo koji taster za nastavak . . . " << std::flush;

    // Signals the caller chose to ignore stay ignored.
    struct sigaction previous[wait_signal_count];
    for (int i = 0; i < wait_signal_count; ++i) {
        sigaction(wait_signals[i].number, nullptr, &previous[i]);
        if (previous[i].sa_handler == SIG_IGN) continue;
        struct sigaction ours {};
        ours.sa_handler = wait_signals[i].handler;
        sigemptyset(&ours.sa_mask);
        sigaction(wait_signals[i].number, &ours, nullptr);
    }

    // Flushing drops keys typed before the report was out, so they cannot skip
    // the wait; afterwards it drops what is left of a key that sends several
    // bytes (an arrow, a function key), which one read takes at once anyway.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &wait_mode);
    char key[32];
    while (read(STDIN_FILENO, key, sizeof key) < 0 && errno == EINTR) {
    }

    // Held back until the terminal is as it was and the handlers are gone, a
    // late signal cannot bring the wait mode back.
    sigset_t held, unheld;
    sigemptyset(&held);
    for (const auto& s : wait_signals) sigaddset(&held, s.number);
    sigprocmask(SIG_BLOCK, &held, &unheld);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_mode);
    for (int i = 0; i < wait_signal_count; ++i) sigaction(wait_signals[i].number, &previous[i], nullptr);
    sigprocmask(SIG_SETMASK, &unheld, nullptr);
    std::cout << std::endl;
}

#endif

// ---- The dialogue ----------------------------------------------------------

static bool refuse(const char* side, const char* why) {
    std::cerr << "Greska: " << side << " stranica " << why << '\n';
    return false;
}

// Reads one side, "prva" or "druga"; a side that cannot be used is refused
// with one line on standard error.
static bool read_side(const char* side, double& value) {
    // Skipping the blanks first tells input that has ended from input that
    // is not a number.
    std::cin >> std::ws;
    if (std::cin.eof()) return refuse(side, "nije uneta.");
    if (!(std::cin >> value)) {
        // A failed extraction stores the largest double, with its sign, for a
        // number out of range, and 0 for anything else.
        if (std::fabs(value) == std::numeric_limits<double>::max()) return refuse(side, "je prevelika.");
        return refuse(side, "nije broj (za decimale koristite tacku, npr. 3.5).");
    }
    if (value < 0) return refuse(side, "ne moze biti negativna.");
    if (value == 0) value = 0;  // -0 is written as 0
    return true;
}

// Returns the exit status.
static int dialogue() {
    double a = 0;
    double b = 0;
    std::cout << "Unesite prvu stranicu pravougaonika->";
    if (!read_side("prva", a)) return EXIT_FAILURE;
    std::cout << "Unesite drugu stranicu pravougaonika->";
    if (!read_side("druga", b)) return EXIT_FAILURE;

    std::cout << "Stranice pravougaonika su: \n";
    std::cout << "a =" << a << "\nb =" << b << std::endl;
    std::cout << "Povrsina =" << a * b << std::endl;
    std::cout << "Obim =" << 2 * (a + b) << std::endl;
    // hypot, unlike the square root of the sum of squares, neither overflows
    // nor underflows where the diagonal itself fits in a double.
    std::cout << "Dijagonala =" << std::hypot(a, b) << std::endl;
    std::cout << "Program napravio: Brenvolt" << std::endl;

    if (!std::cout) {
        std::cerr << "Greska: izvestaj nije ispisan.\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

int main() {
    const int status = dialogue();
    wait_for_key();
    return status;
}
