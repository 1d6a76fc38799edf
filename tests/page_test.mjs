// The page in a real browser, headless, as a person uses it: keys typed and
// text pasted into its terminal, then the whole screen (the terminal's buffer
// read back as rows of text, and where its cursor is) and the exit status
// under it compared with what they must be. Started by page_test.py, which
// hands it the program's texts from facts.py.
//
// Nothing waits for a time: after each input the suite waits until the page
// has taken every key it was sent and the program waits for input again (or
// has ended), and until the terminal has written all it was given; only then
// is the screen read.

import assert from "node:assert/strict";
import {readFileSync, mkdtempSync, rmSync} from "node:fs";
import {createRequire} from "node:module";
import os from "node:os";
import path from "node:path";
import {after, before, describe, it} from "node:test";
import {pathToFileURL} from "node:url";

import {launchBrowser, serveFolder} from "./browser.mjs";

const require = createRequire(new URL("../packaging/web/package.json", import.meta.url));

const FACTS = JSON.parse(readFileSync(process.env.PRAVOUGAONIK_PAGE_FACTS, "ascii"));
const BROWSER = process.env.PRAVOUGAONIK_BROWSER;
const EXECUTABLE = process.env.PRAVOUGAONIK_BROWSER_EXECUTABLE;
const SITE = process.env.PRAVOUGAONIK_SITE;

// The page's own texts.
const STATUS = (status) => `Izlazni kod: ${status}`;
const INTERRUPTED = "^C\nProgram je prekinut. Pritisnite bilo koji taster za novo pokretanje.";
const {prompt_1: PROMPT_1, prompt_2: PROMPT_2, pause: PAUSE, report_3_4: REPORT_3_4} = FACTS;
const WIDEST = 80;
const TAB = 8;
// A guard against a page that hangs, not a measure: every wait ends as soon as
// its state comes.
const HANG = 60000;

// ---- What the screen must show ----

// The rows that a text leaves on a terminal cols wide, each without the blanks
// at its end, and where the cursor is: as xterm shows them, LF as CR LF, a
// tab to the next stop, a full row wrapping at the next character.
function render(text, cols) {
    const rows = [[]];
    let x = 0;
    let y = 0;
    for (const ch of text) {
        if (ch === "\n") {
            x = 0;
            rows[++y] = [];
        } else if (ch === "\t") {
            x = x >= cols ? cols - 1 : Math.min(cols - 1, (Math.floor(x / TAB) + 1) * TAB);
        } else {
            if (x >= cols) {
                x = 0;
                rows[++y] = [];
            }
            rows[y][x++] = ch;
        }
    }
    return {rows: trimmed(rows.map((row) => Array.from(row, (c) => c ?? " ").join(""))), cursor: [x, y]};
}

function trimmed(rows) {
    const kept = rows.map((row) => row.trimEnd());
    while (kept.length && kept[kept.length - 1] === "") kept.pop();
    return kept;
}

// What a terminal echoes of pasted text: xterm sends each line break as
// Enter, the terminal maps Enter to a line end, shows a control character as
// ^ and a letter, and echoes nothing of Ctrl+D.
function echoOf(text) {
    let echo = "";
    for (const ch of text.replace(/\r?\n/g, "\r")) {
        const code = ch.charCodeAt(0);
        if (ch === "\r") echo += "\n";
        else if (ch === "\x04") continue;
        else if (code < 0x20 && ch !== "\t") echo += "^" + String.fromCharCode(code + 0x40);
        else echo += ch;
    }
    return echo;
}

// ---- The browser ----

let browser;
let profile;

async function launch() {
    profile = mkdtempSync(path.join(os.tmpdir(), "pravougaonik-browser-"));
    return launchBrowser(BROWSER, EXECUTABLE, profile);
}

// The site from a static server of the suite's own, on a free port of the
// loopback address; every request it answers is counted.
let server;
let site;
const requested = [];

async function serve() {
    server = await serveFolder(SITE, {seen: (url) => requested.push(url)});
    site = `http://127.0.0.1:${server.address().port}/`;
}

// ---- A page, driven as a person would ----

