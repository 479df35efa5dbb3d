/*
 * Holds two JavaScript programs as raw string literals; nothing here runs them. Each wraps itself
 * in a function called at once, which keeps its helper names out of the page's global scope. The
 * header must stay included: its extern declarations give these const arrays external linkage,
 * which they would otherwise lack.
 */
#include "page_scripts.h"

namespace platform::gtk {

// The channel name in the script has to equal kExternalChannel. The proxy stores no members, so
// external.foo(1, 'a') posts {name: 'foo', args: [1, 'a']} whether or not the host knows foo.
// defineProperty leaves the property neither writable nor configurable, so page scripts cannot
// replace it afterwards.
const char kExternalScript[] = R"JS(
(() => {
  'use strict';
  // Only the executable's own res: pages are given external; the host
  // checks the page again for every call.
  if (location.protocol !== 'res:') return;
  const channel = window.webkit && window.webkit.messageHandlers &&
                  window.webkit.messageHandlers.hostExternal;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const call = (name, args) => {
    try {
      return post({name: name, args: args});
    } catch (e) {
      // Arguments that cannot be sent (a function, say): the call still
      // settles, once.
      return Promise.reject(e);
    }
  };
  const external = new Proxy(Object.create(null), {
    get(target, name) {
      // Symbols and 'then' stay undefined, so that external is not taken
      // for a Promise itself.
      if (typeof name !== 'string' || name === 'then') return undefined;
      return (...args) => call(name, args);
    },
  });
  Object.defineProperty(window, 'external', {value: external, enumerable: true});
})();
)JS";

// For each @font-face rule the first url() whose path ends in .eot is used: icons.eot?#iefix
// becomes icons.eot?sfnt. Relative URLs resolve against the sheet's own address, or the document's
// base for an inline sheet. The `done` set, keyed by family, descriptors and URL, keeps the second
// scan from adding a face twice. Imported sheets and nested rule groups are walked too.
// ParseResUrl compares the query with "sfnt" exactly, so a change to it must be made in both
// places.
const char kEotFacesScript[] = R"JS(
(() => {
  'use strict';
  const done = new Set();
  const urlPattern = /url\(\s*(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|([^)\s]*))\s*\)/g;
  const unquote = (s) => s.trim().replace(/^(["'])(.*)\1$/, '$2');
  const isEot = (url) => /\.eot$/i.test(url.pathname);

  const registerFace = (rule) => {
    const style = rule.style;
    const family = unquote(style.getPropertyValue('font-family'));
    const src = style.getPropertyValue('src');
    if (!family || !src) return;
    const base = (rule.parentStyleSheet && rule.parentStyleSheet.href) || document.baseURI;
    for (const m of src.matchAll(urlPattern)) {
      let url;
      try {
        url = new URL(m[1] || m[2] || m[3], base);
      } catch (e) {
        continue;
      }
      if (!isEot(url)) continue;
      url.search = '?sfnt';
      url.hash = '';
      const descriptors = {};
      for (const [css, key] of [['font-weight', 'weight'], ['font-style', 'style'],
                                ['font-stretch', 'stretch'], ['unicode-range', 'unicodeRange'],
                                ['font-display', 'display']]) {
        const v = style.getPropertyValue(css);
        if (v) descriptors[key] = v;
      }
      const key = family + '|' + JSON.stringify(descriptors) + '|' + url.href;
      if (done.has(key)) return;
      done.add(key);
      const face = new FontFace(family, 'url("' + url.href + '") format("truetype")', descriptors);
      document.fonts.add(face);
      face.load().catch(() => {});
      return;
    }
  };

  const walk = (rules) => {
    for (const rule of rules) {
      if (rule instanceof CSSFontFaceRule) registerFace(rule);
      else if (rule instanceof CSSImportRule && rule.styleSheet) walkSheet(rule.styleSheet);
      else if (rule.cssRules) walk(rule.cssRules);
    }
  };
  const walkSheet = (sheet) => {
    let rules;
    try {
      rules = sheet.cssRules;
    } catch (e) {
      return;  // a sheet whose rules may not be read
    }
    if (rules) walk(rules);
  };
  const scan = () => {
    for (const sheet of document.styleSheets) walkSheet(sheet);
  };
  scan();
  // Sheets still loading at document end are there at load.
  window.addEventListener('load', scan);
})();
)JS";

}  // namespace platform::gtk
