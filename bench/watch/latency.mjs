// Latency from a write on disk to "file-changed" reaching a page listener: median over 100
// writes. The goal is under 20 ms. Usage: NERITH_EXE=build/profile/nerith node bench/watch/latency.mjs
// (bench/run.sh sets it up).
import fs from 'node:fs';
import path from 'node:path';
import { launch, makeHome, waitFor } from '../../tests/e2e/lib/harness.mjs';

const home = makeHome('nerith-bench-');
const file = path.join(home.files, 'watched.md');
fs.writeFileSync(file, 'start\n');
const session = await launch({ home });
try {
  await session.run(() => {
    window.__arrivals = [];
    window.__nerithEvents.add('file-changed', () => window.__arrivals.push(Date.now()));
  });
  const watched = await session.invoke('watch_file', { path: file });
  if (!watched.ok) throw new Error(watched.error);
  const latencies = [];
  for (let i = 0; i < 100; i++) {
    const seen = await session.run(() => window.__arrivals.length);
    // One write(2) on an open descriptor: one notification, one event.
    const fd = fs.openSync(file, 'r+');
    const written = Date.now();
    fs.writeSync(fd, `write ${i}\n`, 0);
    fs.closeSync(fd);
    const arrived = await waitFor(
      () => session.run((n) => (window.__arrivals.length > n ? window.__arrivals[n] : 0), seen),
      { interval: 1, what: `the event for write ${i}` },
    );
    latencies.push(arrived - written);
    // Let any further notification of this write arrive before the next one starts.
    await new Promise((r) => setTimeout(r, 20));
  }
  latencies.sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  console.log(
    `write -> file-changed in the page: median ${at(0.5)} ms, p90 ${at(0.9)} ms, best ${latencies[0]} ms, worst ${latencies.at(-1)} ms (100 writes; goal < 20 ms)`,
  );
} finally {
  await session.close();
  home.remove();
}
