// The web host's calls into its page (web/page.js keeps the page's side as
// Module.tessivarPage): sleeping until a key or the time, showing rows of the screen image,
// and the audio clock and tones.
mergeInto(LibraryManager.library, {
  // Sleeps the program (Asyncify) until `millis` have passed or the page wakes it for a key.
  tessivar_web_wait__deps: ['$Asyncify'],
  tessivar_web_wait: function(millis) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.tessivarPage.sleep(millis, wakeUp);
    });
  },

  // The learner's record, which the page keeps in IndexedDB (web/page.js): its reading begun
  // as the programs start, what it holds taken in as it comes; each answer and screen handed
  // to the page as a line to keep, and what the page has read or heard of from other tabs
  // taken as lines. 1 where the record is kept; 0 where the browser has no IndexedDB (some
  // embedded and private browsers).
  tessivar_web_load_record: function() {
    return Module.tessivarPage.loadRecord();
  },
  tessivar_web_keep: function(line) {
    Module.tessivarPage.keep(UTF8ToString(line));
  },
  // The lines not yet taken, in memory the program frees; 0 for none.
  tessivar_web_take_rows__deps: ['$stringToNewUTF8'],
  tessivar_web_take_rows: function() {
    var rows = Module.tessivarPage.takeRows();
    return rows ? stringToNewUTF8(rows) : 0;
  },
  // 1 where the learner asked for review in the quiz (?quiz=review, the page's control).
  tessivar_web_quiz: function() {
    return Module.tessivarPage.quizReview() ? 1 : 0;
  },

  // A key came: the program wakes once the key's event is over.
  tessivar_web_wake: function() {
    Module.tessivarPage.wake();
  },

  // The RGBA pixels at `rgba` of an area of the screen (a `width` x `height` image) drawn
  // again; `textChanged`: its text as the page reads it changed.
  tessivar_web_show: function(rgba, width, height, left, top, areaWidth, areaHeight, picture,
                              textChanged) {
    var pixels = HEAPU8.subarray(rgba, rgba + areaWidth * areaHeight * 4);
    Module.tessivarPage.show(pixels, width, height, left, top, areaWidth, areaHeight,
                             picture !== 0, textChanged !== 0);
  },

  // The audio clock in seconds, or -1 while there is no sound yet.
  tessivar_web_audio_time: function() {
    return Module.tessivarPage.audioTime();
  },

  // A tone at `at` seconds on the audio clock (-1: silent), starting at host second `start`.
  tessivar_web_tone: function(hz, at, seconds, start) {
    Module.tessivarPage.tone(hz, at, seconds, start);
  },

  // The look the page asks for: bit 0 steady text, bit 1 the contrast palette.
  tessivar_web_look: function() {
    return Module.tessivarPage.look();
  },

  // The adapter the page's address asks for (?adapter=cga), into `size` bytes at `name`.
  tessivar_web_adapter: function(name, size) {
    stringToUTF8(Module.tessivarPage.adapter(), name, size);
  },

  // A line for the learner under the screen.
  tessivar_web_say: function(message) {
    Module.tessivarPage.say(UTF8ToString(message));
  },

  // The programs have ended, with `message` to read; or they start again.
  tessivar_web_ended: function(message) {
    Module.tessivarPage.ended(UTF8ToString(message));
  },
  tessivar_web_started: function() {
    Module.tessivarPage.started();
  },
});
