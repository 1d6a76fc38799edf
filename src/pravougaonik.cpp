// pravougaonik: asks for the two sides of a rectangle, reports its area,
// perimeter and diagonal, then waits for a key so that a console window opened
// just for it stays readable.
//
// Numbers are written with C's snprintf: iostreams would build a locale and
// eight stream objects before main, several times the work of the rest.

#include "console.hpp"
#include "diagonal.hpp"
#include "input.hpp"
#include "manual.hpp"
#include "output.hpp"
#include "side.hpp"
#include "wait.hpp"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const char usage[] =
    "Upotreba: pravougaonik [--] [DATOTEKA]\n"
    "          pravougaonik -h | --help | /? | --version\n"
    "\n"
    "Pita za dve stranice pravougaonika, pa ispisuje stranice, povrsinu, obim i\n"
    "dijagonalu. Stranice se kucaju posle pokretanja, svaka kao jedan broj sa\n"
    "decimalnom tackom (npr. 3.5), ili stizu na ulaz: echo 3 4 | pravougaonik\n"
    "Stranice se citaju iz DATOTEKE kada je navedena (- je ulaz).\n"
    "U terminalu ili konzoli program na kraju ceka jedan taster.\n"
    "\n"
    "Opcije:\n"
    "  -h, --help, /?   ova pomoc\n"
    "  --version        verzija programa\n"
    "  --               kraj opcija, pred DATOTEKOM koja pocinje sa -\n"
    "\n"
    "Izlazni kod: 0 kada je izvestaj ispisan, 1 posle greske u unosu ili ispisu\n"
    "ili kada DATOTEKA nije otvorena, "
    "2 za nepoznat ili suvisan argument.\n";

static const char version[] = "pravougaonik " PRAVOUGAONIK_VERSION "\n" PRAVOUGAONIK_COPYRIGHT "; licenca MIT\n";

// What an option asks to be written; null for an argument that is no option.
static const char* asked_by(const char* arg) {
    if (std::strcmp(arg, "--version") == 0) return version;
    if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "/?") == 0) return usage;
    return nullptr;
}

// The longest part of a refused argument that its message shows.
static constexpr std::size_t longest_shown = 64;

// How a message shows one byte of an argument, as a format for it.
static const char* shown_as(unsigned char c) {
    switch (c) {
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    default:
        if (c >= 0x80) return "\\x%02x";
        return c < 0x20 || c == 0x7f ? "\\%03o" : "%c";
    }
}

// Shows an argument so that it cannot change the terminal: a byte that is not
// printable ASCII is shown as an escape, and a long argument is cut.
struct Shown {
    char text[4 * longest_shown + 4];
};

static Shown shown(const char* arg) {
    Shown shown{};
    std::size_t length = 0;
    std::size_t i = 0;
    for (; arg[i] != '\0' && i < longest_shown; ++i) {
        const auto c = static_cast<unsigned char>(arg[i]);
        length += static_cast<std::size_t>(std::snprintf(shown.text + length, sizeof shown.text - length, shown_as(c), c));
    }
    (void)std::snprintf(shown.text + length, sizeof shown.text - length, "%s", arg[i] != '\0' ? "..." : "");
    return shown;
}

// Refuses an argument in one line, shown safely. Returns the exit status.
static int refuse_argument(const char* why, const char* arg) {
    char line[sizeof(Shown::text) + 64];
    (void)std::snprintf(line, sizeof line, "Greska: %s argument '%s' (pomoc: pravougaonik --help)\n", why, shown(arg).text);
    write_error(line);
    return 2;
}

// What the command line asks: an option answered, or the dialogue, reading
// the sides from the file at index, or from standard input where it is 0.
struct Asked {
    int status;  // the exit status, or -1 where the dialogue is to run
    int file;
    bool refused;  // the command line was refused
};

