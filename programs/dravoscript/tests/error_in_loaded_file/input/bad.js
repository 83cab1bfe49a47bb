function f() { throw new RangeError("out of range in f"); } f();
