// Runs a suite file under node with the print(...) of the other engines.
const fs = require('fs');
const vm = require('vm');
globalThis.print = (...args) => { process.stdout.write(args.map(String).join(' ') + '\n'); };
vm.runInThisContext(fs.readFileSync(process.argv[2], 'latin1'), { filename: process.argv[2] });
