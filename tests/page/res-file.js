// Reading a compiled resource file (.res): a sequence of RESOURCEHEADER records,
// each followed by its data, all DWORD-aligned; and the res: lookup rules that the
// browser control applies to the page's addresses.
"use strict";
const fs = require("fs");

const RT_HTML = 23;

function align4(n) {
    return (n + 3) & ~3;
}

// A type or a name: 0xFFFF followed by a number, or a NUL-terminated UTF-16 text.
function readNameOrId(buf, offset) {
    if (buf.readUInt16LE(offset) === 0xffff) {
        return { value: buf.readUInt16LE(offset + 2), end: offset + 4 };
    }
    let end = offset;
    while (buf.readUInt16LE(end) !== 0) {
        end += 2;
    }
    return { value: buf.toString("utf16le", offset, end), end: end + 2 };
}

function parseRes(buf) {
    const resources = [];
    let offset = 0;
    while (offset + 8 <= buf.length) {
        const dataSize = buf.readUInt32LE(offset);
        const headerSize = buf.readUInt32LE(offset + 4);
        if (headerSize < 32 || offset + headerSize + dataSize > buf.length) {
            throw new Error("malformed resource header at " + offset);
        }
        const type = readNameOrId(buf, offset + 8);
        const name = readNameOrId(buf, type.end);
        const tail = align4(name.end);
        const language = buf.readUInt16LE(tail + 6);
        const dataStart = offset + headerSize;
        // The file starts with an empty record that only marks the format.
        if (!(dataSize === 0 && type.value === 0 && name.value === 0)) {
            resources.push({
                type: type.value,
                name: name.value,
                language,
                data: buf.subarray(dataStart, dataStart + dataSize),
            });
        }
        offset = align4(dataStart + dataSize);
    }
    return resources;
}

function loadRes(path) {
    return parseRes(fs.readFileSync(path));
}

function sameKey(a, b) {
    if (typeof a === "number" || typeof b === "number") {
        return a === b;
    }
    return a.toUpperCase() === b.toUpperCase();
}

function find(resources, type, name) {
    return resources.find((r) => sameKey(r.type, type) && sameKey(r.name, name));
}

// "name" alone is an RT_HTML resource; "TYPE/name" a resource of string type TYPE.
// Query and fragment are not part of the address.
function lookUpPath(resources, path) {
    const clean = decodeURIComponent(path.replace(/[?#].*$/, "").replace(/^\/+/, ""));
    const parts = clean.split("/");
    if (parts.length === 1) {
        return find(resources, RT_HTML, parts[0]);
    }
    if (parts.length === 2) {
        return find(resources, parts[0], parts[1]);
    }
    return undefined;
}

const MIME_TYPES = {
    CSS: "text/css",
    JS: "application/javascript",
    EOT: "application/vnd.ms-fontobject",
    PNG: "image/png",
    ICO: "image/x-icon",
};

function mimeType(resource) {
    if (resource.type === RT_HTML) {
        return "text/html";
    }
    return MIME_TYPES[String(resource.type).toUpperCase()] || "application/octet-stream";
}

module.exports = { RT_HTML, parseRes, loadRes, find, lookUpPath, mimeType };
