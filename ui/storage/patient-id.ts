/** `patient-` + creation time in ms + `-` + six base-36 characters of a random fraction. Collisions are not checked. */
export function newPatientId(now: number = Date.now(), random: () => number = Math.random): string {
  return `patient-${now}-${random().toString(36).slice(2, 8)}`;
}