// The command line: at most one option, or one file to read the sides from
// ("-" standard input), and "--" to end the options, so that a file's name
// may begin with "-".
static Asked answer_command_line(int argc, char** argv) {
    const char* asked = nullptr;
    int file = 0;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* text = options_ended ? nullptr : asked_by(arg);
        const bool operand = text == nullptr && (options_ended || arg[0] != '-' || std::strcmp(arg, "-") == 0);
        if (!options_ended && std::strcmp(arg, "--") == 0) {
            options_ended = true;
        } else if (text == nullptr && !operand) {
            return {refuse_argument("nepoznat", arg), 0, true};
        } else if (asked != nullptr || file != 0) {
            return {refuse_argument("suvisan", arg), 0, true};
        } else if (operand) {
            file = i;
        } else {
            asked = text;
        }
    }
    if (asked == nullptr) return {-1, file, false};
    write_out(asked);
    if (asked == usage) write_out(where_the_manual_is);
    if (!written_out()) {
        write_error("Greska: ispis nije uspeo.\n");
        return {EXIT_FAILURE, 0, false};
    }
    return {EXIT_SUCCESS, 0, false};
}

// One line of the report: its label, then the number in %g's six significant
// digits, the report's notation for every number.
static void write_measure(const char* label, double value) {
    char line[64];
    (void)std::snprintf(line, sizeof line, "%s%g\n", label, value);
    write_out(line);
}

// Returns the exit status.
static int dialogue() {
    double a = 0;
    double b = 0;
    write_out("Unesite prvu stranicu pravougaonika->");
    if (!read_side("prva", a)) return EXIT_FAILURE;
    write_out("Unesite drugu stranicu pravougaonika->");
    if (!read_side("druga", b)) return EXIT_FAILURE;

    char sides[128];
    (void)std::snprintf(sides, sizeof sides, "Stranice pravougaonika su: \na =%g\nb =%g\n", a, b);
    write_out(sides);
    write_measure("Povrsina =", a * b);
    write_measure("Obim =", 2 * (a + b));
    // Rounded once from the exact value, where hypot differs between platforms.
    write_measure("Dijagonala =", diagonal(a, b));
    write_out("Program napravio: Brenvolt\n");
    if (!written_out()) {
        write_error("Greska: izvestaj nije ispisan.\n");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

// Waits for a key where someone sees the program's window; false where the
// terminal or console could not be set for the wait, which is said.
static bool wait_at_the_end() {
    switch (wait_for_key("Pritisnite bilo koji taster za nastavak . . . ")) {
    case Wait::none:
        break;
    case Wait::waited:
        write_out("\n");  // so that what comes next starts a line of its own
        break;
    case Wait::refused:
        write_error("Greska: terminal nije podesen za cekanje na taster.\n");
        return false;
    }
    return true;
}

int main(int argc, char** argv) {
    handle_interrupts();
    // A command line refused in a console opened for the program alone, as
    // Explorer opens one for a file dropped on it, would close with its
    // message unread; so it waits too, its status unchanged. At a prompt the
    // message stays on the screen.
    const bool own_console = console_is_own();
    const Asked asked = answer_command_line(argc, argv);
    if (asked.status >= 0) {
        if (asked.refused && own_console) (void)wait_at_the_end();
        return asked.status;
    }
    const bool from_file = asked.file != 0 && std::strcmp(argv[asked.file], "-") != 0;
    if (from_file && !open_input(argv[asked.file], asked.file)) {
        char line[sizeof(Shown::text) + 64];
        (void)std::snprintf(line, sizeof line, "Greska: datoteka '%s' nije otvorena.\n", shown(argv[asked.file]).text);
        write_error(line);
        if (own_console) (void)wait_at_the_end();
        return EXIT_FAILURE;
    }
    const int status = dialogue();
    // What was typed past the last word read would be the next command of the
    // shell or cmd that started the program.
    if (input_is_typed()) skip_rest_of_line();
    // Another run, or the shell, that reads the same file next goes on from
    // where this one stopped.
    give_back_unread();
    // The wait asks whoever started the program, at the terminal or in the
    // console that Explorer opened for a file dropped on it, not the file.
    if (from_file) restore_input();
    // A terminal that could not be read cannot give a key either; a file
    // named that could not be read leaves the terminal as it was, and its
    // message is to be read as a report is.
    if (input_failed() && !from_file) return status;
    return wait_at_the_end() ? status : EXIT_FAILURE;
}
