// The class view's reading, off the page's main thread: each file a teacher opened read in
// pieces as the browser gives them and fed to the program's reader (tessivar-class.js); how far
// it has come told at most ten times a second, then the class's view.
'use strict';

importScripts('tessivar-class.js');
const program = TessivarClass();

function withText(M, text, call) {
  const size = M.lengthBytesUTF8(text) + 1, at = M._malloc(size);
  M.stringToUTF8(text, at, size);
  call(at);
  M._free(at);
}

onmessage = async (event) => {
  const M = await program;
  const files = event.data.files;
  const total = files.reduce((sum, file) => sum + file.size, 0);
  let done = 0, toldAt = 0;
  for (const file of files) {
    withText(M, file.name, (at) => M._tessivar_class_begin(at));
    try {
      const reader = file.stream().getReader();
      for (;;) {
        const { done: end, value } = await reader.read();
        if (end) break;
        const at = M._malloc(value.length);
        M.HEAPU8.set(value, at);
        M._tessivar_class_feed(at, value.length);
        M._free(at);
        done += value.length;
        if (Date.now() - toldAt >= 100) {
          toldAt = Date.now();
          postMessage({ done, total });
        }
      }
      M._tessivar_class_end();
    } catch (error) {
      withText(M, String(error.message || error.name), (at) => M._tessivar_class_unread(at));
    }
  }
  postMessage({ done: total, total, view: JSON.parse(M.UTF8ToString(M._tessivar_class_json())) });
};
