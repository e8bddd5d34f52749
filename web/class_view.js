// The page's Class: the CSVs a class handed in (each file one learner, named by its file name)
// opened from the teacher's own disk, by a file picker or dropped on the page, or the folder
// that holds them (its own .csv files, not those of its folders); nothing is uploaded. They are
// read in a worker (class_worker.js) with a progress bar, the page staying responsive, and shown
// as tables: a line a learner, the most missed, and the periodic table coloured by the share of
// the class who know each element, each cell saying it in words.
'use strict';

(function () {
  const box = document.getElementById('class');
  const button = document.getElementById('show-class');
  let worker = null, csvUrl = null;

  // A button that opens a file picker of `options`, the files picked given to `take`.
  function pickerButton(label, options, take) {
    const picker = Object.assign(document.createElement('input'), { type: 'file', hidden: true, ...options });
    document.body.appendChild(picker);
    const button = Object.assign(document.createElement('button'), { type: 'button', textContent: label });
    button.addEventListener('click', () => picker.click());
    picker.addEventListener('change', () => {
      const files = [...picker.files];
      picker.value = '';
      take(files);
    });
    return button;
  }
  const open = pickerButton('Open the class\'s files', { accept: '.csv,text/csv', multiple: true }, (files) => {
    if (files.length) read(files.map((file) => ({ path: file.name, file })));
  });
  // A folder picked gives every file under it, each with its path from the folder's name on.
  const openFolder = pickerButton('Open a folder of them', { webkitdirectory: true }, (files) => {
    if (!files.length) {
      told.textContent = 'That folder holds no file.';
      return;
    }
    const path = (file) => file.webkitRelativePath || file.name;
    const folder = path(files[0]).split('/')[0];
    read([{ folder, files: files.filter((f) => path(f).split('/').length === 2)
      .map((file) => ({ path: path(file), file })) }]);
  });
  const intro = document.createElement('p');
  intro.textContent = 'The CSVs your learners handed in (their Download CSV, or tessivar ' +
    '--progress --csv), a file a learner: open them, or the folder that holds them, here or ' +
    'drop them on the page. They are read in this browser; nothing is uploaded.';
  const bar = document.createElement('progress');
  bar.max = 1;
  bar.value = 0;
  bar.setAttribute('aria-label', 'Reading the class\'s files');
  const told = document.createElement('p');
  told.setAttribute('role', 'status');
  const results = document.createElement('div');
  box.replaceChildren(intro, open, openFolder, bar, told, results);
  bar.hidden = true;

  // Files dropped anywhere on the page but its Progress (page_record.js) are a class to read
  // (never a page the browser opens in place of this one); the part that will show them is
  // marked while they are held over it.
  tessivarFileDrop(window, box, (data) => {
    // A folder dropped is known by its entry, which is only to be had while the drop lasts.
    const dropped = [...data.items].filter((item) => item.kind === 'file').map((item) => {
      const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
      return entry && entry.isDirectory ? { entry } : { file: item.getAsFile() };
    }).filter((part) => part.entry || part.file);
    if (!dropped.length) return;
    if (box.hidden) button.click();
    Promise.all(dropped.map((part) => (part.entry ? folderOf(part.entry) : { path: part.file.name, file: part.file })))
      .then(read);
  });

  // The files a folder dropped holds itself, each with its path from the folder's name on; where
  // the folder cannot be listed, why.
  async function folderOf(entry) {
    const reader = entry.createReader(), entries = [];
    try {
      for (let more; (more = await new Promise((done, fail) => reader.readEntries(done, fail))).length;) {
        entries.push(...more);
      }
      const files = await Promise.all(entries.filter((e) => e.isFile).map((e) => new Promise((done, fail) => e.file(done, fail))));
      return { folder: entry.name, files: files.map((file) => ({ path: `${entry.name}/${file.name}`, file })) };
    } catch (error) {
      return { folder: entry.name, files: [], why: String(error.message || error.name) };
    }
  }

  const count = (n, thing) => `${n} ${thing}${n === 1 ? '' : 's'}`;

  // `parts`: each a file ({path, file}) or a folder ({folder, files: [{path, file}], why where it
  // could not be listed}).
  function read(parts) {
    if (!worker) worker = new Worker('class_worker.js');
    bar.hidden = false;
    bar.value = 0;
    told.textContent = 'Reading the files…';
    const cells = tessivarElements.load();
    worker.onmessage = (event) => {
      const { done, total, files, view } = event.data;
      bar.value = total ? done / total : 1;
      if (files !== undefined) told.textContent = `Reading ${count(files, 'file')}…`;
      if (view) cells.then((e) => show(view, e), () => show(view, []));
    };
    worker.onerror = (event) => {
      bar.hidden = true;
      told.textContent = 'The files cannot be read here: ' + (event.message || 'the reader failed');
    };
    worker.postMessage({ parts });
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
