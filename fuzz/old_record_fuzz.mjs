// Fuzzes web/old_record.js, the page's reader of the earlier pages' SQLite record: the files of
// fuzz/corpus/old_record mutated at random (bytes set, bits flipped, big varints and lengths put
// in, runs copied, the file cut or grown), each read within a time bound; what it gives must
// be no more rows than the file has bytes. A reading that throws is an answer (the file is not
// one); one that takes too long, runs out of memory or gives junk is a failure, left as
// crash-old_record-* here.
//
//   node fuzz/old_record_fuzz.mjs SECONDS [SEED]
import fs from 'node:fs';
import path from 'node:path';
import process from 'node:process';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const seconds = Number(process.argv[2] || 60);
let state = BigInt(process.argv[3] || Date.now()) | 1n;
const seed = state;
// xorshift64*: the same seed gives the same run.
function random(n) {
  state ^= state >> 12n;
  state ^= (state << 25n) & 0xffffffffffffffffn;
  state ^= state >> 27n;
  return Number(((state * 0x2545f4914f6cdd1dn) & 0xffffffffffffffffn) >> 33n) % n;
}

const context = vm.createContext({ TextDecoder, Uint8Array, DataView, Math, Set, Error, String, Number });
vm.runInContext(fs.readFileSync(path.join(here, '../web/old_record.js'), 'utf8'), context);
const corpus = path.join(here, 'corpus/old_record');
const seeds = fs.readdirSync(corpus).sort().map((name) => new Uint8Array(fs.readFileSync(path.join(corpus, name))));

// `values` put at `at`, as far as the file reaches.
function put(bytes, values, at) {
  bytes.set(values.slice(0, Math.max(0, bytes.length - at)), at);
}

function mutate(input) {
  let bytes = Uint8Array.from(input);
  for (let n = 1 + random(8); n > 0 && bytes.length > 0; --n) {
    const at = random(bytes.length);
    switch (random(6)) {
      case 0: bytes[at] = random(256); break;
      case 1: bytes[at] ^= 1 << random(8); break;
      case 2: put(bytes, [0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f].slice(0, 1 + random(9)), at); break;
      case 3: put(bytes, [0xff, 0xff].slice(0, 1 + random(2)), at); break;
      case 4: {
        const from = random(bytes.length), length = random(64);
        bytes.copyWithin(at, from, from + length);
        break;
      }
      default: {
        const length = random(2) ? random(bytes.length + 1) : bytes.length + random(4096);
        const grown = new Uint8Array(length);
        grown.set(bytes.subarray(0, length));
        bytes = grown;
      }
    }
  }
  return bytes;
}

function fail(bytes, why) {
  const name = `crash-old_record-${seed}-${runs}`;
  fs.writeFileSync(name, bytes);
  console.error(`old_record: ${why}; the file is ${name} (seed ${seed})`);
  process.exit(1);
}

const end = Date.now() + seconds * 1000;
let runs = 0, read = 0;
while (Date.now() < end) {
  const bytes = runs < seeds.length ? seeds[runs] : mutate(seeds[random(seeds.length)]);
  context.input = bytes;
  let rows;
  try {
    rows = vm.runInContext('tessivarOldRecord(input)', context, { timeout: 2000 });
  } catch (e) {
    if (e && e.code === 'ERR_SCRIPT_EXECUTION_TIMEOUT') fail(bytes, 'a reading took more than 2 s');
    if (e instanceof RangeError && /alloc|length/i.test(e.message)) {
      fail(bytes, `a reading ran out of room (${e.message})`);
    }
    ++runs;
    continue;
  }
  if (!Array.isArray(rows) || rows.length > bytes.length / 2) {
    fail(bytes, `${rows && rows.length} rows from ${bytes.length} bytes`);
  }
  if (runs < seeds.length && rows.length === 0) fail(bytes, 'a starting file gave no rows');
  ++runs, ++read;
}
console.log(`old_record: ${runs} runs, ${read} read to the end (seed ${seed})`);