class Tab {
    constructor(page) {
        this.page = page;
        this.sent = 0;  // the inputs that the terminal has been sent: each key and each paste one
        this.errors = [];
        this.requests = [];  // every address the page asked for
        page.on("pageerror", (error) => this.errors.push(String(error)));
        page.on("request", (request) => this.requests.push(request.url()));
    }

    static async open(url, viewport = {width: 1000, height: 800}) {
        const page = await browser.newPage();
        await page.setViewport(viewport);
        const tab = new Tab(page);
        await page.goto(url);
        await tab.settled();
        return tab;
    }

    // Keys typed one after another, each a key of its own.
    async type(text) {
        await this.page.keyboard.type(text);
        this.sent += [...text].length;
    }

    // Backspace, times times: in Firefox as keys of one WebDriver action
    // list, each of which costs a frame of its own otherwise.
    async backspace(times) {
        if (BROWSER === "firefox") {
            await this.page.keyboard.type("\uE003".repeat(times));
            this.sent += times;
        } else {
            for (let i = 0; i < times; ++i) await this.press("Backspace");
        }
    }

    async press(key) {
        await this.page.keyboard.press(key);
        ++this.sent;
    }

    async ctrl(letter) {
        await this.page.keyboard.down("Control");
        await this.page.keyboard.press(`Key${letter.toUpperCase()}`);
        await this.page.keyboard.up("Control");
        ++this.sent;
    }

    // Text pasted, as xterm takes the clipboard's text from a paste event.
    // (Firefox gives a paste event made by a page no clipboard data.)
    async paste(text) {
        await this.page.evaluate((text) => window.pravougaonik.terminal.paste(text), text);
        ++this.sent;
    }

    // Text given with no key, as an on-screen keyboard or dictation gives
    // it: by Chromium's own protocol, which Firefox's has nothing like.
    async insert(text) {
        const session = await this.page.createCDPSession();
        try {
            await session.send("Input.insertText", {text});
        } finally {
            await session.detach();
        }
        ++this.sent;
    }

    // Once the page has taken every input sent and the program waits for
    // more (or has ended), and the terminal has written all it was given:
    // the screen, the cursor and the status line. The page is asked again
    // and again, each time at once: Firefox answers a call that waits in the
    // page only at its next frame.
    async settled() {
        const give = (sent) => {
            const page = window.pravougaonik;
            const element = document.getElementById("terminal");
            if (!page || page.inputs() < sent || !page.idle()) {
                return {settled: false, state: element?.dataset.state, inputs: page?.inputs()};
            }
            const buffer = page.terminal.buffer.active;
            const rows = [];
            for (let i = 0; i < buffer.length; ++i) rows.push(buffer.getLine(i).translateToString(true));
            return {settled: true, rows, cursor: [buffer.cursorX, buffer.baseY + buffer.cursorY],
                cols: page.terminal.cols, scrolled: buffer.length >= page.terminal.options.scrollback + page.terminal.rows,
                state: element.dataset.state, status: document.getElementById("status").textContent};
        };
        const hang = Date.now() + HANG;
        for (;;) {
            const got = await this.page.evaluate(give, this.sent);
            if (got.settled) return got;
            if (Date.now() > hang) {
                throw new Error(`the page never came to wait for input: state ${got.state}, ` +
                    `${got.inputs} inputs taken of the ${this.sent} sent`);
            }
        }
    }

    // Asserts the whole screen: text rendered, the status line, the state.
    async expect(text, {status, state, what = ""} = {}) {
        const got = await this.settled();
        const want = render(text, got.cols);
        const rows = trimmed(got.rows);
        let wantRows = want.rows;
        let wantCursor = want.cursor;
        if (got.scrolled) {
            // The rows that went past the scrollback are gone: the rest must be.
            const gone = wantRows.length - rows.length;
            wantRows = wantRows.slice(gone);
            wantCursor = [wantCursor[0], wantCursor[1] - gone];
        }
        assert.deepEqual(rows, wantRows, `screen ${what}`);
        // xterm leaves the cursor past the last column until the next character
        assert.deepEqual([Math.min(got.cursor[0], got.cols), got.cursor[1]],
            [Math.min(wantCursor[0], got.cols), wantCursor[1]], `cursor ${what}`);
        if (status !== undefined) assert.equal(got.status, status, `status line ${what}`);
        if (state !== undefined) assert.equal(got.state, state, `state ${what}`);
        assert.deepEqual(this.errors, [], "errors on the page");
        return got;
    }

