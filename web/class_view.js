// The page's Class: the CSVs a class handed in (each file one learner, named by its file name)
// opened from the teacher's own disk, by a file picker or dropped on the page; nothing is
// uploaded. They are read in a worker (class_worker.js) with a progress bar, the page staying
// responsive, and shown as tables: a line a learner, the most missed, and the periodic table
// coloured by the share of the class who know each element, each cell saying it in words.
'use strict';

(function () {
  const box = document.getElementById('class');
  const button = document.getElementById('show-class');
  let worker = null, csvUrl = null;

  const picker = Object.assign(document.createElement('input'),
    { type: 'file', accept: '.csv,text/csv', multiple: true, hidden: true });
  document.body.appendChild(picker);
  const open = Object.assign(document.createElement('button'),
    { type: 'button', textContent: 'Open the class\'s files' });
  open.addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    const files = [...picker.files];
    picker.value = '';
    if (files.length) read(files);
  });
  const intro = document.createElement('p');
  intro.textContent = 'The CSVs your learners handed in (their Download CSV, or tessivar ' +
    '--progress --csv), a file a learner: open them here or drop them on the page. They are ' +
    'read in this browser; nothing is uploaded.';
  const bar = document.createElement('progress');
  bar.max = 1;
  bar.value = 0;
  bar.setAttribute('aria-label', 'Reading the class\'s files');
  const told = document.createElement('p');
  told.setAttribute('role', 'status');
  const results = document.createElement('div');
  box.replaceChildren(intro, open, bar, told, results);
  bar.hidden = true;

  // Files dropped anywhere on the page are a class to read (never a page the browser opens in
  // place of this one); the part that will show them is marked while they are held over it.
  const holdsFiles = (event) => event.dataTransfer && [...event.dataTransfer.types].includes('Files');
  window.addEventListener('dragover', (event) => {
    if (!holdsFiles(event)) return;
    event.preventDefault();
    box.classList.add('dropping');
  });
  window.addEventListener('dragleave', () => box.classList.remove('dropping'));
  window.addEventListener('drop', (event) => {
    if (!holdsFiles(event)) return;
    event.preventDefault();
    box.classList.remove('dropping');
    const files = [...event.dataTransfer.files];
    if (!files.length) return;
    if (box.hidden) button.click();
    read(files);
  });

  const count = (n, thing) => `${n} ${thing}${n === 1 ? '' : 's'}`;

  function read(files) {
    if (!worker) worker = new Worker('class_worker.js');
    bar.hidden = false;
    bar.value = 0;
    told.textContent = `Reading ${count(files.length, 'file')}…`;
    const cells = tessivarElements.load();
    worker.onmessage = (event) => {
      const { done, total, view } = event.data;
      bar.value = total ? done / total : 1;
      if (view) cells.then((e) => show(view, e), () => show(view, []));
    };
    worker.onerror = (event) => {
      bar.hidden = true;
      told.textContent = 'The files cannot be read here: ' + (event.message || 'the reader failed');
    };
    worker.postMessage({ files });
  }

  // A table of `rows` under `head`, its caption `caption`.
  function table(caption, head, rows) {
    const t = document.createElement('table');
    t.createCaption().textContent = caption;
    const tr = t.createTHead().insertRow();
    for (const name of head) {
      const th = tr.appendChild(document.createElement('th'));
      th.scope = 'col';
      th.textContent = name;
    }
    const body = t.createTBody();
    for (const row of rows) {
      const r = body.insertRow();
      row.forEach((value, i) => {
        const cell = i === 0 ? r.appendChild(document.createElement('th')) : r.insertCell();
        if (i === 0) cell.scope = 'row';
        cell.textContent = value;
      });
    }
    return t;
  }

  function show(view, cells) {
    bar.hidden = true;
    const size = view.learners.length;
    told.textContent = `A class of ${count(size, 'learner')}, ${count(view.answers, 'answer')}.` +
      (view.left_out.length ? ` ${count(view.left_out.length, 'file')} left out.` : '');
    const share = (n) => (size ? view.elements[n - 1][0] / size : 0);
    const map = tessivarElementTable(
      'How many of the class know each element now (every fact of it recalled nine times in ' +
      'ten now and a week from now, as review judges each learner); the darker, the more',
      cells,
      (cell) => `${cell.number} ${cell.symbol}: ${view.elements[cell.number - 1][0]} of ${size} ` +
        `know it (${Math.round(share(cell.number) * 100)} %)`,
      (td, cell) => td.classList.add('share' + Math.min(4, Math.ceil(share(cell.number) * 4))));
    const name = (n) => (cells.find((e) => e.number === n) || { name: `Element ${n}` }).name;
    const missed = table('The most missed by the class', ['Element', 'Misses', 'Learners who missed it'],
      view.most_missed.map((n) => [name(n), view.elements[n - 1][1], view.elements[n - 1][2]]));
    const learners = table('A line a learner', ['Learner', 'Answers', 'Days studied', 'Elements known',
      'Last day'], view.learners.map(([who, answers, days, known, last]) => [who, answers, days, known, last || '—']));
    const parts = [learners, missed, map];
    if (view.left_out.length) {
      const list = document.createElement('ul');
      list.setAttribute('aria-label', 'Files left out, not read as a learner\'s answers');
      for (const why of view.left_out) list.appendChild(document.createElement('li')).textContent = why;
      parts.push(list);
    }
    if (csvUrl) URL.revokeObjectURL(csvUrl);
    csvUrl = URL.createObjectURL(new Blob([view.csv], { type: 'text/csv' }));
    parts.push(Object.assign(document.createElement('a'),
      { href: csvUrl, download: 'tessivar-class.csv', textContent: 'Download the class as CSV' }));
    results.replaceChildren(...parts);
  }

  button.addEventListener('click', () => {
    const shown = box.hidden;
    box.hidden = !shown;
    button.setAttribute('aria-expanded', String(shown));
    button.textContent = shown ? 'Class: shown' : 'Class: hidden';
  });
})();
