\ This system's side of the comparison: memory is addressed by cells.
: CELLS ;
