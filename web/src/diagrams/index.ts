export type { CancelTest } from './blocks';
export { loadMermaid, renderMermaidDiagrams } from './mermaid';
export { loadVegaEmbed, renderVegaCharts } from './vega';
export { refreshDiagrams, resetDiagrams, type DiagramRun, type RefreshOptions } from './refresh';
