// A process and its descendants, read from /proc: CPU time, PSS, and waiting until the tree is idle.
import fs from 'node:fs';

const HZ = 100; // USER_HZ: the unit of /proc/<pid>/stat's times on Linux

function children() {
  const kids = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const fields = fs.readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1].split(' ');
      const parent = Number(fields[1]);
      kids.set(parent, [...(kids.get(parent) ?? []), Number(entry)]);
    } catch {
      // ended meanwhile
    }
  }
  return kids;
}

export function processTree(pid) {
  const kids = children();
  const all = [pid];
  for (let i = 0; i < all.length; i += 1) all.push(...(kids.get(all[i]) ?? []));
  return all;
}

/** CPU time (user + system, in ms) the tree's processes have used so far. */
export function treeCpuMs(pid) {
  let ticks = 0;
  for (const p of processTree(pid)) {
    try {
      const fields = fs.readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // ended meanwhile
    }
  }
  return (ticks * 1000) / HZ;
}

/** The tree's PSS, and per process name its PSS and private dirty memory, in MB. */
export function treeMemory(pid) {
  let pss = 0;
  const byName = new Map();
  for (const p of processTree(pid)) {
    try {
      const rollup = fs.readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      const kb = (key) => Number(rollup.match(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0);
      const name = fs.readFileSync(`/proc/${p}/comm`, 'utf8').trim();
      const [namePss, nameDirty] = byName.get(name) ?? [0, 0];
      byName.set(name, [namePss + kb('Pss') / 1024, nameDirty + kb('Private_Dirty') / 1024]);
      pss += kb('Pss') / 1024;
    } catch {
      // ended meanwhile
    }
  }
  return { pss, byName };
}

/**
 * Waits until the tree has used less than 30 % of a core in every 100 ms for `quietMs`, or
 * `timeoutMs` has passed, then `afterMs` more; resolves with its memory then.
 */
export async function settledMemory(pid, { quietMs = 3000, timeoutMs = 120000, afterMs = 1000 } = {}) {
  const start = Date.now();
  let lastBusy = start;
  let last = treeCpuMs(pid);
  let lastAt = start;
  while (Date.now() - lastBusy < quietMs && Date.now() - start < timeoutMs) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const now = Date.now();
    const cpu = treeCpuMs(pid);
    if (cpu - last >= 0.3 * (now - lastAt)) lastBusy = now;
    last = cpu;
    lastAt = now;
  }
  await new Promise((resolve) => setTimeout(resolve, afterMs));
  return treeMemory(pid);
}
