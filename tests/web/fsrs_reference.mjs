// The reference for the learner record's memory model: ts-fsrs (FSRS-6, its default
// weights, no fuzz). Reads review histories, one a line, each a list of "days:rating" (days
// since the review before; the first is the first review), and prints for every review the
// memory after it: stability, difficulty, the chance of recall a day later and the next
// interval at retention 0.9, one line each, space-separated.
import { FSRSAlgorithm, generatorParameters } from 'ts-fsrs';
import { readFileSync } from 'node:fs';

const fsrs = new FSRSAlgorithm(generatorParameters({ enable_fuzz: false }));
const out = [];
for (const line of readFileSync(0, 'utf8').split('\n')) {
  if (!line.trim()) continue;
  let memory = null;
  for (const review of line.trim().split(/\s+/)) {
    const [days, rating] = review.split(':').map(Number);
    memory = fsrs.next_state(memory, days, rating);
    const r = fsrs.forgetting_curve(1, memory.stability);
    const interval = fsrs.next_interval(memory.stability, days);
    out.push([memory.stability, memory.difficulty, r, interval].join(' '));
  }
}
process.stdout.write(out.join('\n') + '\n');
