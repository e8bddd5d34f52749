// The periodic table as a table of the page: a row a period (the lanthanides and actinides
// below), a column a group, a header for each; each element's cell its text, and whatever
// `decorate` adds to it (a colour). The page's parts share it: the pictures' text alternative,
// Progress, Class.
'use strict';

// The elements' cells (elements.json: number, symbol, name, family, row, col), fetched once for
// every part: `cells` once they have come (null before), `load()` their promise.
const tessivarElements = {
  cells: null,
  promise: null,
  load() {
    if (!this.promise) {
      this.promise = fetch('elements.json').then((r) => r.json()).then((cells) => (this.cells = cells));
      this.promise.catch(() => { this.promise = null; });  // asked again next time
    }
    return this.promise;
  },
};

function tessivarElementTable(caption, cells, text, decorate) {
  const table = document.createElement('table');
  table.createCaption().textContent = caption;
  const head = table.createTHead().insertRow();
  head.appendChild(document.createElement('th')).textContent = 'Period';
  for (let group = 1; group <= 18; ++group) {
    const th = head.appendChild(document.createElement('th'));
    th.scope = 'col';
    th.textContent = 'Group ' + group;
  }
  const body = table.createTBody();
  const names = ['1', '2', '3', '4', '5', '6', '7', 'Lanthanides', 'Actinides'];
  for (let row = 0; row < 9; ++row) {
    const tr = body.insertRow();
    const th = tr.appendChild(document.createElement('th'));
    th.scope = 'row';
    th.textContent = row < 7 ? 'Period ' + names[row] : names[row];
    for (let col = 0; col < 18; ++col) {
      const cell = cells.find((e) => e.row === row && e.col === col);
      const td = tr.insertCell();
      td.textContent = cell ? text(cell) : '';
      if (cell && decorate) decorate(td, cell);
    }
  }
  return table;
}
