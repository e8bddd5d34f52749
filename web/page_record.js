// The learner's record in the page, a part of its own: the answers and screens kept in
// IndexedDB for every tab of the site, an earlier page's record taken in, review in the quiz,
// Progress, and answers added from a file. Given what it shares with the rest of the page
// (page.js): `say` (a word on the page's status line), `remember` and `remembered` (the
// learner's choices kept in the browser), `params` (the address's choices); it gives back what
// the program and the page call.
'use strict';

function tessivarRecordPart({ say, remember, remembered, params }) {
  // Kept in IndexedDB, each answer and each screen shown a record of its own (a line of the
  // program's), written in a transaction of its own: a tab's write never overwrites another's,
  // so every tab and window of the site keeps all it is given. The lines of other tabs come
  // by a broadcast and, for what a broadcast missed, by reading the store again when the page
  // is shown and before Progress; the program takes them before it picks and reports. A store
  // the browser cleared while the page ran (its site data) is made again with every line this
  // program holds. A record of the earlier pages (an SQLite file in IndexedDB) is taken into it
  // (old_record.js). The page itself holds no answer once the program has it: only the keys
  // (their time first, so that keys sort by time) a later reading of the store can meet again.
  const recordName = 'tessivar-record', rowsName = 'rows';
  const known = new Set();
  let made = 0;  // lines this tab has kept: the last part of its keys
  // Lines heard of (another tab's broadcast) or read (the store), not yet checked by the
  // program: only those it would write itself are taken, and kept again after a clear.
  const heard = new Map();
  const keyPattern = /^\d{15}-[a-z0-9-]{1,40}$/, longestLine = 8192;
  let pending = [], db = null, reopening = false, toldCleared = false, toldUnsaved = false;
  let state = 'none';  // 'opening' (what is kept meanwhile waits in `queue`), 'open', 'failed'
  const queue = [], whenOpen = [];
  const tab = Math.random().toString(36).slice(2, 10);
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(recordName) : null;
  // A line heard from another tab, or read from the store: a line of the store is one this
  // origin's pages kept, and the program checks it again as it takes it; one heard is checked
  // by the program before it is kept at all.
  function learn(key, line, stored = false) {
    if (typeof key !== 'string' || !keyPattern.test(key) || typeof line !== 'string' ||
        line.length > longestLine || line.includes('\n') || known.has(key)) return;
    if (!stored) return void heard.set(key, line);
    known.add(key);
    pending.push(line);
  }
  if (channel) channel.onmessage = (e) => e.data && learn(e.data.key, e.data.line);
  // What the program's `call` gives for `text`, handed to it as a C string of its own.
  function withText(text, call) {
    const M = window.Module, size = M.lengthBytesUTF8(text) + 1, at = M._malloc(size);
    M.stringToUTF8(text, at, size);
    try {
      return call(at);
    } finally {
      M._free(at);
    }
  }
  const lineOk = (line) => withText(line, (at) => window.Module._tessivar_line_ok(at) === 1);

  // `done`, called once whatever calls it again.
  function once(done) {
    let called = false;
    return (...values) => {
      if (!called) called = true, done(...values);
    };
  }
  function openRecord(opened) {
    const done = once(opened);
    let request;
    try {
      request = indexedDB.open(recordName, 1);
    } catch (e) {
      return done(e);
    }
    request.onupgradeneeded = () => request.result.createObjectStore(rowsName, { keyPath: 'key' });
    request.onsuccess = () => {
      db = request.result;
      db.onclose = () => { db = null; };  // the site's data cleared
      db.onversionchange = () => { db.close(); db = null; };
      done(null);
    };
    request.onerror = () => done(request.error);
    request.onblocked = () => done(new Error('another tab holds an older record open'));
  }
  // Every line not known yet, from the store; then done().
  function readRecord(done) {
    if (state === 'opening') return whenOpen.push(() => readRecord(done));
    if (!db && state === 'open') return reopen(() => readStored(done));
    readStored(done);
  }
  // After the first reading, only what was kept since: keys begin with their time, so the lines
  // from a minute before the latest read on (another tab's clock may be behind a little; what a
  // broadcast brought is known already). A long record is not read whole each time, and only
  // the keys such a reading can meet are remembered.
  let latestStored = '';
  const timeKey = (millis) => String(Math.max(0, millis)).padStart(15, '0');
  const readFrom = () => timeKey(Number(latestStored.slice(0, 15)) - 60000);
  function forgetUnreachable() {
    const from = readFrom();
    for (const key of known) if (key < from) known.delete(key);
  }
  // Lines kept again under keys made from them (keptAgain), by this tab or another: each taken
  // only where the program does not hold as many of that line already. At the first reading
  // the program holds only what this reading brought (not taken yet).
  const remadeKey = /^\d{15}-r[0-9a-f]{8}-\d{1,8}$/;
  function takeRemade(rows, first) {
    if (!rows.length) return;
    const M = window.Module, running = !first && M && M.calledRun;
    if (running) letTheProgramTake();
    const brought = new Map();
    for (const line of pending) brought.set(line, (brought.get(line) || 0) + 1);
    const holding = (line) => (brought.get(line) || 0) + (running ? withText(line, (at) => M._tessivar_holding(at)) : 0);
    for (const { key, line } of rows) {
      if (known.has(key) || typeof line !== 'string') continue;
      if (Number(key.slice(key.lastIndexOf('-') + 1)) < holding(line)) known.add(key);
      else learn(key, line, true);
    }
  }
  function readStored(done) {
    if (!db) return done();
    try {
      const since = latestStored ? IDBKeyRange.lowerBound(readFrom()) : undefined;
      const all = db.transaction(rowsName).objectStore(rowsName).getAll(since);
      all.onsuccess = () => {
        const first = !latestStored, remade = [];
        for (const row of all.result) {
          if (typeof row.key !== 'string' || !keyPattern.test(row.key)) continue;
          if (row.key > latestStored) latestStored = row.key;
          if (remadeKey.test(row.key)) remade.push(row);
          else learn(row.key, row.line, true);
        }
        takeRemade(remade, first);
        if (!latestStored) latestStored = timeKey(Date.now());
        forgetUnreachable();
        done();
      };
      all.onerror = () => done();
    } catch (e) {
      done();
    }
  }
  function write(rows) {
    if (!db) return reopen();
    try {
      const t = db.transaction(rowsName, 'readwrite');
      const store = t.objectStore(rowsName);
      for (const [key, line] of rows) store.put({ key, line });
      t.onabort = () => unsaved(t.error);
    } catch (e) {
      if (e.name === 'InvalidStateError') return reopen();
      unsaved(e);
    }
  }
  function unsaved(error) {
    if (toldUnsaved || !error) return;
    toldUnsaved = true;
    say('The answers could not be saved in this browser: ' + (error.message || error.name));
  }
  // The store was cleared (or closed) under the page: made again with every line the program
  // holds, and those read or heard it has not taken yet. One opening at a time; then `then`.
  const afterReopen = [];
  function reopen(then) {
    db = null;
    if (then) afterReopen.push(then);
    if (reopening) return;
    reopening = true;
    openRecord((error) => {
      reopening = false;
      if (error) unsaved(error);
      else write(keptAgain());
      for (const next of afterReopen.splice(0)) next();
      if (!error && !toldCleared) {
        toldCleared = true;
        say('The browser cleared its stored data while Tessivar ran; every answer of this page ' +
            'was kept again.');
      }
    });
  }
  // Every line the program holds (and what it has not taken yet), under keys made from the
  // lines themselves: the line's time, its hash and which of the same lines it is. Every tab
  // that keeps them again keeps each under the same key, so a line is in the store once however
  // many tabs write it, and a tab that holds it already under another key does not take it again
  // (takeRemade).
  function keptAgain() {
    letTheProgramTake();
    const M = window.Module;
    let text = pending.join('\n');
    const held = M && M.calledRun ? M._tessivar_record_lines() : 0;
    if (held) text = M.UTF8ToString(held) + text, M._free(held);
    const seen = new Map(), rows = [];
    for (const line of text.split('\n')) {
      if (!line) continue;
      const same = seen.get(line) || 0;
      seen.set(line, same + 1);
      const at = Number(line.split('\t', 2)[1]) * 1000;
      const hash = fnv1a(line.length, (i) => line.charCodeAt(i)).toString(16).padStart(8, '0');
      rows.push([`${timeKey(at)}-r${hash}-${same}`, line]);
    }
    return rows;
  }
  // The FNV-1a hash of `length` values, each given by `at`.
  function fnv1a(length, at) {
    let hash = 0x811c9dc5;
    for (let i = 0; i < length; ++i) hash = Math.imul(hash ^ at(i), 16777619) >>> 0;
    return hash;
  }
  // Lines the program gives to keep, in one transaction, told to the other tabs.
  function keepAll(given) {
    if (state === 'none' || state === 'failed') return;
    const rows = given.map((line) => {
      const key = `${timeKey(Date.now())}-${tab}-${String(made++).padStart(8, '0')}`;
      known.add(key);
      if (channel) channel.postMessage({ key, line });
      return [key, line];
    });
    if (state === 'opening') queue.push(...rows);
    else write(rows);
  }
  const keep = (line) => keepAll([line]);
  // Answers from a file (a CSV of another device's, or of this one's) added, each once: the
  // program checks every line and takes those it does not hold yet; nothing where a line of it
  // is not an answer as it writes them. What it says of the file.
  function importAnswers(text) {
    const M = window.Module;
    const result = withText(text, (at) => JSON.parse(M.UTF8ToString(M._tessivar_import_csv(at))));
    keepAll(result.lines);
    return result;
  }
  // The program takes what was read once it runs (a long record then costs Progress nothing).
  function letTheProgramTake() {
    const M = window.Module;
    if (M && M.calledRun && M._tessivar_take_lines) M._tessivar_take_lines();
  }
  function takeRows() {
    for (const [key, line] of heard) {
      if (!known.has(key) && lineOk(line)) known.add(key), pending.push(line);
    }
    heard.clear();
    // In pieces: a long record is never copied into the program whole.
    const rows = pending.splice(0, 20000).join('\n');
    return rows;
  }
  // The record opened and read as the programs start, which take what it holds as it comes:
  // the first picture waits for none of it. 1 where it can be kept, 0 with no IndexedDB.
  function loadRecord() {
    if (typeof indexedDB === 'undefined' || !indexedDB) return 0;
    state = 'opening';
    openRecord((error) => {
      if (error) {
        state = 'failed';
        for (const then of whenOpen.splice(0)) then();
        say('The learner\'s record cannot be kept here: ' + (error.message || error.name) +
            '. Every screen works; nothing is kept after the page is closed.');
        return;
      }
      if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
      readOldRecord(() => readStored(() => {
        state = 'open';
        write(queue.splice(0));
        for (const then of whenOpen.splice(0)) then();
        setTimeout(letTheProgramTake);
      }));
    });
    return 1;
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') readRecord(() => {});
  });

  // The earlier pages' record, an SQLite file the page kept in IndexedDB ('/record'): its answers
  // and screens taken as lines under keys of their own (two tabs reading it at once keep each
  // line once). The file is left as it is (a tab of an earlier page may still be writing it),
  // and read again only when it has changed since.
  function readOldRecord(read) {
    const done = once(read);
    try {
      const request = indexedDB.open('/record');
      request.onupgradeneeded = () => request.transaction.abort();  // there is none
      request.onerror = () => done();
      request.onsuccess = () => {
        const old = request.result;
        if (!old.objectStoreNames.contains('FILE_DATA')) return old.close(), done();
        const file = old.transaction('FILE_DATA').objectStore('FILE_DATA').get('/record/record.sqlite3');
        file.onerror = () => (old.close(), done());
        file.onsuccess = () => {
          old.close();
          const contents = file.result && file.result.contents && new Uint8Array(file.result.contents);
          if (contents && fingerprint(contents) !== remembered('earlier-record')) takeOldRecord(contents, done);
          else done();
        };
      };
    } catch (e) {
      done();
    }
  }
  // The file's length and FNV-1a hash, to tell whether it has changed.
  const fingerprint = (bytes) => `${bytes.length}:${fnv1a(bytes.length, (i) => bytes[i]).toString(16)}`;
  // The earlier record's lines put into the store, and the file as read remembered.
  function takeOldRecord(contents, done) {
    const script = Object.assign(document.createElement('script'), { src: 'old_record.js' });
    script.onerror = () => done();
    script.onload = () => {
      try {
        const rows = window.tessivarOldRecord(contents);
        const t = db.transaction(rowsName, 'readwrite');
        for (const [key, line] of rows) t.objectStore(rowsName).put({ key, line });
        t.oncomplete = () => {
          remember('earlier-record', fingerprint(contents));
          done();
        };
        t.onabort = () => done();
      } catch (e) {
        // Damaged: remembered, so that it is not read again at every visit.
        console.warn('The earlier record could not be read:', e);
        remember('earlier-record', fingerprint(contents));
        done();
      }
    };
    document.head.appendChild(script);
  }


  // Review in the quiz: ?quiz=review, or the control (remembered).
  let review = params.has('quiz') ? params.get('quiz') === 'review' : remembered('review') === 'on';
  const reviewButton = document.getElementById('review');
  function showReview() {
    reviewButton.setAttribute('aria-pressed', String(review));
    reviewButton.textContent = `Quiz: ${review ? 'review for what you will know in a week' : 'at random'}`;
  }
  showReview();
  reviewButton.addEventListener('click', () => {
    review = !review;
    remember('review', review);
    showReview();
  });
  const quizReview = () => review;

  function progress() {
    return JSON.parse(window.Module.UTF8ToString(window.Module._tessivar_progress_json()));
  }

  // Progress: the map of where the learner stands as a table, the counts, the most missed,
  // the share of right answers for each kind of question, and the answers as CSV.
  const progressBox = document.getElementById('progress');
  const progressButton = document.getElementById('show-progress');
  let csvUrl = null;
  function showProgress() {
    const p = progress();
    const cells = tessivarElements.cells || [];
    const chance = (n) => p.recall[n - 1] === null ? ''
      : `, ${Math.min(99, Math.round(p.recall[n - 1] * 100))} % chance you recall it now`;
    const count = (n, thing) => `${n} ${thing}${n === 1 ? '' : 's'}`;
    const table = tessivarElementTable('Where you stand with each element, and the chance you recall it now',
      cells, (cell) => `${cell.number} ${cell.symbol}: ${p.stands[cell.number - 1]}${chance(cell.number)}`);
    const counts = document.createElement('ul');
    for (const [stand, count] of Object.entries(p.counts)) {
      counts.appendChild(document.createElement('li')).textContent = `${stand}: ${count}`;
    }
    const today = document.createElement('p');
    today.textContent = `Today: ${count(p.today.answers, 'answer')}, ${p.today.missed} missed. ` +
      `Due by tomorrow: ${count(p.due_tomorrow, 'element')}. ` +
      `Element screens seen in find and study: ${p.seen.screens}, of ${count(p.seen.elements, 'element')}.`;
    const missed = document.createElement('p');
    missed.textContent = 'Most missed: ' + (p.missed.length
      ? p.missed.map(([name, misses]) => `${name} (${misses})`).join(', ') : 'none');
    const shares = document.createElement('ul');
    for (const [given, [right, asked]] of Object.entries(p.shares)) {
      shares.appendChild(document.createElement('li')).textContent = asked
        ? `Given the ${given}: ${Math.round(right * 100 / asked)} % right of ${asked}`
        : `Given the ${given}: none asked yet`;
    }
    // The CSV is made when it is asked for: Progress itself costs the same for a long record.
    const link = Object.assign(document.createElement('a'), { href: '#', download: 'tessivar-answers.csv',
      textContent: 'Download CSV' });
    link.addEventListener('click', () => {
      if (csvUrl) URL.revokeObjectURL(csvUrl);
      const csv = window.Module.UTF8ToString(window.Module._tessivar_answers_csv());
      csvUrl = URL.createObjectURL(new Blob([csv], { type: 'text/csv' }));
      link.href = csvUrl;
    });
    const note = document.createElement('p');
    note.textContent = 'A chance counts what you answered less than a day ago as a day old: what was just ' +
      'shown stays in mind a while. An element you learn here has its chance once you have answered ' +
      `${p.judged_after} questions half a day or more after you last met them: until then, how long ` +
      'you keep what you learn is not known. ' +
      'The record stays in this browser: nothing is sent anywhere.';
    progressBox.replaceChildren(table, counts, today, missed, shares, link, addAnswers, imported, note);
  }
  // "Add answers from a file": a CSV from another device (its Download CSV, or tessivar
  // --progress --csv) opened from the learner's own disk, or dropped on Progress; what came of it
  // said beside it.
  const answerFile = Object.assign(document.createElement('input'),
    { type: 'file', accept: '.csv,text/csv', multiple: true, hidden: true });
  const addAnswers = Object.assign(document.createElement('button'),
    { type: 'button', textContent: 'Add answers from a file' });
  const imported = document.createElement('div');
  imported.setAttribute('role', 'status');
  addAnswers.addEventListener('click', () => answerFile.click());
  document.body.appendChild(answerFile);
  // Each of `files` added to the record in turn, and what came of each said.
  async function addFiles(files) {
    const told = [];
    for (const file of files) {
      let result;
      try {
        const text = await file.text();
        result = await new Promise((done) => readRecord(() => done(importAnswers(text))));
      } catch (error) {
        result = { error: error.message || error.name };
      }
      told.push(...importTold(file.name, result));
    }
    readRecord(() => {
      showProgress();
      imported.replaceChildren(...told);
    });
  }
  answerFile.addEventListener('change', () => {
    const files = [...answerFile.files];
    answerFile.value = '';
    if (files.length) addFiles(files);
  });
  // A file dropped on Progress is the learner's own answers, not a class's: the page's drop
  // elsewhere (class_view.js) does not see it.
  tessivarFileDrop(progressBox, progressBox, (data) => {
    if (data.files.length) addFiles([...data.files]);
  });
  // What came of adding the file `name`: a line, and the lines of the file not understood.
  function importTold(name, result) {
    const head = document.createElement('p');
    const list = document.createElement('ul');
    if (result.error) {
      head.textContent = `${name} cannot be read: ${result.error}`;
    } else if (result.faults.length) {
      head.textContent = `Nothing of ${name} was added: every line of it must be an answer as ` +
        'Tessivar writes them (its Download CSV).';
      for (const [line, reason, value] of result.faults) {
        list.appendChild(document.createElement('li')).textContent =
          `Line ${line}: ${reason}${value ? ': ' + value.slice(0, 120) : ''}`;
      }
      if (result.more) {
        list.appendChild(document.createElement('li')).textContent =
          `${result.more} more lines not understood`;
      }
    } else {
      const answers = (n) => `${n} answer${n === 1 ? '' : 's'}`;
      head.textContent = `${answers(result.added)} of ${name} added ` +
        `(${result.held} of them in the record already).`;
    }
    return [head, ...(list.children.length ? [list] : [])];
  }
  progressButton.addEventListener('click', () => {
    const open = progressBox.hidden;
    const show = () => readRecord(() => tessivarElements.load().then(showProgress, showProgress));
    if (open) show();
    progressBox.hidden = !open;
    progressButton.setAttribute('aria-expanded', String(open));
    progressButton.textContent = open ? 'Progress: shown' : 'Progress: hidden';
  });

  return { loadRecord, keep, takeRows, quizReview, recordRead: () => state !== 'opening' };
}