    // Ends the run that waits at its prompt with a key (or a character
    // pasted, which the terminal cannot tell from one), and sees the new one
    // start on a clean screen, the ended run's status shown.
    async restart(status, key = "q", {pasted = false} = {}) {
        if (pasted) await this.paste(key);
        else await this.press(key);
        await this.expect(PROMPT_1, {status: STATUS(status), state: "reads", what: "after the key at the wait"});
    }

    // The window made width pixels wide, once the terminal has taken a new
    // number of columns from it.
    async resize(width) {
        const cols = await this.page.evaluate(() => window.pravougaonik.terminal.cols);
        await this.page.setViewport({width, height: 800});
        await this.page.waitForFunction((cols) => window.pravougaonik.terminal.cols !== cols, {timeout: HANG}, cols);
    }

    close() {
        return this.page.close();
    }
}

// The screen of a dialogue up to its wait: the first prompt, what was typed
// ahead of the program's reads, then all it wrote.
const dialogue = (typed, written) => PROMPT_1 + typed + written + PAUSE;

// ---- The suite ----

before(async () => {
    await serve();
    browser = await launch();
});

after(async () => {
    await browser?.close();
    server?.close();
    if (profile) rmSync(profile, {recursive: true, force: true});
});

// Runs body with a tab of its own, opened at url (in a window of the viewport
// given before body, if any), and closes the tab however body ends.
async function inTab(url, ...rest) {
    const body = rest.pop();
    const tab = await Tab.open(url, ...rest);
    try {
        return await body(tab);
    } finally {
        await tab.close();
    }
}

