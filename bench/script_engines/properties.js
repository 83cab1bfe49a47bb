// Reading and writing named properties of objects, along a prototype chain too.
function Point(x, y) { this.x = x; this.y = y; }
Point.prototype.scale = 3;
var p = new Point(1, 2), acc = 0;
for (var i = 0; i < 300000; i++) {
    p.x = p.y + i % 10;
    p.y = p.x - p.scale;
    acc = (acc + p.x + p.y) % 1000003;
}
print(acc, p.x, p.y);
