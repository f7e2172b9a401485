import { describe, expect, it } from 'vitest';
import { createLaunchFiles } from './launchFiles';

function setup(kept: string[]) {
  const opened: string[] = [];
  const queue = [...kept];
  const files = createLaunchFiles(
    async (path) => {
      opened.push(path);
    },
    { getInitialFile: async () => queue.shift() ?? null },
  );
  return { files, opened };
}

describe('launch files', () => {
  it('opens an event that came before the first ask after the kept paths, the launch file first', async () => {
    const { files, opened } = setup(['/docs/first.md', '/docs/later-1.md']);
    const early = files.open('/docs/later-2.md');
    await Promise.resolve();
    expect(opened).toEqual([]);
    await files.openKept();
    await early;
    expect(opened).toEqual(['/docs/first.md', '/docs/later-1.md', '/docs/later-2.md']);
  });

  it('opens later events in the order they came once the kept paths are taken', async () => {
    const { files, opened } = setup(['/docs/first.md']);
    await files.openKept();
    await Promise.all([files.open('/docs/a.md'), files.open('/docs/b.md')]);
    expect(opened).toEqual(['/docs/first.md', '/docs/a.md', '/docs/b.md']);
  });
});
