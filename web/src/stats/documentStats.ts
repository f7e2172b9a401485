// Statistics of a document's Markdown source as written (markup and front matter included).
// Characters are UTF-16 code units, so a character outside the BMP counts as two.

export interface DocumentStats {
  chars: number;
  words: number;
  chineseChars: number;
  englishWords: number;
  lines: number;
  tokenEstimate: number;
}

const WHITE_SPACE = /[\p{Zs}\t\n\v\f\r\u2028\u2029\uFEFF]/gu;
const CJK_IDEOGRAPH = /[\u4E00-\u9FFF\u3400-\u4DBF]/g;
const ASCII_WORD = /[A-Za-z0-9]+/g;

function count(text: string, pattern: RegExp): number {
  return text.match(pattern)?.length ?? 0;
}

export function documentStats(text: string): DocumentStats | null {
  if (text === '') return null;
  const chineseChars = count(text, CJK_IDEOGRAPH);
  const englishWords = count(text, ASCII_WORD);
  return {
    chars: text.replace(WHITE_SPACE, '').length,
    words: chineseChars + englishWords,
    chineseChars,
    englishWords,
    lines: text.split('\n').length,
    // Math.round takes halves up, and every value here is non-negative.
    tokenEstimate: Math.round(englishWords / 0.75 + chineseChars * 1.5),
  };
}
