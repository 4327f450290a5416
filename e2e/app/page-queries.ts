// Role and accessible-name lookup run inside the page, for hosts without an accessibility query of their own (the
// shell's WebDriver). A deliberately small version of the rules: explicit roles, the usual implicit roles, names from
// aria-labelledby, aria-label, <label>, a button's or heading's text, then placeholder or title.

/** Defines `window.__vdz` when missing; prefix every script that uses it. */
export const PAGE_QUERIES = String.raw`
if (!window.__vdz) {
  const collapse = (t) => (t || '').replace(/\s+/g, ' ').trim();
  const named = (el) => !!(el.getAttribute('aria-label') || el.getAttribute('aria-labelledby'));
  const implicitRole = (el) => {
    const tag = el.tagName.toLowerCase();
    if (tag === 'button' || tag === 'summary') return 'button';
    if (tag === 'section') return named(el) ? 'region' : '';
    if (tag === 'aside') return 'complementary';
    if (tag === 'nav') return 'navigation';
    if (tag === 'article') return 'article';
    if (tag === 'form') return named(el) ? 'form' : '';
    if (tag === 'fieldset') return 'group';
    if (tag === 'ul' || tag === 'ol') return 'list';
    if (tag === 'li') return 'listitem';
    if (tag === 'img') return el.getAttribute('alt') === '' ? 'presentation' : 'img';
    if (tag === 'table') return 'table';
    if (tag === 'tr') return 'row';
    if (tag === 'th') return 'columnheader';
    if (tag === 'td') return 'cell';
    if (tag === 'option') return 'option';
    if (tag === 'progress') return 'progressbar';
    if (tag === 'hr') return 'separator';
    if (tag === 'header' && !el.closest('article, aside, main, nav, section')) return 'banner';
    if (tag === 'footer' && !el.closest('article, aside, main, nav, section')) return 'contentinfo';
    if (tag === 'a' && el.hasAttribute('href')) return 'link';
    if (/^h[1-6]$/.test(tag)) return 'heading';
    if (tag === 'textarea') return 'textbox';
    if (tag === 'select') return el.multiple ? 'listbox' : 'combobox';
    if (tag === 'main') return 'main';
    if (tag === 'dialog') return 'dialog';
    if (tag === 'input') {
      const type = (el.getAttribute('type') || 'text').toLowerCase();
      if (type === 'checkbox') return 'checkbox';
      if (type === 'radio') return 'radio';
      if (type === 'submit' || type === 'button' || type === 'reset') return 'button';
      if (type === 'password') return 'password';
      if (type === 'range') return 'slider';
      if (type === 'number') return 'spinbutton';
      if (type === 'search') return el.hasAttribute('list') ? 'combobox' : 'searchbox';
      if (['text', 'email', 'tel', 'url'].includes(type)) return el.hasAttribute('list') ? 'combobox' : 'textbox';
    }
    return '';
  };
  const role = (el) => (el.getAttribute('role') || '').split(/\s+/)[0] || implicitRole(el);
  const labelText = (el) => {
    if (el.id) {
      const label = document.querySelector('label[for="' + CSS.escape(el.id) + '"]');
      if (label) return collapse(label.textContent);
    }
    const wrapping = el.closest('label');
    return wrapping ? collapse(wrapping.textContent) : '';
  };
  // The text of a naming element as heard: its text content without the parts hidden from assistive technology.
  const spoken = (el) => {
    if (!el) return '';
    const parts = [];
    const walk = (node) => {
      if (node.nodeType === 3) parts.push(node.textContent);
      else if (node.nodeType === 1 && node.getAttribute('aria-hidden') !== 'true') for (const child of node.childNodes) walk(child);
    };
    walk(el);
    return parts.join('');
  };
  const name = (el) => {
    const by = el.getAttribute('aria-labelledby');
    if (by) {
      const text = collapse(by.split(/\s+/).map((id) => spoken(document.getElementById(id))).join(' '));
      if (text) return text;
    }
    const aria = el.getAttribute('aria-label');
    if (aria && aria.trim()) return collapse(aria);
    const tag = el.tagName.toLowerCase();
    if (['input', 'textarea', 'select'].includes(tag)) {
      const type = (el.getAttribute('type') || '').toLowerCase();
      if (tag === 'input' && ['submit', 'button', 'reset'].includes(type)) return collapse(el.value);
      return labelText(el) || collapse(el.getAttribute('placeholder')) || collapse(el.getAttribute('title'));
    }
    const text = collapse(el.innerText !== undefined ? el.innerText : el.textContent);
    return text || collapse(el.getAttribute('title'));
  };
  const visible = (el) => {
    if (!el.isConnected || el.closest('[hidden],[inert]')) return false;
    const style = getComputedStyle(el);
    if (style.visibility === 'hidden' || style.display === 'none') return false;
    return el.getClientRects().length > 0;
  };
  const matches = (actual, wanted) =>
    wanted.regex ? new RegExp(wanted.regex, wanted.flags).test(collapse(actual)) : collapse(actual) === wanted.text;
  const findAll = (wantedRole, wanted) =>
    [...document.querySelectorAll('*')].filter((el) => role(el) === wantedRole && visible(el) && matches(name(el), wanted));
  const field = (wanted) =>
    [...document.querySelectorAll('input, textarea, select')].find(
      (el) => visible(el) && (matches(labelText(el), wanted) || matches(name(el), wanted)),
    ) || null;
  window.__vdz = { role, name, visible, findAll, field, collapse };
}
`;

/** The serialisable form of a Name, for scripts. */
export function wantedName(name: string | RegExp): { text?: string; regex?: string; flags?: string } {
  return typeof name === 'string' ? { text: name.replace(/\s+/g, ' ').trim() } : { regex: name.source, flags: name.flags };
}
