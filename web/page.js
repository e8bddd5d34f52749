// The page around the Tessivar screen: the canvas scaled to the page by whole steps at the
// monitor's 4:3 shape, full screen (the button, or Alt+Enter), the sound started at the
// first click or key (browsers allow sound only after a gesture), the on-screen keys of a
// touch screen, the screen's text for assistive technology (a copy of its rows, a live
// region for what changes, the pictures' text alternatives), the learner's looks (steady
// text, the contrast palette), and what tests read: window.tessivar. Its parts of their own,
// loaded before it: element_table.js (the periodic table as a table, shared), page_record.js
// (the learner's record, review and Progress); after it, class_view.js (a class's files).
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  // Desynchronized: a change of the canvas goes to the display by itself, without a frame of
  // the whole document (in Chromium a blink costs about half as much so).
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const machine = document.getElementById('machine');
  const box = document.getElementById('screen-box');
  const notice = document.getElementById('notice');
  const status = document.getElementById('status');
  const keys = document.getElementById('keys');
  const typing = document.getElementById('typing');
  const screenCopy = document.getElementById('screen-text');
  const announcer = document.getElementById('announce');

  let waker = null;
  let sleeps = 0, shownPixels = 0;
  let audio = null, volume = null;
  const tones = [];
  let firstPictureMillis = null;

  // --- the screen ---------------------------------------------------------------------

  // The largest whole number of device pixels per PC pixel of a 640 x 480 screen that fits;
  // where that would leave much of the page unused (a phone), the screen fills what there is.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const width = box.clientWidth, height = box.clientHeight;
    // A phone on its side: the screen takes the view's height, and as much width as gives
    // its cells 8 CSS px (its 4:3 shape given up for that).
    const media = (query) => Boolean(window.matchMedia && window.matchMedia(query).matches);
    if (media('(orientation: landscape) and (max-height: 500px) and (min-width: 560px)')) {
      canvas.style.width = Math.min(width, Math.max(height * 4 / 3, 640)) + 'px';
      canvas.style.height = height + 'px';
      return;
    }
    // Held upright: the screen takes the width, whatever is below it.
    const upright = media('(orientation: portrait), (max-width: 559px)');
    const fit = upright ? width : Math.min(width, height * 4 / 3);
    const steps = Math.floor(upright ? width * ratio / 640
      : Math.min(width * ratio / 640, height * ratio / 480));
    const whole = steps * 640 / ratio;
    // Held upright, every pixel of the width counts (a small phone's cells are small enough).
    const cssWidth = !upright && steps >= 1 && whole >= fit * 0.75 ? whole : fit;
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssWidth * 3 / 4 + 'px';
  }

  // The pixels of an area of the screen drawn again; `textChanged`: the screen's text too.
  function show(rgba, width, height, left, top, areaWidth, areaHeight, picture, textChanged) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
    context.putImageData(new ImageData(pixels, areaWidth, areaHeight), left, top);
    shownPixels += areaWidth * areaHeight;
    if (picture && firstPictureMillis === null) firstPictureMillis = performance.now();
    if (textChanged || picture !== shownPicture) textLater(picture);
  }

  // --- the screen as text ---------------------------------------------------------------

  // Once the screen has settled after a change (a few hundred ms), its rows are copied as
  // text beside the canvas and what changed is announced in reading order: a new screen
  // from its top, a changed line by itself. The clock's row is left out, and a line that
  // did not change is never said again.
  const kSettleMillis = 300;
  let textTimer = 0, shownPicture = false, lastLines = [];
  let lastHeader = '', toldStars = false;
  const announcements = [];

  function textLater(picture) {
    if (picture !== shownPicture) lastLines = [];  // a picture, or text again: all anew
    shownPicture = picture;
    if (textTimer) return;  // one settling time for a run of changes
    textTimer = setTimeout(() => {
      textTimer = 0;
      updateText();
    }, kSettleMillis);
  }

  function rows() {
    return window.Module.UTF8ToString(window.Module._tessivar_screen_text()).split('\n')
      .slice(0, 24).map((row) => row.trimEnd());
  }

  function announce(lines) {
    const text = lines.filter((line, i) => line && lines.indexOf(line) === i).join('\n');
    if (!text) return;
    announcements.push(text);
    announcer.textContent = text;
  }

  function updateText() {
    const lines = rows();
    if (lines.length === lastLines.length && lines.every((line, i) => line === lastLines[i])) return;
    const isTable = shownPicture && lines.some((line) => line.includes('Periodic Table of the Elements'));
    if (shownPicture) {
      showPictureText(isTable, lines);
    } else {
      screenCopy.replaceChildren(...lines.filter((line) => line.trim())
        .map((line) => Object.assign(document.createElement('p'), { textContent: line })));
    }
    // What is said is words: frames, shades and lone symbols are left out; a line is said
    // again only when its words change (not when stars twinkle round them); a new screen
    // from its top, its header only when that changes; a field of twinkling stars once, as
    // what it is.
    const said = lines.map(wordsOf), before = lastLines.map(wordsOf);
    const twinkled = lines.filter((line, i) => line !== lastLines[i] && line.trim() && !said[i]).length;
    const newScreen = lastLines.length === 0 || said.filter((w, i) => w && w !== before[i]).length > 6;
    lastLines = lines;
    if (shownPicture) {
      announce([screenCopy.querySelector('caption, p')?.textContent || '']);
      return;
    }
    const out = newScreen ? said.filter((w, i) => w && !(i === 0 && w === lastHeader))
      : said.filter((w, i) => w && w !== before[i]);
    if (twinkled > 6 && !toldStars) out.unshift(looks.steady ? 'A field of stars.' : 'A field of twinkling stars.');
    toldStars = twinkled > 6 || (toldStars && !newScreen);
    if (said[0]) lastHeader = said[0];
    announce(out);
  }

  // A line's content as a listener hears it: frames, shades and blocks left out, and the star
  // field's glyphs (dots, bullets and pluses standing alone), runs of spaces as one; everything
  // else kept, a lone number, a one-letter symbol and the brackets of [ Y / N ] too; nothing
  // where no letter or digit is left.
  function wordsOf(line) {
    const text = line.replace(/[\u2500-\u259f]/g, ' ').split(/\s+/)
      .filter((token) => token && !/^[\u2219\u00b7\u2022+.*]+$/u.test(token)).join(' ');
    return /[\p{L}\p{N}]/u.test(text) ? text : '';
  }

  // The pictures' text alternatives: the periodic table as a real table (periods as rows,
  // the 18 groups as columns, the lanthanides and actinides below) from the element
  // records; the title picture in a sentence with the words it shows.
  function showPictureText(isTable, lines) {
    if (!isTable) {
      const words = lines.map((line) => line.trim()).filter((line) => /[a-z]{3}/i.test(line) &&
        !/[\u2580-\u259f]/.test(line));
      const p = document.createElement('p');
      p.textContent = 'The title picture: an atom, and the name Tessivar' +
        (words.length ? ', with the words: ' + words.join('; ') : '') + '.';
      screenCopy.replaceChildren(p);
      return;
    }
    if (!tessivarElements.cells) {
      // The caption at once, the table when its cells have come.
      screenCopy.replaceChildren(Object.assign(document.createElement('p'), { textContent: kTableCaption }));
      tessivarElements.load().then(() => {
        if (shownPicture) showPictureText(rows().some((line) => line.includes('Periodic Table')), rows());
      }, () => {});
      return;
    }
    screenCopy.replaceChildren(periodicTable(tessivarElements.cells));
  }

  // The periodic table as a table: periods as rows, the 18 groups as columns, the
  // lanthanides and actinides below; each element's cell as `text` says.
  const elementTable = tessivarElementTable;  // element_table.js

  const kTableCaption = 'The periodic table of the elements: each cell gives the atomic number, ' +
    'symbol, name and family; the lanthanides and actinides are below.';
  function periodicTable(cells) {
    return elementTable(kTableCaption, cells,
    (cell) => `${cell.number} ${cell.symbol} ${cell.name}, ${cell.family}`);
  }


  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (machine.requestFullscreen) {
      machine.requestFullscreen().catch(() => {});
    }
  }

  // --- waiting --------------------------------------------------------------------------

  function sleep(millis, wakeUp) {
    ++sleeps;
    const timer = setTimeout(fire, millis);
    function fire() {
      if (waker !== fire) return;
      waker = null;
      clearTimeout(timer);
      wakeUp();
    }
    waker = fire;
  }

  // A key came: the program wakes once the key's event is over.
  function wake() {
    const fire = waker;
    if (fire) queueMicrotask(fire);
  }

  // --- sound ----------------------------------------------------------------------------

  function startSound() {
    if (audio) return;
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    audio = new AudioContext();
    volume = audio.createGain();
    volume.gain.value = 0.08;
    volume.connect(audio.destination);
    wakeSound();
  }

  // The sound rests once the tones have been silent for 1.5 s, as the programs' sound card
  // closes: the AudioContext is suspended, and its threads no longer render silence. The next
  // tone wakes it: its clock stands still while it rests, so the tone keeps its place.
  let resting = false, waking = null, restTimer = 0, heardUntil = 0;
  const scheduled = [];  // each tone on the audio clock: [its start, the clock when it was asked]

  // The sound started or woken: until it runs (Firefox takes half a second to start it), its
  // clock stands still and the tones asked meanwhile wait on it in their places.
  function wakeSound() {
    resting = false;
    if (!waking) waking = audio.resume().then(() => { waking = null; }, () => { waking = null; });
  }

  function audioTime() {
    if (!audio) return -1;
    if (resting) wakeSound();
    return audio.state === 'running' || waking ? audio.currentTime : -1;
  }

  function restLater() {
    clearTimeout(restTimer);
    const left = heardUntil + 1.5 - audio.currentTime;
    restTimer = setTimeout(() => {
      if (audio.state !== 'running' || waking) return;
      if (audio.currentTime < heardUntil + 1.5 - 0.01) return restLater();
      resting = true;
      audio.suspend();
    }, Math.max(0, left * 1000));
  }

  function tone(hz, at, seconds, start) {
    tones.push([hz, start, seconds]);
    if (at < 0 || !audio || !(hz > 0 && hz < audio.sampleRate / 2)) return;
    const wave = audio.createOscillator();
    wave.type = 'square';
    wave.frequency.value = hz;
    wave.connect(volume);
    wave.start(at);
    wave.stop(at + seconds);
    scheduled.push([at, audio.currentTime]);
    heardUntil = Math.max(heardUntil, at + seconds);
    restLater();
  }

  function gesture() {
    startSound();
    // A browser may suspend the sound again (a phone's call, a locked screen); one that
    // rests is woken by its next tone.
    if (audio && audio.state === 'suspended' && !resting) wakeSound();
    notice.hidden = true;
  }

  // --- the learner's looks --------------------------------------------------------------

  // Steady text and the contrast palette: the page's address (?blink=off, ?palette=contrast)
  // first, then what the learner chose here before, then what the system prefers.
  const params = new URLSearchParams(location.search);
  function remembered(name) {
    try {
      return window.localStorage.getItem('tessivar.' + name);
    } catch {
      return null;
    }
  }
  // A choice kept (on or off), or a text.
  function remember(name, on) {
    try {
      window.localStorage.setItem('tessivar.' + name, typeof on === 'string' ? on : on ? 'on' : 'off');
    } catch { /* a browser that keeps nothing */ }
  }
  // A choice of the page's address that is none is said, as the terminal says it of its
  // setting, and the page goes on as if it had not been given.
  const addressNotes = [];
  const addressChoices = { blink: ['on', 'off'], palette: ['vga', 'contrast'], quiz: ['random', 'review'] };
  for (const [parameter, values] of Object.entries(addressChoices)) {
    if (params.has(parameter) && !values.includes(params.get(parameter))) {
      addressNotes.push(`${parameter}=${params.get(parameter)} is not a choice (use one of: ` +
        `${values.join(', ')}); going on without it.`);
      params.delete(parameter);
    }
  }
  function chosen(name, parameter, value, query) {
    if (params.has(parameter)) return params.get(parameter) === value;
    const kept = remembered(name);
    if (kept !== null) return kept === 'on';
    return Boolean(window.matchMedia && window.matchMedia(query).matches);
  }
  const looks = {
    steady: chosen('steady', 'blink', 'off', '(prefers-reduced-motion: reduce)'),
    // Windows' high contrast (forced colours) leaves the canvas as it is: it asks the same.
    contrast: chosen('contrast', 'palette', 'contrast', '(prefers-contrast: more), (forced-colors: active)'),
  };
  const labels = { steady: 'Steady text', contrast: 'Contrast palette' };
  function showLook(name) {
    const button = document.getElementById(name);
    button.setAttribute('aria-pressed', String(looks[name]));
    button.textContent = `${labels[name]}: ${looks[name] ? 'on' : 'off'}`;
  }
  for (const name of Object.keys(looks)) {
    showLook(name);
    document.getElementById(name).addEventListener('click', () => {
      looks[name] = !looks[name];
      remember(name, looks[name]);
      showLook(name);
      wake();  // the program draws its screen again in the new look
    });
  }
  function look() {
    return (looks.steady ? 1 : 0) | (looks.contrast ? 2 : 0);
  }

  // --- the learner's record (page_record.js) ------------------------------------------

  const record = tessivarRecordPart({ say, remember, remembered, params });

  // --- keys -----------------------------------------------------------------------------

  // A key as the keyboard would give it, for the on-screen keys and typed entries.
  function press(key) {
    const code = /^[a-z]$/i.test(key) ? 'Key' + key.toUpperCase()
               : /^[0-9]$/.test(key) ? 'Digit' + key : key;
    document.dispatchEvent(new KeyboardEvent('keydown', { key, code, bubbles: true }));
  }

  // The keys a control of the page uses are its own, not the program's: Enter and Space on
  // a button, every key in the typing field (the program's handler listens on the document;
  // this comes first).
  window.addEventListener('keydown', (event) => {
    const target = event.target;
    if (!(target instanceof Element) || target === canvas) return;
    if (target.closest('input') ||
        (target.closest('button, a') && (event.key === 'Enter' || event.key === ' '))) {
      event.stopImmediatePropagation();
    }
    // The typing field's Enter and Backspace (a phone keyboard's own) are the entry's.
    if (target === typing && !event.isComposing && !composing && !typing.value &&
        (event.key === 'Enter' || event.key === 'Backspace')) {
      event.preventDefault();
      press(event.key);
    }
  }, true);
  window.addEventListener('keydown', (event) => {
    gesture();
    if (event.altKey && event.key === 'Enter') {
      toggleFullScreen();
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  }, true);
  window.addEventListener('pointerdown', gesture, true);
  // The on-screen keys: on a touch screen by themselves, anywhere by the control (a
  // keyboard without F-keys gets F10 there); the learner's choice is remembered.
  const keysButton = document.getElementById('keys-shown');
  function showKeys(on, keep) {
    keys.classList.toggle('shown', on);
    keysButton.setAttribute('aria-pressed', String(on));
    keysButton.textContent = `On-screen keys: ${on ? 'on' : 'off'}`;
    if (keep) remember('keys', on);
  }
  const keptKeys = remembered('keys');
  showKeys(keptKeys !== null ? keptKeys === 'on'
    : Boolean(window.matchMedia && window.matchMedia('(pointer: coarse)').matches), false);
  window.addEventListener('touchstart', () => {
    if (remembered('keys') === null) showKeys(true, false);
  }, { passive: true });
  keysButton.addEventListener('click', () => showKeys(!keys.classList.contains('shown'), true));
  keys.addEventListener('click', (event) => {
    const key = event.target.dataset && event.target.dataset.key;
    if (!key) return;
    press(key);
    canvas.focus({ preventScroll: true });  // the on-screen keys are the screen's
  });
  // An on-screen keyboard types into the field; each character goes on as a key once it is
  // written: an input method's composition (as phone keyboards type every word) only when it
  // is committed, never while it is being composed.
  let composing = false;
  function typed() {
    for (const character of typing.value) press(character);
    typing.value = '';
  }
  typing.addEventListener('compositionstart', () => { composing = true; });
  typing.addEventListener('compositionend', () => {
    composing = false;
    typed();
  });
  typing.addEventListener('input', (event) => {
    if (event.isComposing) return;
    composing = false;  // committed (some input methods end without compositionend)
    typed();
  });
  // A phone keyboard's delete in the empty field, and its line break, are the entry's keys.
  typing.addEventListener('beforeinput', (event) => {
    if (composing || event.isComposing) return;
    const key = event.inputType === 'deleteContentBackward' && !typing.value ? 'Backspace'
      : event.inputType === 'insertLineBreak' ? 'Enter' : '';
    if (key) {
      event.preventDefault();
      press(key);
    }
  });
  document.getElementById('full').addEventListener('click', toggleFullScreen);
  // The screen's box changes with the window, full screen and the on-screen keys' row.
  // (The observer's first call lays the screen out once the page has its size: not laid out
  // here, the page's first layout waits for the browser's first frame.)
  if (window.ResizeObserver) {
    new ResizeObserver(layout).observe(box);
  } else {
    window.addEventListener('resize', layout);
    document.addEventListener('fullscreenchange', layout);
    layout();
  }
  canvas.focus();
  // Kept for use without a network (sw.js), where the page is served (not opened from a file).
  // Registered once the programs have all their files and have started: the worker's install
  // fetches every file of the site again, which on a first visit would share the connection
  // with the page's own start.
  function keepForOffline() {
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      navigator.serviceWorker.register('sw.js').catch(() => {});
    }
  }
  if (typeof WebAssembly !== 'object') {
    status.textContent = 'Tessivar needs a browser with WebAssembly.';
  }

  // --- the program's end ----------------------------------------------------------------

  function ended(message) {
    status.textContent = (message ? message.trim() + ' ' : '') +
      'Tessivar has ended: press a key or click the screen to start again.';
    canvas.addEventListener('click', function again() {
      canvas.removeEventListener('click', again);
      press('Enter');
    });
  }
  function started() {
    status.textContent = addressNotes.join(' ');
  }
  function say(message) {
    status.textContent = [...addressNotes, message].join(' ');
  }
  if (addressNotes.length) say('');

  window.Module = {
    tessivarPage: {
      sleep, wake, show, audioTime, tone, ended, started, say, look,
      loadRecord: record.loadRecord, keep: record.keep, takeRows: record.takeRows,
      quizReview: record.quizReview,
      adapter: () => new URLSearchParams(location.search).get('adapter') || '',
    },
    onRuntimeInitialized: () => setTimeout(keepForOffline),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => {
      status.textContent = `Tessivar has stopped: ${what}`;
    },
  };

  window.tessivar = {
    // The 25 rows of the screen as text.
    screenText: () => window.Module.UTF8ToString(window.Module._tessivar_screen_text())
      .split('\n').slice(0, 25),
    // What the live region has said, in order.
    announcements: () => announcements.slice(),
    // The learner's record: every answer kept; whether what is stored has been read.
    record: () => JSON.parse(window.Module.UTF8ToString(window.Module._tessivar_answers_json())),
    recordRead: record.recordRead,
    // The looks in force: { steady, contrast }.
    looks: () => ({ ...looks }),
    // The tones so far: [hz, start seconds, length seconds].
    tones: () => tones.map((t) => t.slice()),
    // The sound's state: 'running', 'suspended' (resting, or not started yet) or 'none'.
    soundState: () => (audio ? audio.state : 'none'),
    // The tones that reached the audio clock after their start: none start late.
    lateTones: () => scheduled.filter(([at, asked]) => at < asked).length,
    soundedTones: () => scheduled.length,
    // How often the program has gone to sleep, and how many pixels it has put on the canvas:
    // what waiting costs the page.
    sleeps: () => sleeps,
    shownPixels: () => shownPixels,
    // When the first picture was shown, in milliseconds after the page began to load.
    firstPictureMillis: () => firstPictureMillis,
  };
})();
