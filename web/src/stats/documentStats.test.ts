import { documentStats } from './documentStats';

describe('documentStats', () => {
  it('gives nothing for an empty text', () => {
    expect(documentStats('')).toBeNull();
  });

  it.each([
    ['three spaces', '   ', { chars: 0, words: 0, chineseChars: 0, englishWords: 0, lines: 1, tokenEstimate: 0 }],
    ['two five-letter words', 'hello world', { chars: 10, words: 2, chineseChars: 0, englishWords: 2, lines: 1, tokenEstimate: 3 }],
    ['four CJK ideographs', '你好世界', { chars: 4, words: 4, chineseChars: 4, englishWords: 0, lines: 1, tokenEstimate: 6 }],
    [
      'three words and one ideograph: 5.5 rounds up',
      'one two three 字',
      { chars: 12, words: 4, chineseChars: 1, englishWords: 3, lines: 1, tokenEstimate: 6 },
    ],
    ['apostrophe splits a word', "don't", { chars: 5, words: 2, chineseChars: 0, englishWords: 2, lines: 1, tokenEstimate: 3 }],
    ['accented last letter ends the run', 'café', { chars: 4, words: 1, chineseChars: 0, englishWords: 1, lines: 1, tokenEstimate: 1 }],
    ['lines counted at line feeds', 'a\nb\n', { chars: 2, words: 2, chineseChars: 0, englishWords: 2, lines: 3, tokenEstimate: 3 }],
    ['a carriage return is no line', 'a\r\nb', { chars: 2, words: 2, chineseChars: 0, englishWords: 2, lines: 2, tokenEstimate: 3 }],
    ['an emoji outside the BMP counts two', '😀', { chars: 2, words: 0, chineseChars: 0, englishWords: 0, lines: 1, tokenEstimate: 0 }],
    [
      'extension A ideograph, digits form words',
      '㐀 42',
      { chars: 3, words: 2, chineseChars: 1, englishWords: 1, lines: 1, tokenEstimate: 3 },
    ],
    [
      'every white space of the set removed',
      'a\t\v\f\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000\ufeffb',
      { chars: 2, words: 2, chineseChars: 0, englishWords: 2, lines: 1, tokenEstimate: 3 },
    ],
    [
      'zero-width space is not white space',
      'a\u200bb',
      { chars: 3, words: 2, chineseChars: 0, englishWords: 2, lines: 1, tokenEstimate: 3 },
    ],
  ])('%s', (_label, text, expected) => {
    expect(documentStats(text)).toEqual(expected);
  });
});
