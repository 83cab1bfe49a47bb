// Runs a corpus file the way esrun does: top-level var and this are those of the global
// object, print(...) writes its arguments separated by blanks with a line end, and an uncaught
// exception prints "uncaught exception" with exit code 1.
'use strict';
const fs = require('fs');
const vm = require('vm');
const file = process.argv[2];
const text = fs.readFileSync(file, 'latin1');
const nul = text.indexOf('\0');
globalThis.print = (...args) => { process.stdout.write(args.map(String).join(' ') + '\n'); };
try {
    vm.runInThisContext(nul >= 0 ? text.slice(0, nul) : text, { filename: file });
} catch (e) {
    process.stdout.write('uncaught exception\n');
    process.exitCode = 1;
}
