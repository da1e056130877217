// Our replacements for parts of the web runtime, linked after its own.
mergeInto(LibraryManager.library, {
  // The page asks the sound to resume on every gesture itself (page.js),
  // retrying a refusal and catching the answer. The runtime's own one-shot
  // ask on the first key or press leaves a promise that fails uncaught when
  // the game ends (closing the sound) while the browser still holds it, as
  // it does after an Escape, which is no user activation.
  $autoResumeAudioContext: function (ctx, elements) {},
});
