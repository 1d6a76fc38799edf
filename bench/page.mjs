// The page's start-up benchmark: the time from navigation to the program's
// first prompt on the screen, against the same page with a stand-in that
// shows a fixed text at once in place of the program (the floor: the page,
// its terminal and its scripts, without the program's own start), in headless
// Chromium and Firefox, side by side in one run. Not a test: it prints
// figures and asserts none.
//
//   node page.mjs SITE CHROMIUM FIREFOX
//
// Each round opens both pages, in turn, in a new tab, from a static server on
// the loopback address; the time is the page's own clock (performance.now(),
// from the navigation's start) when the terminal's rows first show any text.
// Beside it, the time a paste of a megabyte (blanks before the sides, one
// line) takes from the paste to the program's wait with all of its echo and
// the report written.

import {cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from "node:fs";
import os from "node:os";
import path from "node:path";
import {gzipSync} from "node:zlib";

import {launchBrowser, serveFolder} from "../tests/browser.mjs";

const ROUNDS = 21;
const PASTES = 5;
const LONG_PASTE = " ".repeat(1 << 20) + "3 4\n";
const TARGET = 1.5;

const [site, chromium, firefox] = process.argv.slice(2).map((arg) => arg && path.resolve(arg));
if (!site) {
    console.error("usage: node page.mjs SITE [CHROMIUM] [FIREFOX]");
    process.exit(2);
}

// The floor: the same folder, the program replaced by one that writes a
// line of the first prompt's length and waits for ever.
const scratch = mkdtempSync(path.join(os.tmpdir(), "pravougaonik-bench-"));
const floor = path.join(scratch, "floor");
cpSync(site, floor, {recursive: true});
writeFileSync(path.join(floor, "pravougaonik.js"), `"use strict";
function createPravougaonik(module) {
    return Promise.resolve({run: function () {
        module.host.write(1, new TextEncoder().encode("Ovo je stalni tekst umesto programa->"));
        return new Promise(function () {});
    }});
}
`);

// Served afresh each time, so that every round loads the page as a first visit does.
function serve(root) {
    return serveFolder(root, {headers: {"Cache-Control": "no-store"}});
}

// Set in every document before its scripts run: the page's clock when the
// terminal's rows first hold text.
function watchFirstText() {
    const seen = () => {
        const rows = document.querySelector(".xterm-rows");
        if (rows && rows.textContent.trim() !== "" && window.firstText === undefined) {
            window.firstText = performance.now();
        }
    };
    new MutationObserver(seen).observe(document, {childList: true, subtree: true, characterData: true});
}

async function firstText(browser, url) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(watchFirstText);
    await page.goto(url);
    await page.waitForFunction(() => window.firstText !== undefined, {polling: "mutation", timeout: 60000});
    const time = await page.evaluate(() => window.firstText);
    await page.close();
    return time;
}

// The page's clock from a paste of text at the first prompt to the wait, with
// all the terminal was given written.
async function pasted(browser, url, text) {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.pravougaonik?.idle(), {polling: "mutation", timeout: 60000});
    const time = await page.evaluate((text) => new Promise((resolve) => {
        const element = document.getElementById("terminal");
        const start = performance.now();
        const done = () => {
            if (element.dataset.state !== "waits") return false;
            window.pravougaonik.terminal.write("", () => resolve(performance.now() - start));
            return true;
        };
        const observer = new MutationObserver(() => done() && observer.disconnect());
        observer.observe(element, {attributes: true});
        window.pravougaonik.terminal.paste(text);
    }), text);
    await page.close();
    return time;
}

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
};

function sizes() {
    let raw = 0;
    let gzipped = 0;
    const lines = [];
    for (const name of readdirSync(site).sort()) {
        const bytes = readFileSync(path.join(site, name));
        const packed = gzipSync(bytes, {level: 9}).length;
        raw += bytes.length;
        gzipped += packed;
        lines.push(`  ${name.padEnd(26)}${bytes.length.toLocaleString("en").padStart(10)} B` +
            `${packed.toLocaleString("en").padStart(10)} B`);
    }
    return [`  ${"".padEnd(26)}${"raw".padStart(12)}${"gzip -9".padStart(12)}`, ...lines,
        `  ${"the page, in all".padEnd(26)}${raw.toLocaleString("en").padStart(10)} B` +
        `${gzipped.toLocaleString("en").padStart(10)} B`].join("\n");
}

const servers = [await serve(site), await serve(floor)];
const pasteTimes = [];
const [programUrl, floorUrl] = servers.map((server) => `http://127.0.0.1:${server.address().port}/`);
try {
    console.log(`${ROUNDS} rounds per browser, the two pages in turn, each in a new tab; median times from ` +
        "navigation to the first text on the terminal\n");
    console.log(`${"".padEnd(12)}${"floor".padStart(10)}${"program".padStart(10)}${"ratio".padStart(9)}` +
        `${"target".padStart(9)}   rounds' ratios`);
    for (const [name, executable] of [["chromium", chromium], ["firefox", firefox]]) {
        if (!executable) {
            console.log(`${name.padEnd(12)}(not installed)`);
            continue;
        }
        const profile = mkdtempSync(path.join(scratch, `${name}-`));
        const browser = await launchBrowser(name, executable, profile);
        try {
            // One of each first, not counted: the browser's own start-up.
            await firstText(browser, floorUrl);
            await firstText(browser, programUrl);
            const times = {floor: [], program: []};
            for (let round = 0; round < ROUNDS; ++round) {
                // The order changes from round to round, so that a slow patch
                // of the machine falls on both alike.
                const order = round % 2 ? ["program", "floor"] : ["floor", "program"];
                for (const which of order) {
                    times[which].push(await firstText(browser, which === "floor" ? floorUrl : programUrl));
                }
            }
            const pastes = [];
            for (let i = 0; i < PASTES; ++i) pastes.push(await pasted(browser, programUrl, LONG_PASTE));
            pasteTimes.push(`${name.padEnd(12)}${(median(pastes).toFixed(0) + " ms").padStart(10)}`);
            const ratios = times.program.map((time, i) => time / times.floor[i]);
            const [low, high] = [Math.min(...ratios), Math.max(...ratios)];
            console.log(`${name.padEnd(12)}${(median(times.floor).toFixed(1) + " ms").padStart(10)}` +
                `${(median(times.program).toFixed(1) + " ms").padStart(10)}` +
                `${(median(times.program) / median(times.floor)).toFixed(2).padStart(8)}x` +
                `${TARGET.toFixed(2).padStart(8)}x   ${low.toFixed(2)}x to ${high.toFixed(2)}x`);
        } finally {
            await browser.close();
        }
    }
    console.log(`\nA paste of ${LONG_PASTE.length.toLocaleString("en")} characters at the first prompt, to the wait ` +
        `with its echo and the report shown, median of ${PASTES}:\n${pasteTimes.join("\n")}`);
    console.log("\nSizes of the page's files:\n" + sizes());
} finally {
    for (const server of servers) server.close();
    rmSync(scratch, {recursive: true, force: true});
}
