// What the page's suite and its benchmark share: Debian's browsers, started
// headless with a profile of their own and nothing of theirs sent anywhere,
// and a static server of the site on a free port of the loopback address.

import {createReadStream, statSync} from "node:fs";
import http from "node:http";
import {createRequire} from "node:module";
import path from "node:path";

const require = createRequire(new URL("../packaging/web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");

// name: "chromium" or "firefox"; profile: an empty folder, the browser's own.
export function launchBrowser(name, executable, profile) {
    if (name === "chromium") {
        const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync"];
        // Chromium's sandbox cannot start as root.
        if (process.getuid?.() === 0) args.push("--no-sandbox");
        return puppeteer.launch({browser: "chrome", executablePath: executable, headless: false, args,
            userDataDir: profile});
    }
    return puppeteer.launch({browser: "firefox", executablePath: executable, headless: true, userDataDir: profile,
        protocol: "webDriverBiDi"});
}

// Serves the files under root, each with its type and the headers given;
// seen(url) hears of every request. Resolves to the server once it listens.
export function serveFolder(root, {headers = {}, seen = () => {}} = {}) {
    const types = {".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".txt": "text/plain"};
    const server = http.createServer((request, response) => {
        seen(request.url);
        const name = path.join(root, decodeURIComponent(new URL(request.url, "http://x").pathname));
        const file = name.endsWith("/") ? path.join(name, "index.html") : name;
        if (!file.startsWith(root) || !statSync(file, {throwIfNoEntry: false})?.isFile()) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, {"Content-Type": types[path.extname(file)] ?? "application/octet-stream", ...headers});
        createReadStream(file).pipe(response);
    });
    return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}
