import { createRoot } from 'react-dom/client';

function Placeholder() {
  return <main>Duredivoru {__APP_VERSION__}</main>;
}

createRoot(document.getElementById('root')!).render(<Placeholder />);
