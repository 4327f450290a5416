// Verbs of the person sheet, its relation menus, the link sheet and the household panel, the same in both hosts.
// They act on what the sheets show (roles and accessible names); opening a sheet belongs to the canvas verbs.
import { poll, type AppDriver } from './driver.ts';

export const PERSON_SHEET = 'Fiche du membre';
export const LINK_SHEET = 'Fiche de la relation';
export const HOUSEHOLD_PANEL = 'Gestion du foyer';

/** Opens a collapsible section of a sheet unless it is open already. */
export async function openSection(app: AppDriver, title: string): Promise<void> {
  const expanded = await app.evaluate<boolean | null>(
    `const button = [...document.querySelectorAll('.sheet-frame button[aria-expanded]')].find((b) => b.textContent.trim().endsWith(arguments[0]));
     return button ? button.getAttribute('aria-expanded') === 'true' : null;`,
    title,
  );
  if (expanded === false) await app.click('button', new RegExp(`${escapeRegExp(title)}$`));
}

export function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

export interface PersonFields {
  firstName?: string;
  lastName?: string;
  birthDate?: string;
  deathDate?: string;
  manualAge?: string;
  household?: string;
  notes?: string;
}

/** Fills the text fields of the open person sheet (the deceased box is ticked first when a death date is given). */
export async function fillPersonSheet(app: AppDriver, fields: PersonFields): Promise<void> {
  if (fields.firstName !== undefined) await app.fill('Prénom', fields.firstName);
  if (fields.lastName !== undefined) await app.fill('Nom', fields.lastName);
  if (fields.birthDate !== undefined) await app.fill('Date de naissance', fields.birthDate);
  if (fields.deathDate !== undefined) {
    await app.setChecked('Décédé(e)', true);
    await app.fill('Date de décès', fields.deathDate);
  }
  if (fields.manualAge !== undefined) await app.fill('Âge manuel (optionnel)', fields.manualAge);
  if (fields.household !== undefined) {
    await openSection(app, 'Foyer (vit sous le même toit)');
    await app.fill('Foyer (vit sous le même toit)', fields.household);
  }
  if (fields.notes !== undefined) {
    await openSection(app, 'Notes cliniques');
    await app.fill('Notes cliniques', fields.notes);
  }
}

/** Adds a dated event at the end of the open sheet's timeline. */
export async function addTimelineEvent(app: AppDriver, index: number, date: string, description: string): Promise<void> {
  await openSection(app, 'Chronologie');
  await app.click('button', '+ Ajouter un événement');
  await app.fill(`Date de l’événement ${index}`, date);
  await app.fill(`Description ${index}`, description);
}

/** Adds a relative from the relation menu of the open person sheet. */
export async function addRelativeFromSheet(app: AppDriver, kind: string, firstName: string, choice?: string): Promise<void> {
  await openSection(app, 'Ajouter ou relier une personne');
  await app.click('button', kind);
  if (choice !== undefined) await app.click('button', choice);
  await app.fill('Prénom du nouveau membre', firstName);
  await app.click('button', 'Créer');
}

/** Links the sheet's person to someone already in the genogram from the transversal menu. */
export async function linkFromSheet(app: AppDriver, other: string, nature: string, quality?: string): Promise<void> {
  await openSection(app, 'Ajouter ou relier une personne');
  await app.click('button', '+ Relier à une personne du génogramme');
  await selectOption(app, 'Personne à relier', other);
  await selectOption(app, 'Nature du lien', nature);
  if (quality !== undefined) await selectOption(app, 'Qualité de la relation', quality);
  const submit = nature.startsWith('Conjoint') ? 'Créer le couple' : nature.startsWith('Est ') ? 'Rattacher' : 'Créer le lien';
  await app.click('button', submit);
}

/** Chooses an option of a select by its visible text (through the page, the same in both hosts). */
export async function selectOption(app: AppDriver, label: string, option: string): Promise<void> {
  const done = await app.evaluate<boolean>(
    `const byLabel = (name) => [...document.querySelectorAll('select')].find((s) =>
        s.getAttribute('aria-label') === name || [...(s.labels ?? [])].some((l) => l.textContent.trim() === name));
     const select = byLabel(arguments[0]);
     if (!select) return false;
     const wanted = [...select.options].find((o) => o.textContent.trim() === arguments[1]);
     if (!wanted) return false;
     select.focus();
     const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
     setter.call(select, wanted.value);
     select.dispatchEvent(new Event('change', { bubbles: true }));
     return true;`,
    label,
    option,
  );
  if (!done) throw new Error(`no option "${option}" in the list "${label}"`);
}

/** Types the dates of the couple in the open link sheet. */
export async function setCoupleDates(app: AppDriver, dates: { union?: string; separation?: string; divorce?: string; unionLabel?: string }): Promise<void> {
  if (dates.union !== undefined) await app.fill(dates.unionLabel ?? 'Mariage', dates.union);
  if (dates.separation !== undefined) await app.fill('Séparation', dates.separation);
  if (dates.divorce !== undefined) await app.fill('Divorce', dates.divorce);
}

export async function renameHousehold(app: AppDriver, name: string): Promise<void> {
  await app.fill('Nom du foyer', name);
}

export async function dissolveHousehold(app: AppDriver): Promise<void> {
  await app.click('button', 'Dissoudre le foyer');
}

/**
 * Waits for a sheet or panel (a complementary landmark) by its name, and when it is shown, for it to be in place:
 * its slide-in over and drawn, as a user sees it before acting on it. The shell's driver knows no such role, and
 * unlike Playwright it does not wait for a moving element to come to rest.
 */
export async function waitForSheet(app: AppDriver, label: string, shown = true): Promise<void> {
  await poll(`${label} ${shown ? 'shown' : 'gone'}`, async () => {
    const present = await app.evaluate<boolean>(
      `return [...document.querySelectorAll('aside.inspector-panel')].some((a) => a.getAttribute('aria-label') === arguments[0]);`,
      label,
    );
    return present === shown;
  });
  if (shown) await untilStill(app, label);
}

/** Waits (two seconds at most) for the named sheet's animations to end, then for two frames to be drawn. */
async function untilStill(app: AppDriver, label: string): Promise<void> {
  await app.evaluate(
    `const sheet = [...document.querySelectorAll('aside.inspector-panel')].find((a) => a.getAttribute('aria-label') === arguments[0]);
     const moving = sheet ? sheet.getAnimations({ subtree: true }).filter((a) => a.effect?.getTiming().iterations !== Infinity) : [];
     const ended = Promise.all(moving.map((a) => a.finished.catch(() => undefined)));
     await Promise.race([ended, new Promise((r) => setTimeout(r, 2000))]);
     await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
     return true;`,
    label,
  );
}

/** The text drawn on the canvas's links (labels of couple lines and periods), in one string. */
export async function drawnLinkTexts(app: AppDriver): Promise<string> {
  return app.evaluate<string>(`return [...document.querySelectorAll('.react-flow__edge text, .react-flow__edge-text, .react-flow__edgelabel-renderer')].map((t) => t.textContent).join(' ');`);
}
