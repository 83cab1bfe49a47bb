// Runs a threads script under node with a Threads object that builds the rows by the window's
// rules, then prints what the threads test prints for our own engine: the columns, the rows
// after init() and update(), and the answers of getregs and gettls.
// Usage: node run-under-node.js threads.js id...
'use strict';
const fs = require('fs');
const vm = require('vm');

const columns = [];
const sortColumns = [];
let rows = [];
let queue = null;
const Threads = {
    clear() { rows = []; queue = null; },
    newqueue(name) {
        queue = {kind: 'Queue', texts: [String(name)], id: 0, regs: null, children: []};
        rows.push(queue);
    },
    add(...args) {
        const texts = args.map(String);
        const last = args[args.length - 1];
        let id = 0, regs = null;
        if (typeof last === 'number')
            id = last >>> 0;
        else if (Array.isArray(last))
            regs = last.map((x) => Number(x) >>> 0);
        else if (last !== null && typeof last === 'object')
            throw new Error('array argument expected');
        (queue ? queue.children : rows).push({kind: 'Thread', texts, id, regs, children: []});
    },
    setColumns(...titles) { columns.push(...titles.map(String)); },
    setSortByNumber(title) {
        const c = columns.indexOf(String(title));
        if (c >= 0) sortColumns.push(c);
    },
};

const context = vm.createContext({Threads});
vm.runInContext(fs.readFileSync(process.argv[2], 'utf8') + '\n', context);
if (typeof context.init !== 'undefined') vm.runInContext('init()\n', context);
vm.runInContext('update()\n', context);

const out = [];
out.push('columns ' + columns.join('|'));
out.push('numeric ' + sortColumns.join(','));
const dump = (list, depth) => {
    list.forEach((r, i) => {
        out.push(' '.repeat(depth) + [r.kind, i + 1, r.id, r.regs ? r.regs.join(',') : '-', r.texts.join('|')].join(' '));
        dump(r.children, depth + 1);
    });
};
dump(rows, 0);
for (const id of process.argv.slice(3))
    out.push('getregs ' + id + ' ' + vm.runInContext('getregs(' + id + ')\n', context).map((x) => x >>> 0).join(','));
out.push('gettls null ' + vm.runInContext('gettls(null)\n', context));
for (const id of process.argv.slice(3))
    out.push('gettls ' + id + ' ' + vm.runInContext('gettls(' + id + ')\n', context));
process.stdout.write(out.join('\n') + '\n');
