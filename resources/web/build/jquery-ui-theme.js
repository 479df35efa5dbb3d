#!/usr/bin/env node
// Writes the page's jQuery UI theme stylesheet: the package's base stylesheet with the
// theme values of the launcher filled into its ThemeRoller markers.
//   node jquery-ui-theme.js <base jquery-ui.css> <output>
"use strict";
const fs = require("fs");

const themeValues = {
    ffDefault: "Arial,sans-serif",
    fsDefault: "1.1em",
    borderColorContent: "#eeeeee",
    bgColorContent: "#ffffff",
    fcContent: "#333333",
};

function fillTheme(css) {
    let filled = css;
    for (const [key, value] of Object.entries(themeValues)) {
        const marker = new RegExp("[^\\s:;]+/\\*\\{" + key + "\\}\\*/", "g");
        if (!marker.test(filled)) {
            throw new Error("theme marker " + key + " not found");
        }
        filled = filled.replace(marker, value + "/*{" + key + "}*/");
    }
    // The theme's images are not among the executable's resources.
    return filled.replace(/url\(images\/[^)]*\)(\/\*\{[A-Za-z]+\}\*\/)/g, "none$1");
}

const [input, output] = process.argv.slice(2);
if (!input || !output) {
    console.error("usage: jquery-ui-theme.js <jquery-ui.css> <output>");
    process.exit(2);
}
fs.writeFileSync(output, fillTheme(fs.readFileSync(input, "utf8")));
