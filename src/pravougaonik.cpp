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

static constexpr int interrupting_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};

// A signal that ends or stops the program puts the terminal back first, then
// takes its usual course once this handler returns.
static void on_signal(int sig) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    signal(sig, SIG_DFL);
    raise(sig);
}

// Back from Ctrl+Z: wait on as before.
static void on_continue(int) {
    signal(SIGTSTP, on_signal);
    tcsetattr(STDIN_FILENO, TCSANOW, &wait_mode);
}

static void wait_for_key() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_mode) != 0) return;
    wait_mode = saved_mode;
    wait_mode.c_lflag &= ~tcflag_t(ICANON | ECHO);
    wait_mode.c_cc[VMIN] = 1;
    wait_mode.c_cc[VTIME] = 0;

    std::cout << "Pritisnite bilo koji taster za nastavak . . . " << std::flush;

    constexpr int handled = sizeof interrupting_signals / sizeof *interrupting_signals;
    struct sigaction previous[handled], ours {}, previous_continue;
    ours.sa_handler = on_signal;
    sigemptyset(&ours.sa_mask);
    for (int i = 0; i < handled; ++i) {
        sigaction(interrupting_signals[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN) sigaction(interrupting_signals[i], &ours, nullptr);
    }
    ours.sa_handler = on_continue;
    sigaction(SIGCONT, &ours, &previous_continue);

    // Flushing drops keys typed before the report was out, so they cannot skip
    // the wait; afterwards it drops what is left of a key that sends several
    // bytes (an arrow, a function key), which one read takes at once anyway.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &wait_mode);
    char key[32];
    while (read(STDIN_FILENO, key, sizeof key) < 0 && errno == EINTR) {
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_mode);

    sigaction(SIGCONT, &previous_continue, nullptr);
    for (int i = 0; i < handled; ++i) sigaction(interrupting_signals[i], &previous[i], nullptr);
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
