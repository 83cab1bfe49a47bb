/* A statement the script grammar does not have. */
SECTIONS {
  .text : { *(.text*) }
  garbage here
}
