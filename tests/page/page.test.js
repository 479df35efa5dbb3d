// The launcher page in a real browser: served from the compiled resources with the
// res: lookup rules, its host object stubbed and recorded.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { chromium } = require("playwright-core");
const { loadRes, lookUpPath, mimeType } = require("./res-file.js");

const ORIGIN = "http://launcher.res";
const SUPPORT_ADDRESS = "https://" + process.env.VELTRO_SUPPORT_HOST +
    "/hc/en-us/?utm_source=vqlt&utm_medium=display&utm_campaign=vqlt-support&utm_content=vqlt-veltrolauncher";
const MARKED = ["link_support", "localeName", "veltroLauncher.header", "veltroLauncher.big_red_button",
    "veltroLauncher.modal_warning", "veltroLauncher.modal_launch", "veltroLauncher.modal_quit"];
const ENGLISH = ["Support", "English", "Quarnel needs to launch to continue cleaning your computer...",
    "Launch Quarnel", "We recommend you launch Quarnel to continue cleaning your computer",
    "Launch Quarnel", "Quit"];
const FRENCH = ["Soutien technique", "Français", "Quarnel doit démarrer pour continuer à nettoyer votre ordinateur",
    "Démarre Quarnel", "Nous vous recommandons de démarrer Quarnel pour continuer à nettoyer votre ordinateur",
    "Démarre Quarnel", "Quitter"];

// Every method of the host object records its call and answers with a Promise, as the host does.
const HOST_STUB = `(() => {
    const calls = [];
    const names = ["Show", "Close", "SetTitle", "DragWindow", "ResizeWindow", "MinimizeWindow",
        "ToggleMaximizeNormalWindow", "SetOpacity", "Quit", "LaunchVeltro", "UILog", "SpawnBrowser", "Foo"];
    const host = {};
    for (const name of names) {
        host[name] = (...args) => {
            calls.push({ name, args, bodyExists: document.body !== null });
            return Promise.resolve(null);
        };
    }
    Object.defineProperty(window, "external", { value: host, configurable: true, writable: true });
    Object.defineProperty(window, "__hostCalls", { value: calls });
})();`;

const resources = loadRes(process.env.VELTRO_RESOURCE_FILE);
let browser;

test.before(async () => {
    browser = await chromium.launch({
        executablePath: process.env.VELTRO_CHROMIUM || "chromium",
        headless: true,
        args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync"],
    });
});

test.after(async () => {
    await browser?.close();
});

async function openPage() {
    const context = await browser.newContext({ viewport: { width: 766, height: 193 } });
    const requests = [];
    await context.route("**/*", (route) => {
        const url = new URL(route.request().url());
        const resource = url.origin === ORIGIN ? lookUpPath(resources, url.pathname) : undefined;
        requests.push({ path: url.pathname, found: Boolean(resource) });
        if (!resource) {
            return route.fulfill({ status: 404, body: "" });
        }
        return route.fulfill({ status: 200, contentType: mimeType(resource), body: Buffer.from(resource.data) });
    });
    await context.addInitScript(HOST_STUB);
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.goto(ORIGIN + "/index.html");
    await page.waitForFunction(() => document.querySelector('[data-i18n="link_support"]')?.textContent !== "");
    return { page, requests, errors, hostCalls: () => page.evaluate(() => window.__hostCalls) };
}

function markedTexts(page) {
    return page.evaluate((keys) => keys.map((k) => document.querySelector(`[data-i18n="${k}"]`).textContent), MARKED);
}

function menuEntries(page) {
    return page.$$eval("#divLocale > li", (items) => items.map((li) => li.textContent));
}

function dialogShown(page) {
    return page.$eval("#closeModal", (e) => getComputedStyle(e).display !== "none");
}

