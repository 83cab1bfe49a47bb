// A TCP relay in front of an HTTP server that cuts every client connection after passing
// LIMIT bytes of response. Arguments: listen port, upstream port, limit, mode.
// mode "always": every connection is cut; "once": only the first; "norange-once": only the
// first, and "Range:" request lines are dropped so the server answers 200 with the whole file.
const net = require('net');
const [listenPort, upstreamPort, limit, mode] = [+process.argv[2], +process.argv[3], +process.argv[4], process.argv[5]];
// Counted per request, not per connection: clients may open a spare connection they never use.
let requests = 0;
const server = net.createServer((client) => {
  let cut = mode === 'always';
  const upstream = net.connect(upstreamPort, '127.0.0.1');
  let passed = 0;
  client.on('data', (d) => {
    let text = d.toString('latin1');
    if (/^GET /m.test(text)) {
      if (requests === 0) cut = true;
      requests++;
    }
    if (mode === 'norange-once') text = text.replace(/^Range:.*\r\n/mi, '');
    upstream.write(Buffer.from(text, 'latin1'));
  });
  upstream.on('data', (d) => {
    if (cut && passed + d.length > limit) {
      client.write(d.subarray(0, limit - passed));
      client.destroy();
      upstream.destroy();
      return;
    }
    passed += d.length;
    client.write(d);
  });
  const end = () => { client.destroy(); upstream.destroy(); };
  client.on('error', end); upstream.on('error', end);
  client.on('close', end); upstream.on('close', end);
});
server.listen(listenPort, '127.0.0.1', () => process.stdout.write('ready\n'));
setTimeout(() => process.exit(0), 120000).unref();

