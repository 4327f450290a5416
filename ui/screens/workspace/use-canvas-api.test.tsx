// @vitest-environment happy-dom
import { renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { WorkspaceApi } from './contracts.ts';
import { useCanvasApi } from './use-canvas-api.ts';

// Distinct objects stand for successive apis: the hook only hands them on.
const apis = Array.from({ length: 4 }, (_, i) => ({ step: i }) as unknown as WorkspaceApi);

describe('the api the canvas draws', () => {
  it('draws a field change after the keystroke, an urgent change at once, and never an older api than it drew', () => {
    const drawn: WorkspaceApi[] = [];
    const { rerender } = renderHook(
      ({ api, field }: { api: WorkspaceApi; field: boolean }) => {
        const shown = useCanvasApi(api, field);
        drawn.push(shown);
        return shown;
      },
      { initialProps: { api: apis[0], field: false } },
    );
    drawn.length = 0;
    rerender({ api: apis[1], field: true });
    // The keystroke's own render keeps the canvas as it was; the transition then brings the new value.
    expect(drawn[0]).toBe(apis[0]);
    expect(drawn.at(-1)).toBe(apis[1]);

    drawn.length = 0;
    rerender({ api: apis[2], field: false });
    expect(drawn.every((api) => api === apis[2])).toBe(true);

    drawn.length = 0;
    rerender({ api: apis[3], field: true });
    expect(drawn).not.toContain(apis[0]);
    expect(drawn).not.toContain(apis[1]);
    expect(drawn.at(-1)).toBe(apis[3]);
  });
});
