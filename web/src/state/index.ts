export * from './appStore';
export * from './themes';
