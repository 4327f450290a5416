// A dictionary text with its **strong** and *emphasis* runs drawn as such.
import { inlineMarkup } from '../../i18n/index.ts';

export function RichText({ text }: { text: string }) {
  return (
    <>
      {inlineMarkup(text).map((run, index) =>
        run.kind === 'strong' ? <strong key={index}>{run.text}</strong> : run.kind === 'emphasis' ? <em key={index}>{run.text}</em> : run.text,
      )}
    </>
  );
}
