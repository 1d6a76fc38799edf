'use strict';
// Runs the WebAssembly build of the program as a command, under node:
//
//     node wasm_host.js pravougaonik.js [ARGUMENT]...
//
// The host that the program's browser layer calls (Module.host), made of
// node's own: standard input, output and error are the process's, a file
// named on the command line is opened with fs, and the program's exit status
// is the process's. The suites start it as their emulator, as they start wine
// or qemu. Where standard input and output are a terminal, the input is read
// as the terminal gives it, a line at a time, and the wait takes one key.
//
// pravougaonik.js holds its WebAssembly, so loading it fetches nothing (3.1.6
// would fetch a separate .wasm with node's fetch, which takes no path).

const fs = require('fs');
const path = require('path');
const tty = require('tty');

const [program, ...args] = process.argv.slice(2);
if (program === undefined) {
    process.stderr.write('usage: node wasm_host.js PROGRAM.js [ARGUMENT]...\n');
    process.exit(2);
}

// Sleeps without giving up the thread, for a write refused by a descriptor
// that its opener left non-blocking.
function pause(ms) {
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

let input = 0;  // where the sides are read from: standard input, or the file named

function read(size) {
    return new Promise((resolve) => {
        const buffer = Buffer.alloc(size);
        const attempt = () => fs.read(input, buffer, 0, size, null, (error, got) => {
            // A descriptor left non-blocking by whoever made it: looked at
            // again a little later, as node has no poll of its own for it.
            if (error && (error.code === 'EAGAIN' || error.code === 'EWOULDBLOCK')) return setTimeout(attempt, 5);
            if (error && error.code === 'EINTR') return attempt();
            resolve(error ? null : new Uint8Array(buffer.buffer, buffer.byteOffset, got));
        });
        attempt();
    });
}

function write(descriptor, bytes) {
    for (let done = 0; done < bytes.length;) {
        try {
            done += fs.writeSync(descriptor, bytes, done, bytes.length - done);
        } catch (error) {
            if (error.code !== 'EAGAIN' && error.code !== 'EINTR') return false;
            pause(5);
        }
    }
    return true;
}

function open(name) {
    let file;
    try {
        file = fs.openSync(name, 'r');
        // A folder opens, but cannot be read.
        if (fs.fstatSync(file).isDirectory()) {
            fs.closeSync(file);
            return false;
        }
    } catch (error) {
        return false;
    }
    input = file;
    return true;
}

function restore() {
    if (input !== 0) fs.closeSync(input);
    input = 0;
}

// Drops what was typed before the wait: the terminal is read through a
// descriptor of its own that does not wait, until it has nothing more.
function dropTypedAhead() {
    let drain;
    try {
        drain = fs.openSync('/proc/self/fd/0', fs.constants.O_RDONLY | fs.constants.O_NONBLOCK | fs.constants.O_NOCTTY);
    } catch (error) {
        return;
    }
    const buffer = Buffer.alloc(256);
    try {
        while (fs.readSync(drain, buffer, 0, buffer.length, null) > 0) {
        }
    } catch (error) {
        // nothing left to read
    }
    fs.closeSync(drain);
}

// How long the terminal stays quiet after the bytes of one key, as the
// native program waits: an escape sequence over a slow link, or a paste,
// comes in pieces a few milliseconds apart, and nothing is left for the shell.
const QUIET_MS = 50;

// One key, not echoed, at the terminal; keys typed before it are dropped.
// node's raw mode takes Ctrl+C and Ctrl+\ as keys too, so each is sent on as
// its signal, which ends the process as it ends the native program at its
// wait, with the terminal given back first.
function waitForKey() {
    return new Promise((resolve) => {
        const keys = new tty.ReadStream(0);
        keys.setRawMode(true);  // throws where the terminal refuses: the program says so
        // A signal that ends the process gives the terminal back first, then
        // takes its usual course (node restores its default once no one listens).
        for (const ending of ['SIGHUP', 'SIGTERM', 'SIGALRM', 'SIGUSR2']) {
            process.once(ending, () => {
                try {
                    keys.setRawMode(false);
                } catch (gone) {
                    // a terminal hung up has no mode to give back
                }
                process.kill(process.pid, ending);
            });
        }
        dropTypedAhead();
        let quiet = null;
        keys.on('data', (key) => {
            const signal = key.includes(0x03) ? 'SIGINT' : key.includes(0x1c) ? 'SIGQUIT' : null;
            if (signal !== null) {
                keys.setRawMode(false);
                process.kill(process.pid, signal);
                return;
            }
            clearTimeout(quiet);
            quiet = setTimeout(() => {
                keys.setRawMode(false);
                keys.pause();
                resolve();
            }, QUIET_MS);
        });
    });
}

const host = {typed: tty.isatty(0) && tty.isatty(1), read, write, open, restore, waitForKey};

require(path.resolve(program))({host})
    .then((module) => module.run(args))
    .then((status) => process.exit(status), (error) => {
        process.stderr.write(`wasm_host.js: the program failed: ${error}\n`);
        process.exit(70);
    });
