// Allocating short-lived objects: lists of 2000 nodes made, walked and dropped, 300 times.
function Node(v, next) { this.v = v; this.next = next; }
var total = 0;
for (var r = 0; r < 300; r++) {
    var list = null;
    for (var i = 0; i < 2000; i++) list = new Node(i, list);
    for (var p = list; p; p = p.next) total = (total + p.v) % 1000003;
}
print(total);
