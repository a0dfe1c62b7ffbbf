// Before main: the settings folder is mounted on IndexedDB and read from it, so the game starts
// with the progress of earlier visits.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir('/juicestorm');
  FS.mount(IDBFS, {}, '/juicestorm');
  addRunDependency('juicestorm-settings');
  FS.syncfs(true, function(error) {
    if (error) console.warn('settings: IndexedDB could not be read (' + error + '); starting with defaults');
    removeRunDependency('juicestorm-settings');
  });
});
