// The compiled resources: every file the page loads is there under the name the
// page uses, nothing else is, and the version block and manifest read back.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { loadRes, find, lookUpPath, RT_HTML } = require("./res-file.js");

const RT_VERSION = 16;
const RT_MANIFEST = 24;
const LANGUAGE_EN_US = 1033;

const resources = loadRes(process.env.VELTRO_RESOURCE_FILE);

// The page's loads, in the order of its head, as [type, name, path].
const PAGE_FILES = [
    ["CSS", "BOOTSTRAP.MIN.CSS", "CSS/bootstrap.min.css"],
    ["CSS", "JQUERY-UI-1.10.2.CUSTOM.CSS", "CSS/jquery-ui-1.10.2.custom.css"],
    ["CSS", "BOOTSTRAP-EXTRAS.MIN.CSS", "CSS/bootstrap-extras.min.css"],
    ["CSS", "MATERIAL.MIN.CSS", "CSS/material.min.css"],
    ["JS", "MATERIAL.MIN.JS", "JS/material.min.js"],
    ["JS", "JQUERY-1.11.3.MIN.JS", "JS/jquery-1.11.3.min.js"],
    ["JS", "JQUERY.JSPERANTO.JS", "JS/jquery.jsperanto.js"],
    ["JS", "BOOTSTRAP.MIN.JS", "JS/bootstrap.min.js"],
    ["JS", "STRINGS-EN.JS", "JS/strings-en.js"],
    ["JS", "STRINGS-FR.JS", "JS/strings-fr.js"],
    ["JS", "BRAND.JS", "JS/brand.js"],
    ["JS", "VELTROLAUNCHER.JS", "JS/veltrolauncher.js"],
    ["EOT", "MATERIALICONS-REGULAR.EOT", "EOT/MaterialIcons-Regular.eot"],
    ["EOT", "POPPINS.EOT", "EOT/poppins.eot"],
    ["EOT", "POPPINS-500.EOT", "EOT/poppins-500.eot"],
    ["CSS", "VELTROLAUNCHER.CSS", "CSS/veltrolauncher.css"],
    ["CSS", "BRAND.CSS", "CSS/brand.css"],
    ["CSS", "IE8GT.CSS", "CSS/ie8gt.css"],
    ["CSS", "IE10.CSS", "CSS/ie10.css"],
    ["CSS", "IE9.CSS", "CSS/ie9.css"],
    ["CSS", "IE9LT.CSS", "CSS/ie9lt.css"],
    ["CSS", "IE8LTE.CSS", "CSS/ie8lte.css"],
    ["CSS", "IE8.CSS", "CSS/ie8.css"],
    ["CSS", "IE8LT.CSS", "CSS/ie8lt.css"],
    ["PNG", "LOGO.PNG", "PNG/logo.png"],
    ["ICO", "ADMINSHIELD.ICO", "ICO/adminshield.ico"],
];

function pageText() {
    return find(resources, RT_HTML, "INDEX.HTML").data.toString("utf8");
}

