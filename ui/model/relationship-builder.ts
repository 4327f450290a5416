// The relationship builder: the only way persons, unions and links are added to a document after it is created.
// Every operation is pure: it reads the arrays, takes numbers from the counter it is handed, and returns the records
// to add and the link ids to remove. Guards return a reason text for menus; operations raise it as an EditRefusal.
export { addRelative, relativeGuard, validateRelative, isRelativeKind } from './relatives.ts';
export { coupleGuard, directLinkEnds, linkAsCouple, linkGuard, linkPersons } from './person-links.ts';
export { attachAsChild, filiationGuard } from './filiation.ts';
export { descendantsOf } from './descendants.ts';
export { affectiveLinkEnds, linkHalfSiblings, nonDefaultLinkFields } from './half-siblings.ts';
export { EditRefusal } from './refusal.ts';
