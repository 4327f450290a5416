/**
 * Writes of one record run one after the other, in the order they were asked. Sealing is asynchronous, so two
 * saves started a keystroke apart could otherwise finish in the wrong order and leave the older state stored.
 */
const tails = new Map<string, Promise<unknown>>();

export function enqueueRecordWrite<T>(id: string, task: () => Promise<T>): Promise<T> {
  const previous = tails.get(id) ?? Promise.resolve();
  const run = previous.then(task);
  const tail = run.catch(() => undefined);
  tails.set(id, tail);
  void tail.then(() => {
    if (tails.get(id) === tail) tails.delete(id);
  });
  return run;
}

/** Resolves once every write queued so far has settled. */
export async function allRecordWritesSettled(): Promise<void> {
  while (tails.size > 0) await Promise.all([...tails.values()]);
}
