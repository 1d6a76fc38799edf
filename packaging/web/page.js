// The page's side of the program: a terminal that keeps a line discipline as a
// canonical terminal does (echo, Backspace, Ctrl+W, Ctrl+U, Enter, Ctrl+D as
// the end of input, Ctrl+C as the interrupt), one run of the program after
// another, and the exit status of each, as a shell would show it.
//
// Everything written to the terminal goes through its write queue, the
// screen's clearing too: xterm parses writes later, so a reset called
// directly could overtake output still queued.
"use strict";

(function () {
    const WIDEST = 80;
    const ROWS = 24;
    const TAB = 8;

    const element = document.getElementById("terminal");
    const statusLine = document.getElementById("status");
    const encoder = new TextEncoder();

    // The terminal as wide as the window lets it be, 80 columns at most.
    function columnsThatFit() {
        const probe = document.createElement("span");
        probe.className = "measure";
        probe.textContent = "0".repeat(100);
        element.appendChild(probe);
        const cell = probe.getBoundingClientRect().width / 100;
        probe.remove();
        // The width inside the terminal's padding and its parent's.
        const outer = getComputedStyle(element.parentElement);
        const own = getComputedStyle(element);
        const room = element.parentElement.clientWidth - parseFloat(outer.paddingLeft) -
            parseFloat(outer.paddingRight) - parseFloat(own.paddingLeft) - parseFloat(own.paddingRight);
        if (!(cell > 0) || !(room > 0)) return WIDEST;
        return Math.max(20, Math.min(WIDEST, Math.floor(room / cell) - 1));
    }

    const terminal = new Terminal({
        cols: columnsThatFit(),
        rows: ROWS,
        convertEol: true,  // the program ends its lines in LF alone
        scrollback: 5000,
        cursorBlink: false,
        reflowCursorLine: true,  // the line being typed rewraps at a resize as the rest does
        fontFamily: "\"DejaVu Sans Mono\", \"Liberation Mono\", Menlo, Consolas, monospace",
        fontSize: 15,
    });
    terminal.open(element);
    // Only once open has measured the characters: turned on before, the
    // reader's rows keep the height they had then, none.
    terminal.options.screenReaderMode = true;

    // Text that comes with no key (an on-screen keyboard, dictation, an emoji
    // picker) taken as typed: with the screen-reader mode on, xterm leaves
    // such text in its textarea for the reader and never sends it. Text that
    // follows a key xterm has sent already, from the key itself or from the
    // textarea's change, so it is taken only while no key is down, as xterm
    // does with the mode off.
    let keyDown = false;
    const textarea = terminal.textarea;
    textarea.addEventListener("keydown", () => { keyDown = true; }, true);
    textarea.addEventListener("keyup", () => { keyDown = false; }, true);
    textarea.addEventListener("blur", () => { keyDown = false; });
    textarea.addEventListener("input", (event) => {
        if (event.inputType === "insertText" && event.data && !event.isComposing && !keyDown) {
            terminal.input(event.data);
        }
    });
    window.addEventListener("resize", () => {
        const columns = columnsThatFit();
        if (columns !== terminal.cols) {
            put("", () => {
                terminal.resize(columns, ROWS);
                put(cursorBack());
            });
        }
    });

    // ---- What the page shows: its state, for whoever watches it ----

    let state = "loading";
    let inputs = 0;
    function setState(next) {
        state = next;
        element.dataset.state = next;
    }
    setState("loading");

    // ---- Writing, with the cursor's column followed ----

    // Where the cursor is once the queue is written, counted from the start
    // of its row and on across the rows that a long line wraps onto: a full
    // row leaves xterm's cursor past its last column until the next character
    // wraps. A character erased is erased back to where it was echoed from.
    let column = 0;

    function advance(code) {
        const columns = terminal.cols;
        if (code === 0x0a || code === 0x0d) {
            column = 0;
        } else if (code === 0x09) {
            const x = column % columns;
            if (column > 0 && x === 0) {
                column -= 1;  // from past the last column, xterm moves back to it
            } else {
                column += Math.min(columns - 1, (Math.floor(x / TAB) + 1) * TAB) - x;
            }
        } else if (code >= 0x20 && code !== 0x7f && (code < 0x80 || code >= 0xc0)) {
            column += 1;  // a UTF-8 continuation byte takes no column of its own
        }
    }

    // After a resize, which rewraps the cursor's line but leaves the cursor
    // in its column, the cursor put back where the column followed says: as
    // far from the start of the line's first row. Once the queue is written.
    function cursorBack() {
        const buffer = terminal.buffer.active;
        let start = buffer.baseY + buffer.cursorY;
        while (start > 0 && buffer.getLine(start)?.isWrapped) --start;
        const columns = terminal.cols;
        const row = start + Math.floor(column / columns) - buffer.baseY;
        if (column > 0 && column % columns === 0) {
            // Past the last column of a full row, where only writing its last
            // character again leaves the cursor.
            const last = buffer.getLine(buffer.baseY + row - 1)?.getCell(columns - 1)?.getChars() || " ";
            return `\x1b[${row};${columns}H${last}`;
        }
        return `\x1b[${row + 1};${(column % columns) + 1}H`;
    }

    // Every write goes through here, so that the page can tell when the
    // terminal has written all it was given.
    let queued = 0;
    let written = 0;
    function put(data, done) {
        ++queued;
        terminal.write(data, () => {
            ++written;
            if (done) done();
        });
    }

    function show(text, done) {
        for (let i = 0; i < text.length; ++i) advance(text.charCodeAt(i));
        put(text, done);
    }

    // ---- The line discipline ----

    // Lines handed on and not yet read: each a Uint8Array, an empty one being
    // the end of input that Ctrl+D typed at the start of a line.
    let ready = [];
    // The line being edited: its characters and, for each, the column it was
    // echoed from.
    let chars = [];
    let from = [];
    let pendingRead = null;  // {size, resolve}
    let pendingKey = null;   // resolve
    let run = null;          // the run now, or null between runs

    function dropTyped() {
        ready = [];
        chars = [];
        from = [];
    }

    function handOn(bytes) {
        ready.push(bytes);
        if (pendingRead) {
            const {size, resolve} = pendingRead;
            pendingRead = null;
            setState("runs");
            resolve(take(size));
        }
    }

    function take(size) {
        const first = ready[0];
        if (first.length <= size) {
            ready.shift();
            return first;
        }
        ready[0] = first.subarray(size);
        return first.slice(0, size);
    }

    // The echo of erasing back to a column: the cursor goes back (across the
    // rows a long line wrapped onto, by xterm's reverse wrap-around) and what
    // followed is cleared. Clearing from the start of a wrapped row would
    // also undo its wrap, which the next Backspace goes back across, so there
    // a blank is written first and cleared from after it.
    function eraseTo(target) {
        const back = column - target;
        if (back <= 0) return "";
        column = target;
        const atRowStart = target > 0 && target % terminal.cols === 0;
        return "\b".repeat(back) + (atRowStart ? " \x1b[J\b" : "\x1b[J");
    }

    function echoOf(ch) {
        const code = ch.codePointAt(0);
        if (code < 0x20 && ch !== "\t") return "^" + String.fromCharCode(code + 0x40);
        if (code === 0x7f) return "^?";
        return ch;
    }

    function isBlank(ch) {
        return ch === " " || ch === "\t";
    }

    // Typed or pasted text, key by key, as the terminal's line discipline
    // takes it; the echo of it all goes out in one write.
    function typed(text) {
        let echo = "";
        const out = (piece) => {
            for (let i = 0; i < piece.length; ++i) advance(piece.charCodeAt(i));
            echo += piece;
        };
        for (const ch of text) {
            if (!run) break;
            switch (ch) {
            case "\x03":  // Ctrl+C
                put(echo);
                interrupt();
                return;
            case "\r":    // Enter; LF too, as a terminal maps CR to it
            case "\n":
                chars.push("\n");
                out("\n");
                handOn(encoder.encode(chars.join("")));
                chars = [];
                from = [];
                break;
            case "\x04":  // Ctrl+D: the line so far, or the end of input on an empty line
                handOn(encoder.encode(chars.join("")));
                chars = [];
                from = [];
                break;
            case "\x7f":  // Backspace
            case "\b":
                if (chars.length) {
                    chars.pop();
                    echo += eraseTo(from.pop());
                }
                break;
            case "\x17":  // Ctrl+W: the blanks before the cursor, then the word
                {
                    let keep = chars.length;
                    while (keep > 0 && isBlank(chars[keep - 1])) --keep;
                    while (keep > 0 && !isBlank(chars[keep - 1])) --keep;
                    if (keep < chars.length) {
                        echo += eraseTo(from[keep]);
                        chars.length = keep;
                        from.length = keep;
                    }
                }
                break;
            case "\x15":  // Ctrl+U: the whole line
                if (chars.length) {
                    echo += eraseTo(from[0]);
                    chars = [];
                    from = [];
                }
                break;
            default:
                from.push(column);
                chars.push(ch);
                out(echoOf(ch));
            }
        }
        if (echo) put(echo);
    }

    // ---- The runs ----

    function say(text) {
        statusLine.textContent = text;
    }

    // What the program calls, for one run: a run dropped by Ctrl+C writes
    // nothing more and reads nothing.
    function hostFor(thisRun) {
        return {
            typed: true,
            read(size) {
                if (run !== thisRun) return new Promise(() => {});
                if (ready.length) return Promise.resolve(take(size));
                setState("reads");
                return new Promise((resolve) => { pendingRead = {size, resolve}; });
            },
            write(fd, bytes) {
                if (run !== thisRun) return false;
                if (fd !== 1 && fd !== 2) return false;
                for (let i = 0; i < bytes.length; ++i) advance(bytes[i]);
                put(bytes);
                return true;
            },
            waitForKey() {
                if (run !== thisRun) return new Promise(() => {});
                dropTyped();
                setState("waits");
                return new Promise((resolve) => { pendingKey = resolve; });
            },
            open() {
                return false;
            },
            restore() {},
        };
    }

    function start() {
        const thisRun = {waited: false};
        run = thisRun;
        dropTyped();
        pendingRead = null;
        pendingKey = null;
        setState("starts");
        if (typeof createPravougaonik !== "function") {
            run = null;
            show("Greska: program nije ucitan.\n");
            say("Program nije ucitan.");
            setState("failed");
            return;
        }
        createPravougaonik({host: hostFor(thisRun)})
            .then((program) => (run === thisRun ? program.run([]) : new Promise(() => {})))
            .then((status) => ended(thisRun, status), (error) => failed(thisRun, error));
    }

    function ended(thisRun, status) {
        if (run !== thisRun) return;
        run = null;
        say("Izlazni kod: " + status);
        if (thisRun.waited) {
            again();
        } else {
            show("Pritisnite bilo koji taster za novo pokretanje.");
            setState("ended");
        }
    }

    function failed(thisRun, error) {
        if (run !== thisRun) return;
        run = null;
        console.error(error);
        show("\nGreska: program je stao.\nPritisnite bilo koji taster za novo pokretanje.");
        say("Program je stao.");
        setState("ended");
    }

    // Ctrl+C, as at a console: the program ends where it was, shown as ^C.
    function interrupt() {
        run = null;
        dropTyped();
        pendingRead = null;
        pendingKey = null;
        show("^C\nProgram je prekinut. Pritisnite bilo koji taster za novo pokretanje.");
        say("Izlazni kod: 130");
        setState("ended");
    }

    // A new run on a clean screen, once all that came before is written.
    function again() {
        setState("starts");
        column = 0;
        put("\x1bc\x1b[?45h", start);
    }

    terminal.onData((data) => {
        ++inputs;
        element.dataset.inputs = String(inputs);
        if (state === "ended") {
            again();
        } else if (pendingKey) {
            if (data[0] === "\x03") {
                interrupt();
                return;
            }
            const resolve = pendingKey;
            pendingKey = null;
            run.waited = true;
            setState("runs");
            resolve();
        } else if (run) {
            typed(data);
        }
    });

    // For whoever drives the page: the terminal, and whether the program
    // waits for input (or has ended) with all it wrote on the screen.
    window.pravougaonik = {
        terminal,
        idle: () => ["reads", "waits", "ended", "failed"].includes(state) && written === queued,
        inputs: () => inputs,
    };
    put("\x1b[?45h", start);  // reverse wrap-around, for erasing across rows
    terminal.focus();
})();
