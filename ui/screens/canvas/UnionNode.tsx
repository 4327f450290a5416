// The union point: a 24 × 24 box with no mark of its own (the couple lines show where it is), three invisible
// connection points, and a pointer cursor because a click on it selects the couple.
import { Handle, Position, type NodeProps } from '@xyflow/react';
import { memo } from 'react';
import type { UnionFlowNode } from './node-data.ts';

const HANDLES = [
  ['union-left', Position.Left],
  ['union-right', Position.Right],
  ['union-children', Position.Bottom],
] as const;

function UnionNodeView({ data }: NodeProps<UnionFlowNode>) {
  return (
    <div className="dd-union" data-estompe={data.estompe === true ? '1' : undefined}>
      {HANDLES.map(([id, position]) => (
        <Handle key={`s-${id}`} id={id} type="source" position={position} isConnectable={false} className="dd-handle" />
      ))}
      {HANDLES.map(([id, position]) => (
        <Handle key={`t-${id}`} id={id} type="target" position={position} isConnectable={false} className="dd-handle" />
      ))}
    </div>
  );
}

export const UnionNode = memo(UnionNodeView);
