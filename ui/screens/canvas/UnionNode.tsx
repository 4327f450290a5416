// The union point: a 24 × 24 box with no mark of its own (the couple lines show where it is), the canvas library's
// two invisible connection points (see ConnectionPoints in PersonNode.tsx), and a pointer cursor because a click on it selects the couple.
import type { NodeProps } from '@xyflow/react';
import { memo } from 'react';
import type { UnionFlowNode } from './node-data.ts';
import { ConnectionPoints } from './PersonNode.tsx';

function UnionNodeView({ data }: NodeProps<UnionFlowNode>) {
  return (
    <div className="dd-union" data-estompe={data.estompe === true ? '1' : undefined}>
      <ConnectionPoints />
    </div>
  );
}

export const UnionNode = memo(UnionNodeView);
