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
