export { documentStats } from './documentStats';
export type { DocumentStats } from './documentStats';
