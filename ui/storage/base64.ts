/** Standard Base64 with padding. Large buffers go through in chunks so no call gets an oversized argument list. */

const CHUNK = 32_768;

export function bytesToBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += CHUNK) {
    const chunk = bytes.subarray(start, start + CHUNK);
    parts.push(String.fromCharCode.apply(null, chunk as unknown as number[]));
  }
  return btoa(parts.join(''));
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
