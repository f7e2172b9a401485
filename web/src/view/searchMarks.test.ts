import { describe, expect, it } from 'vitest';
import { applySearchMarks, matchCounter, matchUpdates, nextMatch, previousMatch } from './searchMarks';

const marks = (html: string) => [...html.matchAll(/<mark data-search="(\d+)" style="([^"]*)">([^<]*)<\/mark>/g)];

describe('applySearchMarks', () => {
  it.each([
    { label: 'dot is literal', html: '<p>a.b axb</p>', query: 'a.b', caseSensitive: false, found: ['a.b'] },
    { label: 'parenthesis is literal', html: '<p>f(x) fx</p>', query: '(x', caseSensitive: false, found: ['(x'] },
    { label: 'backslash and brackets', html: '<p>C:\\[1]</p>', query: '\\[1]', caseSensitive: false, found: ['\\[1]'] },
    { label: 'case ignored when off', html: '<p>Word word WORD</p>', query: 'word', caseSensitive: false, found: ['Word', 'word', 'WORD'] },
    { label: 'case kept when on', html: '<p>Word word WORD</p>', query: 'word', caseSensitive: true, found: ['word'] },
    {
      label: 'tags and attributes untouched',
      html: '<p class="para" title="para">para</p>',
      query: 'para',
      caseSensitive: false,
      found: ['para'],
    },
    {
      label: 'a phrase split by markup is not found',
      html: '<p>quick <b>brown</b> fox</p>',
      query: 'quick brown',
      caseSensitive: false,
      found: [],
    },
    {
      label: 'character references are searched as written',
      html: '<p>Tom &amp; Jerry</p>',
      query: 'amp',
      caseSensitive: false,
      found: ['amp'],
    },
    {
      label: 'hidden formula source is counted',
      html: '<span class="katex-mathml"><annotation>x^2</annotation></span><p>x^2</p>',
      query: 'x^2',
      caseSensitive: false,
      found: ['x^2', 'x^2'],
    },
    { label: 'matches do not overlap', html: '<p>aaaa</p>', query: 'aa', caseSensitive: false, found: ['aa', 'aa'] },
    {
      label: 'a diagram source is not searched',
      html: '<pre><code class="language-mermaid">graph TD; A--&gt;B</code></pre><p>graph</p>',
      query: 'graph',
      caseSensitive: false,
      found: ['graph'],
    },
    {
      label: 'a chart source is not searched',
      html: '<pre><code class="hljs language-vega-lite">{"mark": "bar"}</code></pre><p>bar</p>',
      query: 'bar',
      caseSensitive: false,
      found: ['bar'],
    },
    {
      label: 'other code is searched',
      html: '<pre><code class="language-js">graph()</code></pre><code>graph</code>',
      query: 'graph',
      caseSensitive: false,
      found: ['graph', 'graph'],
    },
  ])('$label', ({ html, query, caseSensitive, found }) => {
    const result = applySearchMarks(html, query, caseSensitive, 1);
    expect(marks(result.html).map((m) => m[3])).toEqual(found);
    expect(result.count).toBe(found.length);
    expect(result.html.replace(/<mark[^>]*>|<\/mark>/g, '')).toBe(html);
  });

  it('numbers the marks across the document and colours the current one', () => {
    const { html, count } = applySearchMarks('<h1>cat</h1><p>cat <em>cat</em></p>', 'cat', false, 2);
    expect(count).toBe(3);
    expect(marks(html).map((m) => [m[1], m[2]])).toEqual([
      ['1', 'background-color:#fbbf24;color:#000;border-radius:2px;padding:1px 2px'],
      ['2', 'background-color:#f97316;color:#000;border-radius:2px;padding:1px 2px'],
      ['3', 'background-color:#fbbf24;color:#000;border-radius:2px;padding:1px 2px'],
    ]);
  });

  it.each([
    { label: 'empty query', html: '<p>a</p>', query: '' },
    { label: 'empty document', html: '', query: 'a' },
  ])('leaves the HTML as it is for an $label', ({ html, query }) => {
    expect(applySearchMarks(html, query, false, 0)).toEqual({ html, count: 0 });
  });
});

describe('moving between matches', () => {
  it.each([
    { label: 'next within', current: 3, total: 7, next: 4, previous: 2 },
    { label: 'next from the last wraps', current: 7, total: 7, next: 1, previous: 6 },
    { label: 'previous from the first wraps', current: 1, total: 7, next: 2, previous: 7 },
    { label: 'single match', current: 1, total: 1, next: 1, previous: 1 },
    { label: 'no matches stays', current: 0, total: 0, next: 0, previous: 0 },
  ])('$label', ({ current, total, next, previous }) => {
    expect(nextMatch(current, total)).toBe(next);
    expect(previousMatch(current, total)).toBe(previous);
  });

  it.each([
    { current: 2, total: 7, text: '2/7' },
    { current: 0, total: 0, text: '0/0' },
  ])('counter $text', ({ current, total, text }) => {
    expect(matchCounter(current, total)).toBe(text);
  });
});

describe('matchUpdates', () => {
  it.each([
    {
      label: 'fewer matches than the current one',
      count: 3,
      searchMatches: 5,
      currentMatch: 4,
      updates: { searchMatches: 3, currentMatch: 1 },
    },
    { label: 'first matches found', count: 2, searchMatches: 0, currentMatch: 0, updates: { searchMatches: 2, currentMatch: 1 } },
    { label: 'current match still valid', count: 5, searchMatches: 5, currentMatch: 5, updates: {} },
    { label: 'no matches any more', count: 0, searchMatches: 4, currentMatch: 2, updates: { searchMatches: 0, currentMatch: 0 } },
  ])('$label', ({ count, searchMatches, currentMatch, updates }) => {
    expect(matchUpdates(count, searchMatches, currentMatch)).toEqual(updates);
  });
});
