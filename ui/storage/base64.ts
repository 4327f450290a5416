/**
 * Standard Base64 with padding. Encoding writes the ASCII codes of the output into a byte array, 32,768 input bytes
 * at a time, and decodes that once: several times faster than `btoa` over a binary string for the few hundred
 * kilobytes of a large sealed record, and with no oversized argument lists.
 */

const CHUNK = 32_768;
const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const CODES = Uint8Array.from(ALPHABET, (ch) => ch.charCodeAt(0));
const PAD = 61; // "="
const ascii = new TextDecoder('utf-8');

export function bytesToBase64(bytes: Uint8Array): string {
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  let o = 0;
  // A multiple of 3, so only the last chunk can need padding.
  const step = CHUNK - (CHUNK % 3);
  for (let start = 0; start < bytes.length; start += step) {
    const end = Math.min(start + step, bytes.length);
    let i = start;
    for (; i + 3 <= end; i += 3) {
      const triple = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
      out[o++] = CODES[triple >> 18];
      out[o++] = CODES[(triple >> 12) & 63];
      out[o++] = CODES[(triple >> 6) & 63];
      out[o++] = CODES[triple & 63];
    }
    const left = end - i;
    if (left > 0) {
      const triple = (bytes[i] << 16) | (left === 2 ? bytes[i + 1] << 8 : 0);
      out[o++] = CODES[triple >> 18];
      out[o++] = CODES[(triple >> 12) & 63];
      out[o++] = left === 2 ? CODES[(triple >> 6) & 63] : PAD;
      out[o++] = PAD;
    }
  }
  return ascii.decode(out);
}

/** Decodes Base64; throws on text that is not Base64. */
export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let start = 0; start < binary.length; start += CHUNK) {
    const end = Math.min(start + CHUNK, binary.length);
    for (let i = start; i < end; i++) bytes[i] = binary.charCodeAt(i);
  }
  return bytes;
}
