// Evaluates each line of a file as the IDE's ECMAScript console does, in one global context:
// a line that does not compile on its own is left out (marked "skip"); otherwise the value
// converted to a string ("value"), nothing for undefined ("none"), or for a throw the message of
// an Error object ("error", with whether the script threw it itself) or "Uncaught exception: "
// and the value. One JSON record per line.
'use strict';
const fs = require('fs');
const vm = require('vm');
const lines = fs.readFileSync(process.argv[2], 'latin1').split('\n');
const out = [];
globalThis.print = (...args) => { out.push(args.map(String).join(' ')); };
const records = lines.map(line => {
    try {
        new vm.Script(line);
    } catch (e) {
        return { kind: 'skip' };
    }
    out.length = 0;
    let record;
    try {
        const v = vm.runInThisContext(line);
        record = v === undefined ? { kind: 'none' } : { kind: 'value', text: String(v) };
    } catch (e) {
        if (e instanceof Error)
            record = { kind: 'error', text: e.message, thrown: /\bthrow\b/.test(line) };
        else
            record = { kind: 'value', text: 'Uncaught exception: ' + String(e) };
    }
    record.printed = out.slice();
    return record;
});
process.stdout.write(JSON.stringify(records));
