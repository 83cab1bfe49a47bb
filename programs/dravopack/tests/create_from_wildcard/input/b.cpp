// Holds one bare word and neither declares nor defines anything.
x
