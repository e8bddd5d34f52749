// The lines web/old_record.js reads from an SQLite file (the path given), one "key<TAB>line" a
// row, in key order: for the record tests to hold against what SQLite itself reads.
import fs from 'node:fs';
import path from 'node:path';
import process from 'node:process';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
vm.runInThisContext(fs.readFileSync(path.join(here, '../../web/old_record.js'), 'utf8'));
const rows = globalThis.tessivarOldRecord(new Uint8Array(fs.readFileSync(process.argv[2])));
rows.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
process.stdout.write(rows.map(([key, line]) => `${key}\t${line}\n`).join(''));
