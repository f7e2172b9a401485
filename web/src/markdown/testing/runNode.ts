import { execFileSync } from 'node:child_process';

/** Runs a script in a new Node process; its exit code and standard error. */
export function runNode(script: string, args: string[], cwd: string): { code: number; stderr: string } {
  try {
    execFileSync(process.execPath, [script, ...args], { cwd, stdio: 'pipe' });
    return { code: 0, stderr: '' };
  } catch (e) {
    const failure = e as { status: number; stderr: Buffer };
    return { code: failure.status, stderr: failure.stderr.toString() };
  }
}
