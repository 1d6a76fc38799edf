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

// Output is not checked write by write: standard output keeps its error state,
// which the dialogue checks once the report is out, and a message that cannot
// reach standard error has nowhere else to go.
static void write_out(const char* text) { (void)std::fputs(text, stdout); }
static void flush_out() { (void)std::fflush(stdout); }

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
    flush_out();

    if (std::ferror(stdout) != 0) {
        (void)std::fputs("Greska: izvestaj nije ispisan.\n", stderr);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

int main() {
    const int status = dialogue();
    wait_for_key();
    return status;
}
