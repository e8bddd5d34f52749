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

// `parts` as the page gives them, each folder replaced by the .csv files it holds in the order
// of their paths, or by itself, to be told, where it holds none or cannot be listed.
function filesOf(M, parts) {
  const isCsv = (name) => {
    let is = 0;
    withText(M, name, (at) => { is = M._tessivar_class_is_csv(at); });
    return is;
  };
  return parts.flatMap((part) => {
    if (!part.folder) return [part];
    const held = part.files.filter((f) => isCsv(f.file.name)).sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
    return held.length ? held : [{ path: part.folder, why: part.why || 'a folder without a .csv file' }];
  });
}

onmessage = async (event) => {
  const M = await program;
  const files = filesOf(M, event.data.parts);
  const total = files.reduce((sum, part) => sum + (part.file ? part.file.size : 0), 0);
  let done = 0, toldAt = 0;
  postMessage({ done, total, files: files.filter((part) => part.file).length });
  for (const part of files) withText(M, part.path, (at) => M._tessivar_class_add(at));
  for (const [index, part] of files.entries()) {
    M._tessivar_class_begin(index);
    if (!part.file) {
      withText(M, part.why, (at) => M._tessivar_class_unread(at));
      continue;
    }
    try {
      const reader = part.file.stream().getReader();
      let read = 0;
      for (;;) {
        const { done: end, value } = await reader.read();
        if (end) break;
        const at = M._malloc(value.length);
        M.HEAPU8.set(value, at);
        const more = M._tessivar_class_feed(at, value.length);
        M._free(at);
        read += value.length, done += value.length;
        if (Date.now() - toldAt >= 100) {
          toldAt = Date.now();
          postMessage({ done, total });
        }
        // Another program's file, or a line no answer has: the rest would tell nothing.
        if (!more) {
          done += Math.max(part.file.size - read, 0);
          reader.cancel();
          break;
        }
      }
      M._tessivar_class_end();
    } catch (error) {
      withText(M, String(error.message || error.name), (at) => M._tessivar_class_unread(at));
    }
  }
  postMessage({ done: total, total, view: JSON.parse(M.UTF8ToString(M._tessivar_class_json())) });
};
