// Draws the product's mark (a couple, square and circle, with their child hanging from the union line, as on a
// genogram) and writes the web host's icons into assets/public: the SVG favicon, the SVG sprite used by the
// interface, and the PNG icons rasterised here from the same geometry, so that every icon matches.
// Run: npx tsx scripts/make-icons.ts
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const ACCENT = '#5b8db8';
const ACCENT_RGB = [0x5b, 0x8d, 0xb8] as const;
const STROKE = 28;
const HALF = STROKE / 2;
const CORNER = 112;

// The mark, in a 512 × 512 box centred on (256, 256).
const FATHER = { x: 88, y: 86, size: 128 };
const MOTHER = { cx: 360, cy: 150, r: 64 };
const UNION_Y = 278;
const CHILD = { cx: 256, cy: 374, r: 52 };
const LINES: [number, number, number, number][] = [
  [152, 214, 152, UNION_Y],
  [152, UNION_Y, 360, UNION_Y],
  [360, UNION_Y, 360, 214],
  [256, UNION_Y, 256, CHILD.cy - CHILD.r],
];

function markSvg(stroke: string): string {
  return [
    `<g fill="none" stroke="${stroke}" stroke-width="${STROKE}" stroke-linejoin="round" stroke-linecap="round">`,
    `<rect x="${FATHER.x}" y="${FATHER.y}" width="${FATHER.size}" height="${FATHER.size}"/>`,
    `<circle cx="${MOTHER.cx}" cy="${MOTHER.cy}" r="${MOTHER.r}"/>`,
    `<path d="M152 214V${UNION_Y}H360V214M256 ${UNION_Y}V${CHILD.cy - CHILD.r}"/>`,
    `</g>`,
    `<circle cx="${CHILD.cx}" cy="${CHILD.cy}" r="${CHILD.r}" fill="${stroke}"/>`,
  ].join('');
}

const favicon =
  `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512">` +
  `<rect width="512" height="512" rx="${CORNER}" fill="${ACCENT}"/>${markSvg('#fff')}</svg>\n`;

// The sprite: the mark alone in the current text colour, for the interface's headers.
const sprite =
  `<svg xmlns="http://www.w3.org/2000/svg">` +
  `<symbol id="marque" viewBox="0 0 512 512">${markSvg('currentColor')}</symbol>` +
  `<symbol id="marque-pleine" viewBox="0 0 512 512"><rect width="512" height="512" rx="${CORNER}" fill="${ACCENT}"/>${markSvg('#fff')}</symbol>` +
  `</svg>\n`;

function segmentDistance(px: number, py: number, [x1, y1, x2, y2]: [number, number, number, number]): number {
  const dx = x2 - x1;
  const dy = y2 - y1;
  const t = Math.max(0, Math.min(1, ((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

function rectOutlineDistance(px: number, py: number): number {
  const { x, y, size } = FATHER;
  const dx = Math.max(x - px, 0, px - (x + size));
  const dy = Math.max(y - py, 0, py - (y + size));
  if (dx > 0 || dy > 0) return Math.hypot(dx, dy);
  return Math.min(px - x, x + size - px, py - y, y + size - py);
}

function inMark(px: number, py: number): boolean {
  if (rectOutlineDistance(px, py) <= HALF) return true;
  if (Math.abs(Math.hypot(px - MOTHER.cx, py - MOTHER.cy) - MOTHER.r) <= HALF) return true;
  if (Math.hypot(px - CHILD.cx, py - CHILD.cy) <= CHILD.r) return true;
  return LINES.some((line) => segmentDistance(px, py, line) <= HALF);
}

function inRoundedSquare(px: number, py: number, radius: number): boolean {
  const cx = Math.min(Math.max(px, radius), 512 - radius);
  const cy = Math.min(Math.max(py, radius), 512 - radius);
  return px >= 0 && py >= 0 && px <= 512 && py <= 512 && Math.hypot(px - cx, py - cy) <= radius;
}

interface IconStyle {
  /** Corner radius of the background, in 512 units (0 for a full square). */
  readonly corner: number;
  /** Scale of the mark about the centre (maskable icons keep it inside the safe circle). */
  readonly markScale: number;
}

/** RGBA pixels of one icon, 4 × 4 samples per pixel. */
function rasterise(size: number, style: IconStyle): Buffer {
  const samples = 4;
  const pixels = Buffer.alloc(size * size * 4);
  for (let row = 0; row < size; row += 1) {
    for (let col = 0; col < size; col += 1) {
      let red = 0;
      let green = 0;
      let blue = 0;
      let alpha = 0;
      for (let sy = 0; sy < samples; sy += 1) {
        for (let sx = 0; sx < samples; sx += 1) {
          const px = ((col + (sx + 0.5) / samples) * 512) / size;
          const py = ((row + (sy + 0.5) / samples) * 512) / size;
          const mx = 256 + (px - 256) / style.markScale;
          const my = 256 + (py - 256) / style.markScale;
          if (!inRoundedSquare(px, py, style.corner)) continue;
          alpha += 1;
          if (inMark(mx, my)) {
            red += 255;
            green += 255;
            blue += 255;
          } else {
            red += ACCENT_RGB[0];
            green += ACCENT_RGB[1];
            blue += ACCENT_RGB[2];
          }
        }
      }
      const at = (row * size + col) * 4;
      if (alpha > 0) {
        pixels[at] = Math.round(red / alpha);
        pixels[at + 1] = Math.round(green / alpha);
        pixels[at + 2] = Math.round(blue / alpha);
      }
      pixels[at + 3] = Math.round((alpha * 255) / (samples * samples));
    }
  }
  return pixels;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Buffer): number {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function encodePng(size: number, rgba: Buffer): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits per channel
  header[9] = 6; // RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let row = 0; row < size; row += 1) {
    rows[row * (size * 4 + 1)] = 0; // no filter
    rgba.copy(rows, row * (size * 4 + 1) + 1, row * size * 4, (row + 1) * size * 4);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const out = new URL('../assets/public/', import.meta.url);
const pngs: [name: string, size: number, style: IconStyle][] = [
  // Home-screen icons of iOS are masked by the system and must be opaque: a full square.
  ['apple-touch-icon.png', 180, { corner: 0, markScale: 0.86 }],
  ['pwa-192.png', 192, { corner: CORNER, markScale: 1 }],
  ['pwa-512.png', 512, { corner: CORNER, markScale: 1 }],
  // Maskable: full bleed, the mark inside the central safe circle (radius 40 % of the side).
  ['pwa-maskable-512.png', 512, { corner: 0, markScale: 0.78 }],
];

writeFileSync(new URL('favicon.svg', out), favicon);
writeFileSync(new URL('icons.svg', out), sprite);
for (const [name, size, style] of pngs) writeFileSync(new URL(name, out), encodePng(size, rasterise(size, style)));
