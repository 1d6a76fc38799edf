/* piped [--peak] INPUT PROGRAM [ARGUMENT]...
 *
 * Runs PROGRAM with INPUT waiting in a pipe on its standard input, already
 * closed behind it: hyperfine gives the programs it times no input of their
 * own, and this costs each run one exec of a tiny program.
 *
 * With --peak, PROGRAM runs as a child instead, and its peak resident size is
 * written to standard error in KiB. A child forked from a small program starts
 * small, so the figure is PROGRAM's own. */

#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

static void run(const char *input, char **argv) {
    int ends[2];
    size_t length = strlen(input);
    /* A few bytes fit in the pipe's buffer, so nobody has to keep writing. */
    if (pipe(ends) != 0 || write(ends[1], input, length) != (ssize_t)length || close(ends[1]) != 0 ||
        dup2(ends[0], STDIN_FILENO) < 0 || close(ends[0]) != 0) {
        perror("piped");
        _exit(126);
    }
    execv(argv[0], argv);
    perror(argv[0]);
    _exit(127);
}

int main(int argc, char **argv) {
    int peak = argc > 1 && strcmp(argv[1], "--peak") == 0;
    if (argc < 3 + peak) {
        fprintf(stderr, "usage: %s [--peak] INPUT PROGRAM [ARGUMENT]...\n", argv[0]);
        return 2;
    }
    if (!peak) run(argv[1], argv + 2);

    pid_t child = fork();
    if (child < 0) {
        perror("fork");
        return 126;
    }
    if (child == 0) run(argv[2], argv + 3);
    int status;
    struct rusage usage;  /* of the one child, the only one waited for */
    if (waitpid(child, &status, 0) != child || getrusage(RUSAGE_CHILDREN, &usage) != 0) {
        perror("waitpid");
        return 126;
    }
    fprintf(stderr, "%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