describe(`the page in ${BROWSER}`, () => {
    it("gives the dialogue's report and errors for every case that can be typed, and each status", async () => {
        await inTab(site, async (tab) => {
        await tab.expect(PROMPT_1, {status: "", state: "reads", what: "at the start"});
        for (const {name, stdin, stdout, stderr, status} of FACTS.cases) {
            // Pasted at the first prompt with two Ctrl+D after it, which
            // end a last word and then the input, as a pipe's end does:
            // whatever of it the program does not read, the wait drops.
            await tab.paste(stdin + "\x04\x04");
            await tab.expect(dialogue(echoOf(stdin), stdout.slice(PROMPT_1.length) + stderr),
                {state: "waits", what: `of ${name}`});
            await tab.restart(status, "q", {pasted: true});
        }
        });
    });

    it("echoes what is typed and erases with Backspace, Ctrl+W and Ctrl+U, across a wrapped row too", async () => {
        await inTab(site, async (tab) => {
        const [first, second] = FACTS.fractions.split("\n");
        // A slip, a long one that wraps, a word too many, then the side.
        await tab.type(first.replace(".", ","));
        await tab.expect(PROMPT_1 + first.replace(".", ","), {state: "reads", what: "as typed"});
        await tab.backspace(2);
        await tab.type(first.slice(first.indexOf(".")) + " " + "9".repeat(WIDEST));
        await tab.expect(PROMPT_1 + first + " " + "9".repeat(WIDEST), {what: "wrapped"});
        await tab.backspace(WIDEST - 1);
        await tab.expect(PROMPT_1 + first + " 9", {what: "erased back across the wrap"});
        await tab.ctrl("w");
        await tab.expect(PROMPT_1 + first + " ", {what: "after Ctrl+W"});
        await tab.press("Enter");
        await tab.type("1".repeat(2 * WIDEST));
        await tab.ctrl("u");
        await tab.expect(PROMPT_1 + first + " \n" + PROMPT_2, {state: "reads", what: "after Ctrl+U"});
        // A tab (pasted: the Tab key of a headless browser may never
        // reach the page) goes to the next stop, and Backspace back from it.
        await tab.paste("\t" + second);
        await tab.expect(PROMPT_1 + first + " \n" + PROMPT_2 + "\t" + second, {what: "after a tab"});
        await tab.backspace(second.length + 1);
        await tab.expect(PROMPT_1 + first + " \n" + PROMPT_2, {what: "the tab erased"});
        await tab.type(second);
        await tab.press("Enter");
        await tab.expect(PROMPT_1 + first + " \n" + PROMPT_2 + second + "\n" + FACTS.report_fractions + PAUSE,
            {state: "waits"});
        await tab.restart(0);
        });
    });

    it("refuses a bad side with the program's error and status", async () => {
        await inTab(site, async (tab) => {
        await tab.type("3,5");
        await tab.press("Enter");
        await tab.expect(dialogue("3,5\n", FACTS.first_not_a_number), {state: "waits"});
        await tab.restart(1);
        });
    });

    it("takes Ctrl+D as the end of input: on an empty line, and after a line's words", async () => {
        await inTab(site, async (tab) => {
        await tab.ctrl("d");
        await tab.expect(dialogue("", FACTS.first_not_given), {state: "waits", what: "at an empty first line"});
        await tab.restart(1);

        await tab.type("3");
        await tab.press("Enter");
        await tab.ctrl("d");
        await tab.expect(dialogue("3\n", PROMPT_2 + FACTS.second_not_given), {state: "waits",
            what: "at an empty second line"});
        await tab.restart(1);

        // The first Ctrl+D hands on the line without a line end; the
        // program reads on for the end of the second word, which the
        // second gives.
        await tab.type("3 4");
        await tab.ctrl("d");
        await tab.expect(PROMPT_1 + "3 4" + PROMPT_2, {state: "reads", what: "after the first Ctrl+D"});
        await tab.ctrl("d");
        await tab.expect(PROMPT_1 + "3 4" + PROMPT_2 + REPORT_3_4 + PAUSE, {state: "waits",
            what: "after the second"});
        await tab.restart(0);
        });
    });

    it("ends the program at Ctrl+C, at a prompt and at the wait, and starts it again at a key", async () => {
        await inTab(site, async (tab) => {
        await tab.type("3");
        await tab.ctrl("c");
        await tab.expect(PROMPT_1 + "3" + INTERRUPTED, {status: STATUS(130), state: "ended", what: "at a prompt"});
        await tab.restart(130, "Enter");

        await tab.type("3");
        await tab.press("Enter");
        await tab.type("4");
        await tab.press("Enter");
        await tab.expect(dialogue("3\n", PROMPT_2 + "4\n" + REPORT_3_4), {status: STATUS(130), state: "waits"});
        await tab.ctrl("c");
        await tab.expect(dialogue("3\n", PROMPT_2 + "4\n" + REPORT_3_4) + INTERRUPTED,
            {status: STATUS(130), state: "ended", what: "at the wait"});
        await tab.restart(130, " ");
        await tab.type("3 4");
        await tab.press("Enter");
        await tab.expect(dialogue("3 4\n", PROMPT_2 + REPORT_3_4), {status: STATUS(130), state: "waits",
            what: "in the run after"});
        await tab.restart(0);
        });
    });

    it("drops what was typed ahead of the wait, which waits for the next key", async () => {
        await inTab(site, async (tab) => {
        // All at once, before the program has read the first line: the
        // last line and the key after it come before the wait.
        await tab.paste("3\n4\n5 6\nx");
        await tab.expect(dialogue("3\n4\n5 6\nx", PROMPT_2 + REPORT_3_4), {state: "waits"});
        await tab.restart(0, "y");
        });
    });

    it("starts a new run on a clean screen at a key pressed while a long paste is still being shown", async () => {
        await inTab(site, async (tab) => {
        const {stdin, stdout, status} = FACTS.long_paste;
        // The key comes as soon as the program waits, whatever of the
        // paste's echo the terminal still has to write.
        await tab.page.evaluate((text) => new Promise((resolve) => {
            const element = document.getElementById("terminal");
            const terminal = window.pravougaonik.terminal;
            const observer = new MutationObserver(() => {
                if (element.dataset.state !== "waits") return;
                observer.disconnect();
                terminal.paste("q");
                resolve();
            });
            observer.observe(element, {attributes: true});
            terminal.paste(text);
        }), stdin);
        tab.sent += 2;
        assert.equal(stdout.slice(-FACTS.report_3_4.length), REPORT_3_4);
        await tab.expect(PROMPT_1, {status: STATUS(status), state: "reads"});
        });
    });

    it("rewraps the line being typed when the window is resized, and erases it where it is shown", async () => {
        await inTab(site, {width: 400, height: 800}, async (tab) => {
        const {cols} = await tab.settled();
        // Rows filled to their last column, then a row and a half.
        const full = "3 " + "5".repeat(2 * cols - PROMPT_1.length - 2);
        await tab.type(full);
        await tab.expect(PROMPT_1 + full, {state: "reads", what: "typed narrow"});
        await tab.resize(1000);
        await tab.expect(PROMPT_1 + full, {what: "widened"});
        await tab.backspace(1);
        await tab.type("9");
        await tab.expect(PROMPT_1 + full.slice(0, -1) + "9", {what: "widened, erased and typed"});
        await tab.resize(400);
        await tab.expect(PROMPT_1 + full.slice(0, -1) + "9", {what: "narrowed again"});
        await tab.type("1");
        await tab.backspace(2);
        await tab.expect(PROMPT_1 + full.slice(0, -1), {what: "narrowed, typed and erased"});
        await tab.resize(700);
        await tab.ctrl("w");
        await tab.expect(PROMPT_1 + "3 ", {what: "the word erased after a resize"});
        await tab.type("4");
        await tab.press("Enter");
        await tab.expect(dialogue("3 4\n", PROMPT_2 + REPORT_3_4), {state: "waits"});
        await tab.restart(0);
        });
    });

    it("gives a screen reader rows as tall as the terminal's, each with the screen's text", async () => {
        await inTab(site, async (tab) => {
        await tab.type("3");
        await tab.press("Enter");
        await tab.type("4");
        await tab.press("Enter");
        const {rows} = await tab.expect(dialogue("3\n", PROMPT_2 + "4\n" + REPORT_3_4), {state: "waits"});
        // The reader's rows follow the screen at its next frame: read once
        // they carry what the screen shows, row by row.
        const shown = rows.slice(0, await tab.page.evaluate(() => window.pravougaonik.terminal.rows))
            .map((row) => row.trimEnd());
        const handle = await tab.page.waitForFunction((shown) => {
            const items = Array.from(document.querySelectorAll("#terminal .xterm-accessibility-tree > [role=listitem]"));
            const texts = items.map((item) => item.textContent.replace(/\u00a0/g, " ").trimEnd());
            if (texts.length !== shown.length || texts.some((text, i) => text !== shown[i])) return false;
            const row = document.querySelector("#terminal .xterm-rows > div");
            return {heights: items.map((item) => item.getBoundingClientRect().height),
                row: row.getBoundingClientRect().height};
        }, {timeout: HANG, polling: "mutation"}, shown);
        const {heights, row} = await handle.jsonValue();
        assert.ok(row > 0, `the terminal's rows ${row} px tall`);
        assert.deepEqual(heights, heights.map(() => row), "the reader's rows as tall as the terminal's");
        });
    });

    it("takes text given with no key as typed, once, between keys typed", {skip: BROWSER !== "chromium" &&
            "only Chromium's protocol gives text with no key"}, async () => {
        await inTab(site, async (tab) => {
        await tab.type("3");
        await tab.insert(" 4");
        await tab.expect(PROMPT_1 + "3 4", {state: "reads", what: "given after a key"});
        await tab.type("5");
        await tab.backspace(1);
        await tab.press("Enter");
        await tab.expect(dialogue("3 4\n", PROMPT_2 + REPORT_3_4), {state: "waits"});
        await tab.insert("q");
        await tab.expect(PROMPT_1, {status: STATUS(0), state: "reads", what: "given at the wait"});
        });
    });

    it("names in its notices each holder of a copyright in the files that its terminal was built from", async () => {
        // The notices on the terminal, not those on the program's libraries.
        const all = readFileSync(path.join(SITE, "THIRD-PARTY-NOTICES.txt"), "ascii").replace(/\s+/g, " ");
        const notices = all.slice(all.indexOf("The terminal ---"), all.indexOf("The libraries in pravougaonik.js ---"));
        assert.ok(notices.length > 1000, "the notices on the terminal");
        const terminal = path.dirname(require.resolve("@xterm/xterm/package.json"));
        const {sources} = JSON.parse(readFileSync(path.join(terminal, "lib", "xterm.js.map"), "utf8"));
        const holders = new Set();
        // Each as ./src/common/Color.ts, or ./out/vs/base/common/event.js
        // compiled from src/vs/base/common/event.ts; webpack's own pieces
        // have no file.
        for (const source of sources) {
            const found = source.match(/\/\.\/(?:src|out)\/(.*?)\.[jt]s$/);
            if (!found) continue;
            const text = readFileSync(path.join(terminal, "src", `${found[1]}.ts`), "utf8");
            for (const [, holder] of text.matchAll(/Copyright \(c\)(?:[\s,0-9-]|present)*([^.\n*(]+)/g)) {
                holders.add(holder.trim());
            }
        }
        assert.ok(holders.size > 0, "copyrights found in the terminal's sources");
        assert.deepEqual([...holders].filter((holder) => !notices.includes(holder)), [], "holders the notices leave out");
    });

    it("fits a narrow window, and opens from a file as from a server, asking for nothing else", async () => {
        await inTab(site, {width: 400, height: 700}, async (narrow) => {
        const {cols} = await narrow.expect(PROMPT_1, {state: "reads"});
        assert.ok(cols < WIDEST && cols > 20, `${cols} columns in a narrow window`);
        const fits = await narrow.page.evaluate(() => ({
            page: document.documentElement.scrollWidth, window: window.innerWidth,
            terminal: Math.ceil(document.getElementById("terminal").getBoundingClientRect().right),
        }));
        assert.ok(fits.page <= fits.window && fits.terminal <= fits.window,
            `the terminal within the window: ${JSON.stringify(fits)}`);
        await narrow.type("3 4");
        await narrow.press("Enter");
        await narrow.expect(dialogue("3 4\n", PROMPT_2 + REPORT_3_4), {state: "waits"});
        });
        await inTab(site, async (wide) => {
        const {cols} = await wide.settled();
        assert.equal(cols, WIDEST);
        const page = await wide.page.evaluate(() => ({
            lang: document.documentElement.lang, title: document.title,
            reader: Boolean(document.querySelector("#terminal .xterm-accessibility")),
            links: Array.from(document.querySelectorAll("#about a"), (a) => a.getAttribute("href")),
        }));
        assert.equal(page.lang, "sr-Latn");
        assert.match(page.title, /^Pravougaonik/);
        assert.ok(page.reader, "the terminal's screen-reader mode is on");
        for (const link of page.links) {
            const shown = await browser.newPage();
            const response = await shown.goto(new URL(link, site).href);
            assert.equal(response.status(), 200, link);
            assert.ok((await shown.evaluate(() => document.body.innerText)).length > 100, link);
            await shown.close();
        }
        const elsewhere = wide.requests.filter((url) => !url.startsWith(site) && !url.startsWith("data:"));
        assert.deepEqual(elsewhere, [], "asked for nothing but from where it came");
        });
        const names = new Set(requested.map((url) => url.split("?")[0]));
        const files = ["/", "/xterm.css", "/style.css", "/xterm.js", "/pravougaonik.js", "/page.js",
            "/LICENSE.txt", "/THIRD-PARTY-NOTICES.txt"];
        assert.deepEqual([...names].filter((name) => !files.includes(name) && name !== "/favicon.ico"), [],
            "asked for nothing but its own files");

        await inTab(pathToFileURL(path.join(SITE, "index.html")).href, async (local) => {
        await local.type("3");
        await local.press("Enter");
        await local.type("4");
        await local.press("Enter");
        await local.expect(dialogue("3\n", PROMPT_2 + "4\n" + REPORT_3_4), {state: "waits"});
        await local.restart(0);
        const elsewhere = local.requests.filter((url) => !url.startsWith("file:") && !url.startsWith("data:"));
        assert.deepEqual(elsewhere, [], "asked for nothing but its own files");
        });
    });
});
