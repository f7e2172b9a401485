import { describe, expect, it } from 'vitest';
import { CHUNK_SIZE, CHUNKED_FROM, chunksOf, isNear } from './outlineChunks';

describe('outline chunks', () => {
  it('cut only a long list, into chunks that cover every entry once', () => {
    expect(chunksOf(CHUNKED_FROM)).toEqual([]);
    const count = 10 * CHUNK_SIZE + 7;
    const chunks = chunksOf(count);
    expect(chunks).toHaveLength(11);
    expect(chunks.at(-1)).toEqual({ first: 10 * CHUNK_SIZE, size: 7 });
    expect(chunks.every(({ first }, c) => first === c * CHUNK_SIZE)).toBe(true);
    expect(chunks.reduce((sum, { size }) => sum + size, 0)).toBe(count);
  });

  it.each([
    ['in the view', 150, 250, true],
    ['reaching into it from above', -200, 120, true],
    ['within a view height below it', 650, 900, true],
    ['within a view height above it', -500, -300, true],
    ['further below', 1001, 1300, false],
    ['further above', -800, -401, false],
  ])('count a chunk %s as near', (_where, top, bottom, near) => {
    expect(isNear(top, bottom, 100, 500)).toBe(near);
  });
});
