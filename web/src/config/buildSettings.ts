// Fixed when the page is built; the About dialog shows them as they are.
export const PRODUCT_NAME = 'Nerith Lite';
export const PRODUCT_PAGE_URL = 'https://nerith.tarnhold.example/';
export const AUTHOR_NAME = 'Tarnhold';
export const SOURCE_LINK_TEXT = 'code.tarnhold.example/nerith-lite';
export const SOURCE_URL = `https://${SOURCE_LINK_TEXT}`;
export const COPYRIGHT_TEXT = '\u00a9 2026 Tarnhold';
