// What the tests ask of the process table: a process's children and whether it still runs.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

export const childrenOf = (pid) => {
  try {
    return execFileSync('pgrep', ['-P', String(pid)]).toString().trim().split('\n').map(Number);
  } catch {
    return [];
  }
};

// A zombie has ended: only its parent has not collected it yet.
export const alive = (pid) => {
  try {
    return fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(' ')[2] !== 'Z';
  } catch {
    return false;
  }
};
