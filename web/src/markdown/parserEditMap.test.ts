// @vitest-environment node
// The install patches the parser's EditMap (patches/micromark-util-edit-map.mjs): consume must
// leave the events before the first edit where they are. Copying them on every call made the
// parse of large documents quadratic.
import { EditMap } from 'micromark-util-edit-map';

it('EditMap#consume applies the edits and leaves the prefix in place', () => {
  const events: unknown[] = Array.from({ length: 1000 }, (_, i) => i);
  let prefixWrites = 0;
  const tracked = new Proxy(events, {
    set(target, key, value) {
      if (typeof key === 'string' && /^\d+$/.test(key) && Number(key) < 990) prefixWrites += 1;
      return Reflect.set(target, key, value);
    },
  });
  const map = new EditMap();
  map.add(995, 2, ['a' as never]);
  map.add(990, 0, ['b' as never]);
  map.consume(tracked as never);
  const range = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => from + i);
  expect(events).toEqual([...range(0, 990), 'b', ...range(990, 995), 'a', ...range(997, 1000)]);
  expect(prefixWrites).toBe(0);
});
