// Drives the test cases the host asks for; reports through external.Record.
var closeRequests = 0;

function DisplayCloseModal() {
  closeRequests++;
  external.Record('close', closeRequests);
  return 'shown';
}

function Twice(a, b) {
  return a * 2 + (b === undefined ? 0 : b);
}

function imageOutcome(id) {
  var img = document.getElementById(id);
  if (img.complete) return Promise.resolve(img.naturalWidth > 0 ? 'loaded' : 'error');
  return new Promise(function (resolve) {
    img.onload = function () { resolve('loaded'); };
    img.onerror = function () { resolve('error'); };
  });
}

// Posts a call to the host's message channel, past external; reports
// 'resolved', 'rejected' or 'unreachable' (no such channel here).
function postDirectly(tag, report) {
  var handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || !handlers.hostExternal) return report('unreachable');
  handlers.hostExternal.postMessage({name: '"Record"', args: ['"' + tag + '"']})
      .then(function () { report('resolved'); }, function () { report('rejected'); });
}

var cases = {
  types: function () {
    external.Record('types', 7, 2.5, 'text', true, null, undefined, -3, 3000000000);
    external.Record('seq', 1);
    external.Record('seq', 2);
    external.Record('seq', 3);
    external.Record('done');
  },
  promise: async function () {
    var results = [];
    results.push(await external.Echo('abc', 5));
    results.push(await external.Echo(41.5));
    try {
      await external.NoSuchMethod(1);
      results.push('resolved');
    } catch (e) {
      results.push('rejected');
    }
    try {
      await external.Fail();
      results.push('resolved');
    } catch (e) {
      results.push('rejected');
    }
    external.Record('promise', JSON.stringify(results));
    external.Record('done');
  },
  fonts: async function () {
    // The page's own face fails (its only source is EOT); the one the
    // browser control adds loads.
    try {
      await document.fonts.load('20px WideTest');
    } catch (e) {
      external.Record('fontLoadError', String(e));
    }
    await document.fonts.ready;
    external.Record('widths', document.getElementById('probe').offsetWidth,
                    document.getElementById('plain').offsetWidth);
    external.Record('done');
  },
  // Every call of a burst settles, in order, with each close request served.
  burst: async function () {
    var settled = [];
    var calls = [];
    for (var i = 0; i < 10000; i++) {
      calls.push(external.Close().then(function (k) { settled.push(k); }.bind(null, i)));
    }
    var start = performance.now();
    var outcomes = await Promise.allSettled(calls);
    var inOrder = settled.length === calls.length && settled.every(function (v, k) { return v === k; });
    external.Record('burst', outcomes.filter(function (o) { return o.status === 'fulfilled'; }).length,
                    inOrder ? 'in order' : 'out of order', Math.round(performance.now() - start));
    external.Record('done');
  },
  // Texts with lone surrogates and U+0000, both ways.
  text: async function () {
    external.SetTitle('L\uD800R');
    external.Record('text', 'L\uD800R', 'a\u0000b', '\uDC00', '\uDBFF\uDFFF\u00e9', '');
    var echoed = await external.Echo('x\uD800y');
    external.Record('echo', echoed === 'x\uD800y' ? 'same' : escape(echoed));
    var wrongName = await external['Record\uD800']('wrong name').then(function () { return 'resolved'; },
                                                                     function () { return 'rejected'; });
    external.Record('wrongName', wrongName);
    external.Record('done');
  },
  // Arguments the host takes no value of, and argument lists too long.
  odd: async function () {
    await external.Record('odd', function () {}, Symbol('s'), 4, {a: 1}, BigInt(10), [1]);
    var outcome = function (promise) {
      return promise.then(function () { return 'resolved'; }, function () { return 'rejected'; });
    };
    var most = new Array(255).fill('x');
    var tooMany = new Array(256).fill('x');
    var sparse = [];
    sparse.length = 10000000;
    var start = performance.now();
    var handlers = window.webkit && window.webkit.messageHandlers;
    var direct = handlers && handlers.hostExternal
        ? await outcome(handlers.hostExternal.postMessage({name: '"Record"', args: sparse}))
        : 'unreachable';
    var directMs = Math.round(performance.now() - start);
    external.Record('lists', await outcome(external.Record.apply(null, ['most'].concat(most))),
                    await outcome(external.Record.apply(null, ['tooMany'].concat(tooMany))), direct, directMs);
    external.Record('done');
  },
  // Other frames try the host's channel directly; nothing gets through.
  frames: async function () {
    var outcomes = {};
    var finish = function (name, outcome) {
      outcomes[name] = outcome;
      if (Object.keys(outcomes).length < 3) return;
      external.Record('frames', outcomes.blank, outcomes.sandboxed, outcomes.top, handedOver);
      external.Record('done');
    };
    // Asking for the node that links external to its channel gives nothing
    // once the two scripts have met.
    var handedOver = 'nothing';
    document.addEventListener('hostexternalconnect', function (e) {
      if (e.relatedTarget) handedOver = 'the node';
    });
    document.dispatchEvent(new Event('hostexternalready'));
    window.frameOutcome = finish;
    window.addEventListener('message', function (e) { finish(e.data.name, e.data.outcome); });
    var blank = document.createElement('iframe');
    document.body.appendChild(blank);
    blank.contentDocument.write('<script>' + postDirectly.toString() +
        'postDirectly("fromBlank", function (outcome) { parent.frameOutcome("blank", outcome); });<\/script>');
    blank.contentDocument.close();
    var sandboxed = document.createElement('iframe');
    sandboxed.setAttribute('sandbox', 'allow-scripts');
    sandboxed.src = 'frame.html';
    document.body.appendChild(sandboxed);
    // The top frame itself must go through external too.
    postDirectly('fromTop', function (outcome) { finish('top', outcome); });
  },
  toggle: function () {
    external.ToggleMaximizeNormalWindow();
    external.Record('done');
  },
  // Both calls go out at once: the second arrives while the first waits
  // for the window manager.
  toggleTwice: function () {
    external.ToggleMaximizeNormalWindow();
    external.ToggleMaximizeNormalWindow();
    external.Record('done');
  },
  resize: function (code) {
    if (code === undefined) external.ResizeWindow();
    else external.ResizeWindow(code);
    external.Record('done');
  },
  resources: async function () {
    external.Record('images', await imageOutcome('missing'), await imageOutcome('foreign'));
    external.Record('done');
  },
};

function RunCase(name, argument) {
  setTimeout(function () { cases[name](argument); }, 0);
}

window.addEventListener('load', function () {
  external.SetTitle('Gtk backend test');
  external.Show(782, 232);
  // Two frames later the window has been mapped and drawn.
  requestAnimationFrame(function () {
    requestAnimationFrame(function () { external.Record('shown'); });
  });
});
