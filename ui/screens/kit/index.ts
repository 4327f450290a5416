// The kit every screen is made of: dialogs and their focus trap, message box, status region, date field,
// strength meter, recovery sheets, collapsible section, side-panel frame, locale re-render.
export { useFocusTrap, focusableIn, focusElement, resolveFocusTarget, type FocusTarget, type FocusTrapOptions } from './focus-trap.ts';
export { Modal, anyModalOpen, type ModalProps } from './Modal.tsx';
export { ConfirmProvider, ConfirmDialog, useConfirm, type Confirm, type ConfirmOptions } from './ConfirmDialog.tsx';
export { PasswordPrompt, PasswordPromptProvider, usePasswordPrompt, type AskPassword } from './PasswordPrompt.tsx';
export { DuplicateDialog, type DuplicateIdentity, type DuplicateDialogProps } from './DuplicateDialog.tsx';
export { MessageBox, MessageBoxProvider, useMessageBox, type ShowMessage } from './MessageBox.tsx';
export { StatusRegion, useAnnounce, type Announce } from './StatusRegion.tsx';
export { FuzzyDateField, dateNeedsWarning, type DateExample, type FuzzyDateFieldProps } from './FuzzyDateField.tsx';
export { StrengthMeter } from './StrengthMeter.tsx';
export { NewPassphraseFields, type NewPassphraseFieldsProps } from './NewPassphraseFields.tsx';
export { RecoveryCodeSheet, COPIED_LABEL_MS } from './RecoveryCodeSheet.tsx';
export { EmergencySheet, emergencySheetDate } from './EmergencySheet.tsx';
export { Collapsible, type CollapsibleProps } from './Collapsible.tsx';
export { SidePanel, type SidePanelProps } from './SidePanel.tsx';
export { useReturnFocus, type ReturnFocusOptions } from './use-return-focus.ts';
export { useLocaleRender } from './use-locale-render.ts';
export { journalFailure } from './journal-failure.ts';
export { PadlockIcon, KeyIcon } from './icons.tsx';
