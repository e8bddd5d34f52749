// The record the earlier pages kept, an SQLite file, read without SQLite: its answers and the
// element screens shown, as the lines the program keeps today, each under a key of its own
// made from the row (its time first). Only what reading needs of the file format: the header's
// page size, table b-trees (interior and leaf pages, overflow pages), and records.
// tessivarOldRecord(bytes) gives [[key, line], ...]; it throws for a file that is not SQLite.
// A damaged file ends it all the same: every loop is bound by the bytes there are, and what
// lies outside the file, or outside its page, is not read.
(function (root) {
  'use strict';

  function reader(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const magic = 'SQLite format 3\0';
    for (let i = 0; i < magic.length; ++i) {
      if (bytes[i] !== magic.charCodeAt(i)) throw new Error('not an SQLite file');
    }
    const pageSize = view.getUint16(16) === 1 ? 65536 : view.getUint16(16);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) !== 0) throw new Error('not an SQLite page size');
    const usable = pageSize - bytes[20];
    if (usable < 480) throw new Error('not an SQLite page size');
    const u32 = (at) => (at >= 0 && at + 4 <= bytes.length ? view.getUint32(at) : 0);
    const u16 = (at) => (at >= 0 && at + 2 <= bytes.length ? view.getUint16(at) : 0);
    const text = new TextDecoder();

    const varint = (at) => varintIn(bytes, at);
    const pageStart = (page) => (page - 1) * pageSize;

    // A cell's payload, from its page and the overflow pages after it: every payload byte is in
    // the file once, so all of them together are no longer than the file.
    let unread = bytes.length;
    function payload(at, size) {
      const most = usable - 35;
      unread -= size;
      if (!(size >= 0) || unread < 0) throw new Error('cells longer than the file');
      if (size <= most) return bytes.subarray(at, at + size);
      const least = Math.floor(((usable - 12) * 32) / 255) - 23;
      let local = least + ((size - least) % (usable - 4));
      if (local > most) local = least;
      const out = new Uint8Array(size);
      out.set(bytes.subarray(at, at + local));
      let filled = local, next = u32(at + local);
      for (let guard = 0; next && filled < size && guard < bytes.length / pageSize; ++guard) {
        const start = pageStart(next);
        const part = bytes.subarray(start + 4, start + 4 + Math.min(usable - 4, size - filled));
        out.set(part, filled);
        filled += part.length;
        next = u32(start);
        if (part.length === 0) break;
      }
      return out;
    }

    // A record's values; a header that runs past the record ends where the record does.
    function values(record) {
      const [size, first] = varintIn(record, 0);
      const headerSize = Math.min(size, record.length);
      const types = [];
      for (let at = first; at < headerSize;) {
        const [type, length] = varintIn(record, at);
        types.push(type);
        at += length;
      }
      const v = new DataView(record.buffer, record.byteOffset, record.byteLength);
      const out = [];
      let at = headerSize;
      for (const type of types) {
        if (type === 0) out.push(null);
        else if (type >= 1 && type <= 6) {
          const size = [0, 1, 2, 3, 4, 6, 8][type];
          out.push(signed(record, at, size));
          at += size;
        } else if (type === 7) {
          out.push(v.getFloat64(at));
          at += 8;
        } else if (type === 8 || type === 9) out.push(type - 8);
        else if (type >= 12) {
          const size = Math.min(Math.floor((type - 12) / 2), record.length - at);
          out.push(type % 2 ? text.decode(record.subarray(at, at + size)) : record.slice(at, at + size));
          at += size;
        } else out.push(null);  // 10 and 11 are not in a file
        if (at > record.length) break;
      }
      return out;
    }
    function signed(record, at, size) {
      let n = 0;
      for (let i = 0; i < size; ++i) n = n * 256 + record[at + i];
      return record[at] & 0x80 ? n - Math.pow(2, size * 8) : n;
    }
    // A varint at `at` of `record`: [value, length]; past the record's end its bytes are 0.
    function varintIn(record, at) {
      let value = 0;
      for (let i = 0; i < 8; ++i) {
        const b = record[at + i] || 0;
        value = value * 128 + (b & 0x7f);
        if (b < 0x80) return [value, i + 1];
      }
      return [value * 256 + (record[at + 8] || 0), 9];
    }

    // Every row of the table whose b-tree starts at `root`: [[rowid, values], ...].
    function table(root) {
      const rows = [];
      const seen = new Set();
      const walk = (page) => {
        if (seen.has(page) || page < 1 || pageStart(page) >= bytes.length) return;
        seen.add(page);
        const start = pageStart(page), header = start + (page === 1 ? 100 : 0);
        const kind = bytes[header];
        const interior = kind === 5;
        if (kind !== 5 && kind !== 13) return;
        // No more cells than their pointers leave room for in the page.
        const pointers = header + (interior ? 12 : 8);
        const cells = Math.min(u16(header + 3), Math.floor((start + usable - pointers) / 2));
        for (let i = 0; i < cells; ++i) {
          const offset = u16(pointers + 2 * i);
          if (offset < pointers - start + 2 * cells || offset >= usable) continue;
          const cell = start + offset;
          if (interior) {
            walk(u32(cell));
            continue;
          }
          const [size, a] = varint(cell);
          const [rowid, b] = varint(cell + a);
          rows.push([rowid, values(payload(cell + a + b, size))]);
        }
        if (interior) walk(u32(header + 8));
      };
      walk(root);
      return rows;
    }

    // The tables by name: their root page and their columns, from the schema's own text.
    function tables() {
      const found = {};
      for (const [, [type, name, , rootPage, sql]] of table(1)) {
        if (type !== 'table' || typeof sql !== 'string') continue;
        const inner = sql.slice(sql.indexOf('(') + 1, sql.lastIndexOf(')'));
        const columns = inner.split(',').map((c) => c.trim().split(/\s+/)[0].replace(/["`[\]]/g, ''))
          .filter((c) => !/^(PRIMARY|UNIQUE|CHECK|FOREIGN|CONSTRAINT)$/i.test(c));
        found[name] = { rootPage, columns };
      }
      return found;
    }
    return { table, tables };
  }

  const escape = (field) => String(field === null || field === undefined ? '' : field)
    .replace(/\\/g, '\\\\').replace(/\t/g, '\\t').replace(/\n/g, '\\n');
  const keyOf = (at, what, rowid) =>
    `${String(Math.max(0, at) * 1000).padStart(15, '0')}-old-${what}-${String(rowid).padStart(12, '0')}`;

  // The rows of `name` as objects by column name (the rowid for an INTEGER PRIMARY KEY).
  function rowsOf(file, found, name) {
    const t = found[name];
    if (!t) return [];
    return file.table(t.rootPage).map(([rowid, values]) => {
      const row = { rowid };
      t.columns.forEach((column, i) => { row[column] = values[i] === undefined ? null : values[i]; });
      return row;
    });
  }

  root.tessivarOldRecord = function (bytes) {
    const file = reader(bytes);
    const found = file.tables();
    const lines = [];
    for (const r of rowsOf(file, found, 'answers')) {
      const fields = ['a', r.at, r.number, r.symbol, r.name, r.given, r.asked, r.answer, r.right ? 1 : 0];
      lines.push([keyOf(r.at, 'a', r.rowid), fields.map(escape).join('\t')]);
    }
    for (const r of rowsOf(file, found, 'shown')) {
      lines.push([keyOf(r.at, 's', r.rowid), ['s', r.at, r.number, r.how].map(escape).join('\t')]);
    }
    return lines;
  };
})(typeof self !== 'undefined' ? self : globalThis);