// Every address in the page: attributes (conditional comments included) and font sources.
function addressesInPage(html) {
    const found = [];
    for (const m of html.matchAll(/\b(?:href|src)="([^"]*)"/g)) found.push(m[1]);
    for (const m of html.matchAll(/url\(([^)]*)\)/g)) found.push(m[1].replace(/^['"]|['"]$/g, ""));
    return found.filter((a) => a !== "#");
}

test("the executable carries exactly the page, its files, the version block and the manifest", () => {
    const expected = [[RT_HTML, "INDEX.HTML"], ...PAGE_FILES.map(([t, n]) => [t, n]),
        [RT_VERSION, 1], [RT_MANIFEST, 1]];
    const key = ([t, n]) => String(t) + "/" + String(n);
    assert.deepEqual(resources.map((r) => key([r.type, r.name])).sort(), expected.map(key).sort());
    for (const r of resources) {
        assert.equal(r.language, LANGUAGE_EN_US, key([r.type, r.name]));
        assert.ok(r.data.length > 0, key([r.type, r.name]));
    }
});

test("every address the page loads resolves, without regard to letter case", () => {
    const addresses = addressesInPage(pageText());
    const loaded = new Set(addresses.map((a) => a.replace(/[?#].*$/, "")));
    assert.deepEqual([...loaded].sort(), PAGE_FILES.map(([, , p]) => p).sort());
    for (const address of addresses) {
        assert.ok(lookUpPath(resources, address), address);
    }
    const cases = [
        ["index.html", RT_HTML, "INDEX.HTML"],
        ["INDEX.HTML", RT_HTML, "INDEX.HTML"],
        ["EOT/MaterialIcons-Regular.eot", "EOT", "MATERIALICONS-REGULAR.EOT"],
        ["eot/poppins.eot?#iefix", "EOT", "POPPINS.EOT"],
        ["js/JQUERY.jsperanto.JS", "JS", "JQUERY.JSPERANTO.JS"],
    ];
    for (const [path, type, name] of cases) {
        const r = lookUpPath(resources, path);
        assert.ok(r, path);
        assert.equal(r.type, type, path);
        assert.equal(r.name, name, path);
    }
    for (const path of ["missing.html", "CSS/missing.css", "JS/brand.js/x", "HTML/INDEX.HTML"]) {
        assert.equal(lookUpPath(resources, path), undefined, path);
    }
});

test("page files are stored as the page reads them", () => {
    const html = find(resources, RT_HTML, "INDEX.HTML").data;
    assert.deepEqual([...html.subarray(0, 3)], [0xef, 0xbb, 0xbf], "the page starts with a byte-order mark");
    for (const name of ["STRINGS-EN.JS", "STRINGS-FR.JS"]) {
        const data = find(resources, "JS", name).data;
        assert.notDeepEqual([...data.subarray(0, 3)], [0xef, 0xbb, 0xbf], name + " has no byte-order mark");
        const text = data.toString("utf8");
        assert.ok(!/[^\r]\n/.test(text) && text.includes("\r\n"), name + " has CR LF line ends");
    }
    const host = process.env.VELTRO_SUPPORT_HOST;
    assert.ok(pageText().includes("please visit https://" + host + " and search for:"));
    assert.ok(find(resources, "JS", "VELTROLAUNCHER.JS").data.toString("utf8").includes("https://" + host + "/hc/en-us/"));
});

// A version resource node: length, value length, type, key, then value and children, DWORD-aligned.
function readNode(buf, offset) {
    const length = buf.readUInt16LE(offset);
    const valueLength = buf.readUInt16LE(offset + 2);
    const type = buf.readUInt16LE(offset + 4);
    let pos = offset + 6;
    let keyEnd = pos;
    while (buf.readUInt16LE(keyEnd) !== 0) keyEnd += 2;
    const key = buf.toString("utf16le", pos, keyEnd);
    pos = (keyEnd + 2 + 3) & ~3;
    const valueBytes = type === 1 ? valueLength * 2 : valueLength;
    const value = buf.subarray(pos, pos + valueBytes);
    pos = (pos + valueBytes + 3) & ~3;
    const children = [];
    const end = offset + length;
    while (pos < end) {
        const child = readNode(buf, pos);
        children.push(child);
        pos = (pos + child.length + 3) & ~3;
    }
    return { length, type, key, value, children };
}

test("the version block reads back", () => {
    const root = readNode(find(resources, RT_VERSION, 1).data, 0);
    assert.equal(root.key, "VS_VERSION_INFO");
    const fixed = root.value;
    const dword = (i) => fixed.readUInt32LE(i * 4);
    assert.equal(dword(0), 0xfeef04bd, "signature");
    const version = (ms, ls) => [ms >>> 16, ms & 0xffff, ls >>> 16, ls & 0xffff].join(".");
    assert.equal(version(dword(2), dword(3)), "26.5.16.0", "file version");
    assert.equal(version(dword(4), dword(5)), "26.5.16.0", "product version");
    assert.equal(dword(7), 0, "flags");
    assert.equal(dword(8), 0x40004, "VOS_NT_WINDOWS32");
    assert.equal(dword(9), 1, "VFT_APP");

    assert.deepEqual(root.children.map((c) => c.key), ["StringFileInfo", "VarFileInfo"]);
    const tables = root.children[0].children;
    assert.deepEqual(tables.map((t) => t.key), ["040904b0"]);
    const strings = Object.fromEntries(tables[0].children.map((s) =>
        [s.key, s.value.toString("utf16le").replace(/\0+$/, "")]));
    assert.deepEqual(strings, {
        CompanyName: "Quarnel",
        FileDescription: "VeltroLauncher.exe",
        InternalName: "VeltroLauncher.exe",
        LegalCopyright: "Copyright (C) Quarnel",
        ProductName: "VeltroLauncher",
    });
    const vars = root.children[1].children;
    assert.deepEqual(vars.map((v) => v.key), ["Translation"]);
    assert.deepEqual([vars[0].value.readUInt16LE(0), vars[0].value.readUInt16LE(2)], [0x0409, 1200]);
});

test("the manifest asks for the invoker's rights and Common Controls 6, nothing else", () => {
    const xml = find(resources, RT_MANIFEST, 1).data.toString("utf8");
    const elements = [...xml.matchAll(/<([A-Za-z]+)[\s>]/g)].map((m) => m[1]);
    assert.deepEqual(elements, ["assembly", "trustInfo", "security", "requestedPrivileges",
        "requestedExecutionLevel", "dependency", "dependentAssembly", "assemblyIdentity"]);
    assert.match(xml, /<requestedExecutionLevel level="asInvoker" uiAccess="false">/);
    const identity = xml.match(/<assemblyIdentity ([^>]*)>/)[1];
    const attributes = Object.fromEntries([...identity.matchAll(/(\w+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));
    assert.deepEqual(attributes, {
        type: "win32",
        name: "Microsoft.Windows.Common-Controls",
        version: "6.0.0.0",
        processorArchitecture: "x86",
        publicKeyToken: "6595b64144ccf1df",
        language: "*",
    });
});

// Whether a TrueType font maps a BMP character, from its Windows Unicode (3, 1) format 4 cmap.
function mapsCharacter(sfnt, code) {
    const numTables = sfnt.readUInt16BE(4);
    let cmap = -1;
    for (let i = 0; i < numTables; i++) {
        const record = 12 + 16 * i;
        if (sfnt.toString("latin1", record, record + 4) === "cmap") cmap = sfnt.readUInt32BE(record + 8);
    }
    assert.ok(cmap >= 0, "font has a cmap");
    for (let i = 0; i < sfnt.readUInt16BE(cmap + 2); i++) {
        const record = cmap + 4 + 8 * i;
        if (sfnt.readUInt16BE(record) !== 3 || sfnt.readUInt16BE(record + 2) !== 1) continue;
        const table = cmap + sfnt.readUInt32BE(record + 4);
        assert.equal(sfnt.readUInt16BE(table), 4, "format 4 subtable");
        const segments = sfnt.readUInt16BE(table + 6) / 2;
        const ends = table + 14;
        const starts = ends + 2 * segments + 2;
        for (let s = 0; s < segments; s++) {
            if (code <= sfnt.readUInt16BE(ends + 2 * s)) return code >= sfnt.readUInt16BE(starts + 2 * s);
        }
    }
    return false;
}

test("the fonts are uncompressed EOT around a TrueType payload", () => {
    const TTEMBED_TTCOMPRESSED = 0x4;
    const TTEMBED_XORENCRYPTDATA = 0x10000000;
    // The icons the page shows, and the letters of both languages.
    const cases = [
        ["MATERIALICONS-REGULAR.EOT", "Material Icons", 400, [0xe8fd, 0xe894]],
        ["POPPINS.EOT", "Poppins", 400, [..."Quarnel Français démarrer à"].map((c) => c.charCodeAt(0))],
        ["POPPINS-500.EOT", "Poppins Medium", 500, [..."QUARNEL DÉMARRE"].map((c) => c.charCodeAt(0))],
    ];
    for (const [name, family, weight, characters] of cases) {
        const eot = find(resources, "EOT", name).data;
        assert.equal(eot.readUInt32LE(0), eot.length, name + " EOTSize");
        assert.equal(eot.readUInt16LE(34), 0x504c, name + " magic");
        assert.equal(eot.readUInt32LE(12) & (TTEMBED_TTCOMPRESSED | TTEMBED_XORENCRYPTDATA), 0, name + " flags");
        assert.equal(eot.readUInt32LE(28), weight, name + " weight");
        const familySize = eot.readUInt16LE(82);
        assert.equal(eot.toString("utf16le", 84, 84 + familySize), family, name + " family name");
        const fontDataSize = eot.readUInt32LE(4);
        const sfnt = eot.subarray(eot.length - fontDataSize);
        assert.equal(sfnt.readUInt32BE(0), 0x00010000, name + " TrueType payload");
        for (const code of characters) {
            assert.ok(mapsCharacter(sfnt, code), name + " maps U+" + code.toString(16));
        }
        assert.ok(!mapsCharacter(sfnt, 0xfffd - 1), name + " leaves an unrelated character unmapped");
    }
});

test("the images have the look the page expects", () => {
    const png = find(resources, "PNG", "LOGO.PNG").data;
    assert.equal(png.readUInt32BE(16), 104, "logo width");
    assert.equal(png.readUInt32BE(20), 52, "logo height");
    assert.deepEqual([png[24], png[25]], [8, 3], "8-bit palette");
    assert.ok(png.includes(Buffer.from("tRNS")), "logo has transparency");

    const ico = find(resources, "ICO", "ADMINSHIELD.ICO").data;
    assert.deepEqual([ico.readUInt16LE(0), ico.readUInt16LE(2)], [0, 1], "icon file");
    const count = ico.readUInt16LE(4);
    const images = [];
    for (let i = 0; i < count; i++) {
        const entry = 6 + 16 * i;
        const size = ico[entry] || 256;
        const offset = ico.readUInt32LE(entry + 12);
        const isPng = ico.subarray(offset, offset + 4).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47]));
        const bits = isPng ? 32 : ico.readUInt16LE(offset + 14);
        images.push([size, isPng ? "png" : "bmp", bits]);
    }
    assert.deepEqual(images, [[256, "png", 32], ...[64, 48, 40, 32, 24, 20, 16].map((s) => [s, "bmp", 32])]);
});