test("start-up: title and size first, then the English page with the brand", async () => {
    const { page, requests, errors, hostCalls } = await openPage();
    assert.deepEqual(await hostCalls(), [
        { name: "SetTitle", args: ["Quarnel"], bodyExists: false },
        { name: "Show", args: [782, 232], bodyExists: false },
    ]);
    assert.deepEqual(await markedTexts(page), ENGLISH);
    assert.deepEqual(await menuEntries(page), ["Français"]);
    assert.equal(await page.$eval("#version", (e) => e.innerHTML), "");
    assert.equal(await page.$eval("#localeSelectorTitle", (e) => e.innerHTML), "");
    assert.equal(await page.$eval("html", (e) => e.id), "Quarnel");
    // The button's colour change is animated by the library's transition: wait for its end.
    await page.waitForFunction(() =>
        getComputedStyle(document.getElementById("buttonLaunchQuarnel")).backgroundColor === "rgb(255, 58, 30)");
    assert.equal(await page.title(), "");
    assert.equal(await page.evaluate(() => typeof TestScript), "undefined");
    assert.equal(await dialogShown(page), false);
    assert.deepEqual(errors, []);
    if (process.env.VELTRO_PAGE_SCREENSHOT) {
        await page.screenshot({ path: process.env.VELTRO_PAGE_SCREENSHOT });
    }
    // Every file the page asked for is a resource.
    assert.deepEqual(requests.filter((r) => !r.found), []);
    await page.context().close();
});

test("switching languages retranslates every marked element and keeps one menu entry", async () => {
    const { page, hostCalls } = await openPage();
    const steps = [["Français", FRENCH, ["English"]], ["English", ENGLISH, ["Français"]],
        ["Français", FRENCH, ["English"]]];
    for (const [entry, texts, menu] of steps) {
        await page.click(".dropdown-toggle");
        await page.click(`#divLocale a:text-is("${entry}")`);
        assert.deepEqual(await markedTexts(page), texts, entry);
        assert.deepEqual(await menuEntries(page), menu, entry);
        assert.equal(await page.$eval("#localeSelectorTitle", (e) => e.innerHTML), "");
    }
    // A code that no dictionary has keeps the language shown and lists every dictionary.
    await page.evaluate(() => Localize("de"));
    assert.deepEqual(await markedTexts(page), FRENCH);
    assert.deepEqual(await menuEntries(page), ["English", "Français"]);
    // A further dictionary is listed without any other change.
    await page.evaluate(() => {
        arrLocalizedStrings.push({ locale: "de", localeName: "Deutsch" });
        Localize("fr");
    });
    assert.deepEqual(await menuEntries(page), ["English", "Deutsch"]);
    // A close request now shows the dialog in French; the title was set once only.
    await page.evaluate(() => DisplayCloseModal());
    assert.equal(await dialogShown(page), true);
    assert.equal(await page.textContent("#buttonDismissModal"), "Quitter");
    assert.deepEqual((await hostCalls()).map((c) => c.name), ["SetTitle", "Show"]);
    await page.context().close();
});

test("Escape and the host's close request show the dialog, which stays", async () => {
    const { page, hostCalls } = await openPage();
    await page.keyboard.press("Enter");
    assert.equal(await dialogShown(page), false, "other keys are ignored");
    await page.keyboard.press("Escape");
    assert.equal(await dialogShown(page), true);
    await page.keyboard.press("Escape");
    await page.evaluate(() => DisplayCloseModal());
    await page.mouse.click(5, 5);
    assert.equal(await dialogShown(page), true);
    assert.equal(await page.$$eval(".modal-backdrop", (e) => e.length), 0);
    assert.deepEqual((await hostCalls()).map((c) => c.name), ["SetTitle", "Show"]);
    await page.context().close();

    const second = await openPage();
    await second.page.evaluate(() => DisplayCloseModal());
    assert.equal(await dialogShown(second.page), true);
    await second.page.context().close();
});

test("the buttons and the Support link call the host", async () => {
    const { page, hostCalls } = await openPage();
    const actions = async () => (await hostCalls()).slice(2).map((c) => [c.name, ...c.args]);

    await page.click("#buttonLaunchQuarnel");
    await page.click("#buttonLaunchQuarnel");
    assert.deepEqual(await actions(), [["LaunchVeltro"], ["LaunchVeltro"]], "no button is disabled after a click");

    await page.click("#linkSupport");
    assert.deepEqual((await actions()).pop(), ["SpawnBrowser", SUPPORT_ADDRESS]);
    assert.equal(new URL(page.url()).pathname, "/index.html");

    await page.keyboard.press("Escape");
    await page.click("#buttonModalLaunchQuarnel");
    await page.click("#buttonDismissModal");
    assert.deepEqual((await actions()).slice(3), [["LaunchVeltro"], ["Quit"]]);
    await page.context().close();
});
