#include "page_scripts.h"

namespace platform::gtk {

namespace {

constexpr char kTokenPlaceholder[] = "@TOKEN@";

constexpr char kExternalScriptTemplate[] = R"JS(
(() => {
  'use strict';
  // Only the top frame of the executable's own res: pages is given
  // external; the host checks every call again.
  if (location.protocol !== 'res:' || window.top !== window) return;
  const channel = window.webkit && window.webkit.messageHandlers &&
                  window.webkit.messageHandlers.hostExternal;
  if (!channel) return;
  // Taken before any page script runs, so that the page cannot reach them
  // in between. The token tells the host that a call came through here, not
  // from another frame posting to the channel itself.
  const token = '@TOKEN@';
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const apply = Reflect.apply;
  const then = Promise.prototype.then;
  const resolved = Promise.resolve();
  const reject = (error) => apply(then, resolved, [() => { throw error; }]);
  const ignore = () => {};
  const maxArguments = 256;

  // Texts travel as JSON string literals: those carry every UTF-16 unit,
  // unpaired surrogates and U+0000 included, where the channel's own text
  // conversion would cut the text short. Values the host takes no value of
  // (functions, symbols, objects, big integers) go as undefined: absent.
  const encode = (value) => {
    switch (typeof value) {
      case 'string': return stringify(value);
      case 'number':
      case 'boolean': return value;
      default: return value === null ? null : undefined;
    }
  };

  // Each call settles after the one before it, whatever order the host
  // answers in (calls served inside a page function answer first).
  let last = resolved;
  const call = (name, args) => {
    const count = args.length;
    let sent;
    if (count > maxArguments) {
      sent = reject(new RangeError('external.' + name + ' takes at most ' + maxArguments + ' arguments'));
    } else {
      const encoded = [];
      for (let k = 0; k < count; k++) encoded[k] = encode(args[k]);
      try {
        sent = post({token: token, name: stringify(name), args: encoded});
      } catch (e) {
        sent = reject(e);
      }
    }
    const settled = apply(then, last, [() => sent]);
    last = apply(then, settled, [ignore, ignore]);
    return settled;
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

}  // namespace

std::string ExternalScript(std::string_view token) {
  std::string source = kExternalScriptTemplate;
  source.replace(source.find(kTokenPlaceholder), sizeof kTokenPlaceholder - 1, token);
  return source;
}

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
