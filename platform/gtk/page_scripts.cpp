/*
 * Supplies the JavaScript put into pages, two of the scripts being pasted together from shared
 * pieces. A call on window.external becomes tagged texts, written as JSON to an attribute of a
 * detached span and announced by a DOM event; the channel script posts it to the host and returns
 * the answer over the same span, where it settles the Promise waiting under the call's id. The
 * font script stands apart and works on style sheets and document.fonts.
 */
#include "page_scripts.h"

#include <string>

namespace platform::gtk {
namespace {

// Values between the two worlds travel as DOM text, the one thing both
// share: each value as a tagged text, the list as JSON, which keeps every
// UTF-16 unit (unpaired surrogates and U+0000 included). Values the host
// takes no value of (functions, symbols, objects, big integers) go as
// undefined: absent.
constexpr char kTaggedValues[] = R"JS(
  const tag = (value) => {
    switch (typeof value) {
      case 'string': return 's' + value;
      case 'number': return 'n' + value;
      case 'boolean': return value ? 't' : 'f';
      default: return value === null ? 'z' : 'u';
    }
  };
  const untag = (text) => {
    switch (typeof text === 'string' ? text[0] : 'u') {
      case 's': return text.slice(1);
      case 'n': return Number(text.slice(1));
      case 't': return true;
      case 'f': return false;
      case 'z': return null;
      default: return undefined;
    }
  };
)JS";

// Stops in mid-statement: the limit's number has to come straight after it, and kExternalScriptEnd
// closes the function. The built-ins are copied here and run through apply, so a page that later
// replaces JSON.stringify or dispatchEvent does not change how calls are sent.
constexpr char kExternalScriptStart[] = R"JS(
(() => {
  'use strict';
  // Only the top frame of the executable's own res: pages is given
  // external; the host checks the page again for every call.
  if (location.protocol !== 'res:' || window.top !== window) return;
  // Taken before any page script runs.
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const apply = Reflect.apply;
  const then = Promise.prototype.then;
  const NewPromise = Promise;
  const NewEvent = Event;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const unlisten = EventTarget.prototype.removeEventListener;
  const getAttribute = Element.prototype.getAttribute;
  const setAttribute = Element.prototype.setAttribute;
  const removeAttribute = Element.prototype.removeAttribute;
  const pending = new Map();
  const maxArguments = )JS";

// As the first call, external.add(2, 'x') writes [1,"add","n2","sx"] to data-call. Dispatch is
// synchronous, so data-taken can be checked right after it, and the pending entry has to be set
// before it, because a refusal can come back during the dispatch. Calls are sent at once; only
// their settling is chained through last, whose ignore handlers keep a rejected call from blocking
// the next. With a limit of 256, a call with 257 arguments is rejected without being sent.
constexpr char kExternalScriptEnd[] = R"JS(
  // The channel to the host is in a world of its own, out of reach of every
  // page script, whatever its frame; this node, which only the two scripts
  // hold, carries the calls between the worlds.
  const port = document.createElement('span');
  apply(listen, port, ['reply', () => {
    const [id, ok, value] = parse(apply(getAttribute, port, ['data-reply']));
    const settle = pending.get(id);
    pending.delete(id);
    if (settle) settle(ok, untag(value));
  }]);
  // Whichever of the two scripts runs first, the node is handed over once;
  // then nothing answers a page that asks for it again.
  const connect = () => {
    apply(dispatch, document, [new MouseEvent('hostexternalconnect', {relatedTarget: port})]);
    if (apply(getAttribute, port, ['data-connected']) !== null)
      apply(unlisten, document, ['hostexternalready', connect]);
  };
  apply(listen, document, ['hostexternalready', connect]);
  connect();

  let lastId = 0;
  const send = (name, args) => new NewPromise((resolve, reject) => {
    const id = ++lastId;
    const call = [id, name];
    for (let k = 0; k < args.length; k++) call[k + 2] = tag(args[k]);
    pending.set(id, (ok, value) => (ok ? resolve(value) : reject(new Error(value))));
    apply(setAttribute, port, ['data-call', stringify(call)]);
    apply(dispatch, port, [new NewEvent('call')]);
    // The other side marks each call it takes; without it no one will answer.
    if (apply(getAttribute, port, ['data-taken']) === null) {
      pending.delete(id);
      reject(new Error('external is not available'));
    }
    apply(removeAttribute, port, ['data-taken']);
  });

  // Each call settles after the one before it, whatever order the host
  // answers in (calls served inside a page function answer first).
  const ignore = () => {};
  let last = NewPromise.resolve();
  const call = (name, args) => {
    const sent = args.length > maxArguments
        ? NewPromise.reject(new RangeError('external.' + name + ' takes at most ' + maxArguments + ' arguments'))
        : send(name, args);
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

// When the host has no handler under hostExternal, the script ends here and data-taken is never
// set, so the page's calls are rejected as not available. The literal name has to match
// kExternalChannel.
constexpr char kChannelScriptStart[] = R"JS(
(() => {
  'use strict';
  if (location.protocol !== 'res:' || window.top !== window) return;
  const channel = window.webkit && window.webkit.messageHandlers &&
                  window.webkit.messageHandlers.hostExternal;
  if (!channel) return;
  const maxArguments = )JS";

// A host answer of 5 to call 1 goes back as [1,true,"n5"]. data-taken is set before the length
// check, so that a list that is too long gets its own error and not the one for a missing channel.
// One data-reply attribute is enough for overlapping calls, since the page's listener reads it
// while dispatchEvent is still running. postMessage has to return a Promise, so the handler must
// be one that replies.
constexpr char kChannelScriptEnd[] = R"JS(
  // Texts go to the host as JSON string literals, which carry every unit;
  // the channel's own text conversion would cut the text short.
  const encode = (value) => (typeof value === 'string' ? JSON.stringify(value) : value);
  let port = null;
  const reply = (id, ok, value) => {
    port.setAttribute('data-reply', JSON.stringify([id, ok, tag(value)]));
    port.dispatchEvent(new Event('reply'));
  };
  const serve = () => {
    let call;
    try {
      call = JSON.parse(port.getAttribute('data-call'));
    } catch (e) {
      return;
    }
    port.removeAttribute('data-call');
    if (!Array.isArray(call) || typeof call[0] !== 'number' || typeof call[1] !== 'string') return;
    port.setAttribute('data-taken', '');
    const id = call[0];
    if (call.length - 2 > maxArguments) {
      reply(id, false, 'too many arguments for external');
      return;
    }
    const args = call.slice(2).map((text) => encode(untag(text)));
    channel.postMessage({name: encode(call[1]), args: args})
        .then((value) => reply(id, true, value), (error) => reply(id, false, String(error && error.message)));
  };
  const onConnect = (event) => {
    if (port || !(event.relatedTarget instanceof Element)) return;
    port = event.relatedTarget;
    port.setAttribute('data-connected', '');
    document.removeEventListener('hostexternalconnect', onConnect);
    port.addEventListener('call', serve);
  };
  document.addEventListener('hostexternalconnect', onConnect);
  document.dispatchEvent(new Event('hostexternalready'));
})();
)JS";

// Ends the scripts' `const maxArguments = ` line with the host's limit.
std::string MaxArgumentsLine() { return std::to_string(kMaxExternalArguments) + ";\n"; }

}  // namespace

const char* ExternalScript() {
  // Built on the first call and kept, so the returned pointer outlives the call. The order is
  // fixed: the number completes the open statement, and the helpers follow it inside the same
  // function.
  static const std::string source =
      std::string(kExternalScriptStart) + MaxArgumentsLine() + kTaggedValues + kExternalScriptEnd;
  return source.c_str();
}

const char* ExternalChannelScript() {
  // Each world needs its own copy of the helpers; taking both from kTaggedValues keeps the two
  // ends of the format in step.
  static const std::string source =
      std::string(kChannelScriptStart) + MaxArgumentsLine() + kTaggedValues + kChannelScriptEnd;
  return source.c_str();
}

// In each rule the first URL whose path ends in .eot is used and the rest are skipped:
// url("a.eot?#iefix") is resolved against its sheet's address, or the document's base for an
// inline sheet, and becomes a.eot?sfnt. The walk also enters imported sheets and nested rules such
// as media blocks. The scan at load meets the same rules again; the key of family, descriptors and
// URL keeps a face from being added twice.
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
