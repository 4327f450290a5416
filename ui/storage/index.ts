// Public surface of the storage layer: records, settings, vault, dossier files, backups, lock helpers.
export * from './patient-record.ts';
export { listPatients, getPatient, getAllPatients, createPatient, savePatient, duplicatePatient, deletePatient, identityForSave } from './patient-store.ts';
export { getSetting, setSetting, deleteSetting, SETTING } from './settings.ts';
export { allRecordWritesSettled } from './record-queue.ts';
export { sealRecord, openSealedRecord } from './record-seal.ts';
export {
  readVaultConfig,
  vaultExists,
  hasRecoveryCode,
  isUnlocked,
  isLocked,
  setUpVault,
  unlockVault,
  lockVault,
  changePassphrase,
  newRecoveryCode,
  testRecoveryCode,
  removeRecoveryCode,
  recoverWithCode,
  type KeyReplacementOptions,
} from './vault.ts';
export { normalizeRecoveryCode, generateRecoveryCode } from './recovery-code.ts';
export {
  sealExport,
  isEncryptedEnvelope,
  unknownEnvelopeVersion,
  openEnvelope,
  openEnvelopeText,
  EnvelopeError,
  type EnvelopeFailure,
} from './envelope.ts';
export { buildDossierFile, checksumStatus, newerVersion, dossierFileName, fnv1a32, type ChecksumStatus } from './dossier-file.ts';
export { validateDossier, textOf, IMPORT_LIMITS, type TextRef } from './dossier-validation.ts';
export { dossierProblem } from './dossier-problems.ts';
export { scanDossierText } from './dossier-scan.ts';
export { readDossierText, type DossierReading, type ReadingOptions } from './dossier-reading.ts';
export { defaultDossierReader, workerReader, inPlaceReader, type DossierReader } from './dossier-reader.ts';
export { writeDossierFile } from './dossier-export.ts';
export {
  importDossier,
  type ImportOptions,
  type ImportOutcome,
  type ImportPlace,
  type ImportQuestions,
  type ImportSource,
  type ImportedGenogram,
} from './dossier-import.ts';
export {
  backupSupported,
  readBackupState,
  chooseBackupFolder,
  reauthorizeBackupFolder,
  disableBackup,
  writeBackup,
  runBackup,
  backupFileNameFor,
  folderNameOf,
  type BackupState,
  type BackupStateName,
} from './backup.ts';
export { backupFileName, legacyBackupFileName, isBackupFileName } from './backup-file-name.ts';
export { createBackupScheduler, BACKUP_DELAY_MS, type BackupScheduler } from './backup-scheduler.ts';
export { exportReminderDue, EXPORT_REMINDER_DAYS } from './export-reminder.ts';
export { decideBackupBadge, BADGE_COLOURS, type BackupBadge, type BadgeInput, type BadgeTone } from './backup-badge.ts';
export { platformFileHost, type FileHost } from './file-host.ts';
export { estimateStrength, WEAK_PASSPHRASES, type PassphraseStrength } from './passphrase-strength.ts';
export { startInactivityTimer, autoLockDelayMs, ACTIVITY_EVENTS, INACTIVITY_CHECK_MS, DEFAULT_AUTO_LOCK_MINUTES } from './inactivity-timer.ts';
export { requestPersistentStorage } from './persistence.ts';
