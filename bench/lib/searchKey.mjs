// One key in the find box of a reader driven through WebDriver, timed in the page: from the input
// event until the counter and the marks agree (the current match coloured), then the next frame.
// One driver call per key, so that the driver's script time limit applies to a single key.
export function typeSearchKey(session, text) {
  return session.run(async (value) => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    if (!document.querySelector('.search-bar input')) {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'f', ctrlKey: true, bubbles: true }));
      await frame();
    }
    const input = document.querySelector('.search-bar input');
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    const start = performance.now();
    setValue.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    let marks = 0;
    for (let k = 0; k < 6000; k += 1) {
      await frame();
      marks = document.querySelectorAll('.markdown-body mark[data-search]').length;
      const counter = input.parentElement.querySelector('span')?.textContent ?? '';
      const current = document.querySelector('.markdown-body mark[style*="#f97316"]');
      if (value === '' || (marks > 0 ? counter.endsWith(`/${marks}`) && current : counter === '0/0')) break;
    }
    return { ms: performance.now() - start, marks };
  }, text);
}
