// The translation plug-in's rules and the two dictionaries, evaluated as the page
// evaluates them, without a browser.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const webDir = process.env.VELTRO_WEB_DIR;

function loadScripts(names, globals = {}) {
    const context = vm.createContext({ ...globals });
    for (const name of names) {
        vm.runInContext(fs.readFileSync(path.join(webDir, name), "utf8"), context, { filename: name });
    }
    return context;
}

// The plug-in needs nothing of jQuery but the object it extends.
function freshPlugin() {
    const $ = {};
    loadScripts(["JS/jquery.jsperanto.js"], { jQuery: $ });
    return $;
}

function withDictionary(dictionary) {
    const $ = freshPlugin();
    $.jsperanto.init(() => {}, { dictionary });
    return $;
}

test("init uses the given dictionary and runs the callback at once", () => {
    const $ = freshPlugin();
    assert.equal($.t, undefined, "no translation function before the first init");
    let called = false;
    $.jsperanto.init(() => { called = true; }, { dictionary: { a: "first" } });
    assert.ok(called);
    assert.equal($.t("a"), "first");
    $.jsperanto.init(() => {}, { dictionary: { a: "second" } });
    assert.equal($.t("a"), "second");
});

test("translation rules", () => {
    const $ = withDictionary({
        plain: "Hello",
        twice: "__product_name__ and __product_name__ (__app_name__)",
        unknown: "__count__ files for __product_name__",
        group: { inner: "Inner __product_name__", deeper: { leaf: "Leaf" } },
        empty: "",
        ref: "See $t(group.inner) and $t(plain)",
        nestedRef: "[$t(ref)]",
        missingRef: "<$t(no.such.key)>",
        unclosed: "$t(plain",
        markup: "<b>__product_name__</b>",
    });
    const values = { product_name: "Quarnel", app_name: "vqlt" };
    const cases = [
        ["plain", "Hello"],
        ["twice", "Quarnel and Quarnel (vqlt)"],
        ["unknown", "__count__ files for Quarnel"],
        ["group.inner", "Inner Quarnel"],
        ["group.deeper.leaf", "Leaf"],
        ["ref", "See Inner Quarnel and Hello"],
        ["nestedRef", "[See Inner Quarnel and Hello]"],
        ["missingRef", "<no.such.key>"],
        ["unclosed", "$t(plain"],
        ["markup", "<b>Quarnel</b>"],
        // Missing, empty or not a text: the key itself.
        ["missing", "missing"],
        ["group.missing", "group.missing"],
        ["plain.below", "plain.below"],
        ["empty", "empty"],
        ["group", "group"],
        ["group.deeper", "group.deeper"],
    ];
    for (const [key, expected] of cases) {
        assert.equal($.t(key, values), expected, key);
    }
    assert.equal($.t("twice"), "__product_name__ and __product_name__ (__app_name__)", "no values");
});

test("at most 50 references are replaced in one translation", () => {
    const $ = withDictionary({
        x: "X",
        many: "$t(x)".repeat(60),
        self: "again $t(self)",
        loopA: "a $t(loopB)",
        loopB: "b $t(loopA)",
    });
    assert.equal($.t("many"), "X".repeat(50) + "$t(x)".repeat(10));
    // References that never end stop at the bound, nested ones counted too.
    assert.equal($.t("self"), "again ".repeat(51) + "$t(self)");
    const loop = $.t("loopA");
    assert.equal((loop.match(/\$t\(/g) || []).length, 1);
    assert.equal(loop.split(" ").length - 1, 51);
    // The bound applies to each translation anew.
    assert.equal($.t("many"), "X".repeat(50) + "$t(x)".repeat(10));
});

const PAGE_TEXTS = {
    en: {
        locale: "en",
        localeName: "English",
        link_support: "Support",
        "veltroLauncher.header": "__product_name__ needs to launch to continue cleaning your computer...",
        "veltroLauncher.big_red_button": "Launch __product_name__",
        "veltroLauncher.modal_warning": "We recommend you launch __product_name__ to continue cleaning your computer",
        "veltroLauncher.modal_launch": "Launch __product_name__",
        "veltroLauncher.modal_quit": "Quit",
    },
    fr: {
        locale: "fr",
        localeName: "Français",
        link_support: "Soutien technique",
        "veltroLauncher.header": "__product_name__ doit démarrer pour continuer à nettoyer votre ordinateur",
        "veltroLauncher.big_red_button": "Démarre __product_name__",
        "veltroLauncher.modal_warning": "Nous vous recommandons de démarrer __product_name__ pour continuer à nettoyer votre ordinateur",
        "veltroLauncher.modal_launch": "Démarre __product_name__",
        "veltroLauncher.modal_quit": "Quitter",
    },
};

function flatten(object, prefix = "") {
    const out = {};
    for (const [key, value] of Object.entries(object)) {
        if (value !== null && typeof value === "object") {
            Object.assign(out, flatten(value, prefix + key + "."));
        } else {
            out[prefix + key] = value;
        }
    }
    return out;
}

test("the dictionaries load in order and hold the page's keys with their texts", () => {
    const context = loadScripts(["JS/strings-en.js", "JS/strings-fr.js"], { arrLocalizedStrings: [] });
    const list = context.arrLocalizedStrings;
    assert.deepEqual(list.map((d) => d.locale), ["en", "fr"]);
    assert.equal(list[0], context.en);
    assert.equal(list[1], context.fr);
    assert.deepEqual(Object.keys(flatten(context.en)).sort(), Object.keys(flatten(context.fr)).sort());
    assert.deepEqual(flatten(context.en), PAGE_TEXTS.en);
    assert.deepEqual(flatten(context.fr), PAGE_TEXTS.fr);

    // Every key the page marks for translation is in both.
    const html = fs.readFileSync(path.join(webDir, "index.html"), "utf8");
    const marked = [...html.matchAll(/data-i18n="([^"]+)"/g)].map((m) => m[1]);
    assert.equal(marked.length, 7);
    for (const key of marked) {
        assert.ok(key in PAGE_TEXTS.en, key);
    }
});
