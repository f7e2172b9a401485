export * from './appStore';
export * from './themes';
export { getSettingsStore, SETTINGS_FILE } from './settingsStore';
export type { SettingsStore } from './settingsStore';
export { settingsSync, recentFilesSync, saveHasPromptedDefault, settingsLoaded } from './settingsSync';
