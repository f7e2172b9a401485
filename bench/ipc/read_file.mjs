// Round trip of read_file for a 10 MB document, timed inside the page.
// Usage: NERITH_EXE=build/profile/nerith node bench/ipc/read_file.mjs (bench/run.sh sets it up)
import fs from 'node:fs';
import path from 'node:path';
import { launch, makeHome } from '../../tests/e2e/lib/harness.mjs';

const home = makeHome('nerith-bench-');
const file = path.join(home.files, 'large.md');
const line = '- a line of a large document with **some** `markup` and [a link](other.md)\n';
fs.writeFileSync(file, line.repeat(Math.ceil((10 * 1024 * 1024) / line.length)));
const session = await launch({ home });
try {
  const times = await session.run(async (p) => {
    const post = (m) => window.webkit.messageHandlers.nerith.postMessage(m);
    const out = [];
    for (let i = 0; i < 7; i++) {
      const t0 = performance.now();
      const text = await post(JSON.stringify({ cmd: 'read_file', args: { path: p } }));
      out.push([performance.now() - t0, text.length]);
    }
    return out;
  }, file);
  const ms = times.map((t) => t[0]).sort((a, b) => a - b);
  console.log(`read_file ${(fs.statSync(file).size / 1048576).toFixed(1)} MB: median ${ms[3].toFixed(0)} ms, best ${ms[0].toFixed(0)} ms, worst ${ms[6].toFixed(0)} ms (7 runs)`);
} finally {
  await session.close();
  home.remove();
}
