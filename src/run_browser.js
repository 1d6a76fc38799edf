// Appended to the program's JavaScript (emcc --post-js): Module.run(args)
// runs main once with args (the strings after the program's name) and
// resolves to its exit status. A host makes a new module for each run.
//
// main is started by an asynchronous ccall: started by callMain, a main that
// Asyncify suspends at its first read gives back no status once it ends.
Module['run'] = function (args) {
    var encoder = new TextEncoder();
    var words = ['pravougaonik'].concat(args).map(function (arg) { return encoder.encode(String(arg)); });
    var stack = stackSave();
    // argv and its strings on the stack, which main's own frames grow below.
    var argv = stackAlloc(4 * (words.length + 1));
    words.forEach(function (word, i) {
        var at = stackAlloc(word.length + 1);
        HEAPU8.set(word, at);
        HEAPU8[at + word.length] = 0;
        HEAP32[(argv >> 2) + i] = at;
    });
    HEAP32[(argv >> 2) + words.length] = 0;
    return Promise.resolve(ccall('main', 'number', ['number', 'number'], [words.length, argv], {async: true}))
        .then(function (status) {
            stackRestore(stack);
            return status;
        });
};
