// pravougaonik: asks for the two sides of a rectangle, reports its area,
// perimeter and diagonal, then waits for a key so that a console window opened
// just for it stays readable.
//
// Input and output go through C stdio: iostreams would build a locale and
// eight stream objects before main, several times the work of the rest.

#include "diagonal.hpp"
#include "side.hpp"
#include "wait.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Output is not checked write by write: standard output keeps its error state,
// which the dialogue checks once the report is out, and a message that cannot
// reach standard error has nowhere else to go.
static void write_out(const char* text) { (void)std::fputs(text, stdout); }
static void flush_out() { (void)std::fflush(stdout); }

// Flushes, then tells whether everything written reached standard output.
static bool written_out() {
    flush_out();
    return std::ferror(stdout) == 0;
}

static const char usage[] =
    "Upotreba: pravougaonik [--help | --version]\n"
    "\n"
    "Pita za dve stranice pravougaonika, pa ispisuje stranice, povrsinu, obim i\n"
    "dijagonalu. Stranice se kucaju posle pokretanja, svaka kao jedan broj sa\n"
    "decimalnom tackom (npr. 3.5), ili stizu na ulaz: echo 3 4 | pravougaonik\n"
    "U terminalu ili konzoli program na kraju ceka jedan taster.\n"
    "\n"
    "Opcije:\n"
    "  --help, /?   ova pomoc\n"
    "  --version    verzija programa\n"
    "\n"
    "Izlazni kod: 0 kada je izvestaj ispisan, 1 posle greske u unosu ili ispisu,\n"
    "2 za nepoznat argument.\n"
    "Uputstvo: man pravougaonik (na Windows-u: README.txt)\n";

static const char version[] = "pravougaonik " PRAVOUGAONIK_VERSION "\n" PRAVOUGAONIK_COPYRIGHT "; licenca MIT\n";

// The command line, which only asks about the program; returns the exit
// status.
static int answer(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") != 0 && std::strcmp(arg, "/?") != 0 && std::strcmp(arg, "--version") != 0) {
            (void)std::fprintf(stderr, "Greska: nepoznat argument '%s' (pomoc: pravougaonik --help)\n", arg);
            return 2;
        }
    }
    write_out(std::strcmp(argv[1], "--version") == 0 ? version : usage);
    if (!written_out()) {
        (void)std::fputs("Greska: ispis nije uspeo.\n", stderr);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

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
    // Rounded once from the exact value, where hypot differs between platforms.
    (void)std::printf("Dijagonala =%g\n", diagonal(a, b));
    flush_out();
    write_out("Program napravio: Brenvolt\n");
    if (!written_out()) {
        (void)std::fputs("Greska: izvestaj nije ispisan.\n", stderr);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

int main(int argc, char** argv) {
    if (argc > 1) return answer(argc, argv);
    const int status = dialogue();
    if (!wait_for_key()) return EXIT_FAILURE;
    return status;
}
