// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { translate } from '../i18n/index.ts';
import { childLink, directLink, partnerLink, person, union } from './drawing-fixtures.ts';
import { legendEntries } from './legend.ts';
import { sampleFamily } from './sample-family.ts';
import { buildGenogramSvg, wrapMention } from './svg-document.ts';
import { escapeXml } from './svg-markup.ts';

function parse(markup: string): Document {
  // happy-dom's parser tolerates a bare "&", so check the entities separately.
  expect(markup).not.toMatch(/&(?!amp;|lt;|gt;|quot;)/);
  const doc = new DOMParser().parseFromString(markup, 'image/svg+xml');
  expect(doc.getElementsByTagName('parsererror')).toHaveLength(0);
  return doc;
}

const lone = person('patient', 0, 0, { firstName: 'Alice', gender: 'femme' }, { isPatient: true });

describe('buildGenogramSvg', () => {
  it('gives no document without a person', () => {
    expect(buildGenogramSvg([union('u', 0, 0)], [])).toBeNull();
    expect(buildGenogramSvg([], [])).toBeNull();
  });

  it('bounds a single person at (0, 0) from (−24, −40) to (84, 104)', () => {
    const svg = buildGenogramSvg([lone], [])!;
    expect([svg.width, svg.height]).toEqual([108, 144]);
    const root = parse(svg.markup).documentElement;
    expect(root.getAttribute('viewBox')).toBe('-24 -40 108 144');
    expect(root.getAttribute('width')).toBe('108');
    expect(root.getAttribute('font-family')).toBe('ui-sans-serif, system-ui, sans-serif');
    expect(root.namespaceURI).toBe('http://www.w3.org/2000/svg');
  });

  it('counts event badges in the bounds only when events are shown', () => {
    expect(buildGenogramSvg([lone], [], { evenements: true })!.height).toBe(162);
  });

  it('grows by 20 plus the legend height, one column at W 108', () => {
    const svg = buildGenogramSvg([lone], [], { legende: true })!;
    // Entries: femme and patient.
    expect(legendEntries([lone], [])).toHaveLength(2);
    expect(svg.height).toBe(144 + 20 + 26 + 2 * 30);
    const legend = parse(svg.markup).querySelectorAll('[data-legende]');
    expect([...legend].map((g) => g.getAttribute('data-legende'))).toEqual(['femme', 'patient']);
    expect([...legend].map((g) => g.getAttribute('transform'))).toEqual(['translate(0 26)', 'translate(0 56)']);
    expect(svg.markup).toContain('<g transform="translate(0 112)">');
  });

  it('wraps a long notice, growing 14 per line plus 4, the last line 6 above the bottom edge', () => {
    const mention = translate('notation.mentionAnonyme');
    const lines = wrapMention(mention, 60);
    expect(lines.length).toBeGreaterThan(1);
    const svg = buildGenogramSvg([lone], [], { mention })!;
    expect(svg.height).toBe(144 + lines.length * 14 + 4);
    const text = parse(svg.markup).querySelector('text[font-style="italic"]')!;
    const spans = [...text.querySelectorAll('tspan')];
    expect(spans.map((s) => s.textContent)).toEqual(lines);
    expect(Number(spans.at(-1)!.getAttribute('y'))).toBe(-40 + svg.height - 6);
    expect(Number(spans[0].getAttribute('y'))).toBe(-40 + svg.height - 6 - (lines.length - 1) * 14);
  });

  it('escapes & and < in every escaped text', () => {
    const name = 'A & <B>';
    const nodes = [
      person('p', 0, 0, { firstName: name, gender: 'homme' }, { household: 'Foyer & <1>' }),
      person('q', 200, 0, { firstName: 'Q', gender: 'femme' }),
      union('u', 118, 34),
    ];
    const links = [
      partnerLink('l', 'p', 'u', 'union-left', { eventLabel: 'x & <y>' }),
      partnerLink('r', 'q', 'u', 'union-right', { eventLabel: 'x & <y>' }),
      directLink('d', 'p', 'q', { emotionalType: 'violence-sexuelle', incest: true, eventLabel: 'lien & <z>' }),
    ];
    const svg = buildGenogramSvg(nodes, links, { legende: true, mention: 'note & <m>' })!;
    const doc = parse(svg.markup);
    const texts = [...doc.querySelectorAll('text')].map((t) => t.textContent);
    for (const expected of [name, 'Foyer & <1>', 'x & <y>', 'lien & <z>', 'note', '&', '<m>']) {
      expect(texts.some((t) => t?.includes(expected))).toBe(true);
    }
    expect(svg.markup).toContain('A &amp; &lt;B&gt;');
    expect(svg.markup).toContain('Foyer &amp; &lt;1&gt;');
    expect(svg.markup).not.toMatch(/& |<B>|<y>|<z>|<1>|<m>/);
  });

  it('keeps ids with quotes inside their attributes', () => {
    const svg = buildGenogramSvg([person('a"b', 0, 0, { clinical: ['addiction'] })], [])!;
    expect(parse(svg.markup).querySelector('clipPath')!.getAttribute('id')).toBe('clin-a"b');
  });

  it('returns only the link layer in skeleton mode', () => {
    const nodes = [person('p', 0, 0, {}, { household: 'F' }), person('q', 200, 0), union('u', 118, 34), person('c', 100, 230)];
    const links = [
      partnerLink('l', 'p', 'u', 'union-left', { structuralType: 'divorce' }),
      partnerLink('r', 'q', 'u', 'union-right', { structuralType: 'divorce', dateUnion: '1980' }),
      childLink('f', 'u', 'c'),
    ];
    const svg = buildGenogramSvg(nodes, links, { squeletteSeul: true, legende: true, mention: 'x' })!;
    expect([svg.width, svg.height]).toEqual([0, 0]);
    expect(svg.markup.startsWith('<svg')).toBe(false);
    const doc = parse(`<svg xmlns="http://www.w3.org/2000/svg">${svg.markup}</svg>`);
    expect([...doc.querySelectorAll('[data-edge]')].map((g) => g.getAttribute('data-edge'))).toEqual(['l', 'r', 'f']);
    expect(doc.querySelector('[data-edge-decor="r"]')!.querySelectorAll('line')).toHaveLength(2);
    expect(doc.querySelectorAll('text, [data-node], [data-foyer]')).toHaveLength(0);
  });

  it('orders the layers: marker, frames, links by kind, persons, labels, legend, notice', () => {
    const { nodes, links } = sampleFamily();
    const svg = buildGenogramSvg(nodes, links, { legende: true, evenements: true, mention: 'note' })!;
    const root = parse(svg.markup).documentElement;
    const layers = [...root.children].map((el) => {
      if (el.tagName === 'defs') return 'defs';
      if (el.hasAttribute('data-foyer')) return 'foyer';
      if (el.hasAttribute('data-edge')) return 'edge';
      if (el.hasAttribute('data-node')) return 'person';
      if (el.hasAttribute('data-edge-decor')) return el.querySelector('text') ? 'label' : 'edge';
      if (el.tagName === 'text') return 'notice';
      return 'legend';
    });
    const collapsed = layers.filter((layer, i) => layer !== layers[i - 1]);
    expect(collapsed).toEqual(['defs', 'foyer', 'edge', 'person', 'label', 'legend', 'notice']);
    // Links by kind: direct lines, couples, children, siblings, twins.
    const edgeIds = [...root.querySelectorAll(':scope > [data-edge]')].map((g) => g.getAttribute('data-edge')!);
    const kindOf = (id: string) => (id.startsWith('l-') ? 1 : id.startsWith('c-') ? 2 : id.startsWith('sib-') ? 3 : id.startsWith('tw-') ? 4 : 0);
    const kinds = edgeIds.map(kindOf);
    expect(kinds).toEqual([...kinds].sort((a, b) => a - b));
    expect(root.querySelector('marker#abuse-arrow')!.getAttribute('refX')).toBe('9');
  });

  it('draws household frames with their label box', () => {
    const svg = buildGenogramSvg([person('p', 0, 0, {}, { household: ' Maison ' })], [])!;
    const frame = parse(svg.markup).querySelector('[data-foyer="Maison"]')!;
    const [border, box] = [...frame.querySelectorAll('rect')];
    expect([border.getAttribute('x'), border.getAttribute('y'), border.getAttribute('width'), border.getAttribute('height')]).toEqual(['-30', '-30', '140', '155']);
    expect(border.getAttribute('rx')).toBe('18');
    expect(border.getAttribute('stroke-dasharray')).toBe('6,5');
    expect(box.getAttribute('fill')).toBe('#ffffff');
    expect(frame.querySelector('text')!.getAttribute('x')).toBe('-16');
    // The frame widens the bounds: from (−54, −54) to (134, 149).
    expect([svg.width, svg.height]).toEqual([188, 203]);
  });

  it('writes a well-formed document for the rich sample family', () => {
    const { nodes, links } = sampleFamily();
    const svg = buildGenogramSvg(nodes, links, { legende: true, evenements: true, mention: 'Document & notes' })!;
    const doc = parse(svg.markup);
    expect(doc.querySelectorAll('[data-node]')).toHaveLength(nodes.filter((n) => n.type === 'genogram').length);
  });
});

describe('wrapMention', () => {
  it.each([
    ['one line when it fits', 'a b c', 100, ['a b c']],
    ['a first word always fits', 'incommensurable', 10, ['incommensurable']],
    // "aa bb" ≈ 5 × 5.99 × 1.25 = 37.4.
    ['greedy filling', 'aa bb cc dd', 38, ['aa bb', 'cc dd']],
    ['nothing for blank text', '   ', 100, []],
  ])('%s', (_name, text, width, expected) => {
    expect(wrapMention(text, width)).toEqual(expected);
  });
});

describe('escapeXml', () => {
  it('escapes exactly &, < and >', () => {
    expect(escapeXml(`a&b<c>d"e'f`)).toBe(`a&amp;b&lt;c&gt;d"e'f`);
  });
});
