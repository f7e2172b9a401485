export * from './appStore';
export * from './themes';
export { getSettingsStore, SETTINGS_FILE } from './settingsStore';
export type { SettingsStore } from './settingsStore';
export { useSettingsSync, useRecentFilesSync, saveHasPromptedDefault, settingsLoaded } from './settingsSync';
