// Files dropped on a part of the page (`target`: an element, or the window): `take` is given
// the drop's DataTransfer, and `marked` is outlined while files are held over it. The drop goes
// no further (never to a page the browser would open in place of this one, nor to a part of the
// page around `target`).
'use strict';

function tessivarFileDrop(target, marked, take) {
  const holdsFiles = (event) => event.dataTransfer && [...event.dataTransfer.types].includes('Files');
  target.addEventListener('dragover', (event) => {
    if (!holdsFiles(event)) return;
    event.preventDefault();
    event.stopPropagation();
    marked.classList.add('dropping');
  });
  target.addEventListener('dragleave', () => marked.classList.remove('dropping'));
  target.addEventListener('drop', (event) => {
    if (!holdsFiles(event)) return;
    event.preventDefault();
    event.stopPropagation();
    marked.classList.remove('dropping');
    take(event.dataTransfer);
  });
}
