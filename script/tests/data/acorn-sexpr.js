// Reads one expression per line from standard input, parses each with acorn as ECMAScript 3 and
// prints its tree as the S-expression that the script parser's tree dump gives, one per line.
// Usage: node acorn-sexpr.js <node_modules directory>
'use strict';
const path = require('path');
const acorn = require(path.join(process.argv[2], 'acorn'));

const unaryNames = { '-': 'neg', '+': 'pos' };

function chain(args) {
    // Arguments are comma nodes linked to the right: (, a1 (, a2 ...)).
    let out = null;
    for (let i = args.length - 1; i >= 0; --i)
        out = out === null ? `(, ${sexpr(args[i])})` : `(, ${sexpr(args[i])} ${out})`;
    return out;
}

function call(callee, args) {
    const c = chain(args);
    return c === null ? `(call ${sexpr(callee)})` : `(call ${sexpr(callee)} ${c})`;
}

let source = '';

function sexpr(n) {
    switch (n.type) {
    case 'ExpressionStatement': return sexpr(n.expression);
    case 'Identifier': return n.name;
    case 'ThisExpression': return 'this';
    case 'Literal':
        if (typeof n.value === 'string') return JSON.stringify(n.value);
        return String(n.value);
    case 'BinaryExpression':
    case 'LogicalExpression':
    case 'AssignmentExpression':
        return `(${n.operator} ${sexpr(n.left)} ${sexpr(n.right)})`;
    case 'SequenceExpression':
        return n.expressions.slice(1).reduce((left, e) => `(, ${left} ${sexpr(e)})`, sexpr(n.expressions[0]));
    case 'UnaryExpression':
        return `(${unaryNames[n.operator] || n.operator} ${sexpr(n.argument)})`;
    case 'UpdateExpression':
        return `(${n.prefix ? '' : 'post'}${n.operator} ${sexpr(n.argument)})`;
    case 'ConditionalExpression':
        return `(? ${sexpr(n.test)} ${sexpr(n.consequent)} ${sexpr(n.alternate)})`;
    case 'MemberExpression':
        if (!n.computed) return `(. ${sexpr(n.object)} ${n.property.name})`;
        if (n.property.type === 'Literal') return `(. ${sexpr(n.object)} ${String(n.property.value)})`;
        return `([ ${sexpr(n.object)} ${sexpr(n.property)})`;
    case 'CallExpression':
        return call(n.callee, n.arguments);
    case 'NewExpression': {
        // "new X" without an argument list is "new X" unless X is a call, as in the script parser.
        const hasArgs = n.arguments.length > 0 || source.slice(n.callee.end, n.end).includes('(');
        if (hasArgs || n.callee.type === 'CallExpression') return `(new ${call(n.callee, n.arguments)})`;
        return `(new ${sexpr(n.callee)})`;
    }
    default:
        throw new Error('no S-expression for ' + n.type);
    }
}

const lines = require('fs').readFileSync(0, 'utf8').split('\n').filter((l) => l.trim() !== '');
for (const line of lines) {
    source = line;
    const program = acorn.parse(line, { ecmaVersion: 3 });
    process.stdout.write(sexpr(program.body[0]) + '\n');
}
