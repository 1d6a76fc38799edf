// Standard input, output and error in a browser page or under node, through
// the host that started the program (Module.host): the page's terminal, or
// node's own standard streams. A read waits for the host without blocking the
// page: Asyncify suspends the program until the host's promise settles.

#include "console.hpp"

#include <emscripten.h>

#include <cstddef>

// The host gives at most size bytes, an empty array at the end, or null where
// the input cannot be read.
EM_ASYNC_JS(long, host_read, (char* bytes, std::size_t size), {
    const got = await Module.host.read(size);
    if (got === null) return -1;
    const taken = got.subarray(0, size);
    HEAPU8.set(taken, bytes);
    return taken.length;
});

// The host keeps a copy of the bytes, so that the program's memory can change
// under a write it has not finished.
EM_JS(int, host_write, (int descriptor, const char* text, std::size_t size), {
    return Module.host.write(descriptor, HEAPU8.slice(text, text + size)) ? 1 : 0;
});

EM_JS(int, host_typed, (), { return Module.host.typed ? 1 : 0; });

EM_JS(int, host_open, (const char* name), { return Module.host.open(UTF8ToString(name)) ? 1 : 0; });

EM_JS(void, host_restore, (), { Module.host.restore(); });

bool input_is_typed() { return host_typed() != 0; }

long read_input(char* bytes, std::size_t size) { return host_read(bytes, size); }

bool write_all(int descriptor, const char* text, std::size_t size) {
    return size == 0 || host_write(descriptor, text, size) != 0;
}

// No Ctrl+Z ends a line here: Ctrl+D ends the input as at a terminal.
bool skip_rest_of_ended_line() { return true; }

// A host that says the input is typed reads it as a terminal in canonical
// mode does: a read ends at a line's end, or where Ctrl+D ended the line.
bool reads_end_typed_lines() { return input_is_typed(); }

// Enter in the page's terminal sends CR; a terminal under node gives LF.
bool ends_typed_line(int c) { return c == '\n' || c == '\r'; }

// No host gives the program a file whose offset it shares with the next
// reader: node has no way to move a descriptor's offset back.
bool input_can_seek() { return false; }

void give_back_input(std::size_t /*bytes*/) {}

// The name as the command line's argument spells it: the host's arguments
// are text, which the program got as UTF-8.
bool open_input(const char* name, int /*index*/) { return host_open(name) != 0; }

void restore_input() { host_restore(); }
