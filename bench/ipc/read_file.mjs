// Round trip of read_file for a 10 MB document, timed inside the page, and of file_stamp, the look
// that decides whether a tab shown again reads its file.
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
    const timed = async (cmd) => {
      const out = [];
      for (let i = 0; i < 7; i++) {
        const t0 = performance.now();
        await post(JSON.stringify({ cmd, args: { path: p } }));
        out.push(performance.now() - t0);
      }
      return out.sort((a, b) => a - b);
    };
    return { read: await timed('read_file'), stamp: await timed('file_stamp') };
  }, file);
  const size = `${(fs.statSync(file).size / 1048576).toFixed(1)} MB`;
  // The page's clock counts whole milliseconds.
  const figures = (ms) => `median ${ms[3].toFixed(0)} ms, best ${ms[0].toFixed(0)} ms, worst ${ms[6].toFixed(0)} ms (7 runs)`;
  console.log(`read_file ${size}: ${figures(times.read)}`);
  console.log(`file_stamp ${size}: ${figures(times.stamp)}`);
} finally {
  await session.close();
  home.remove();
}
