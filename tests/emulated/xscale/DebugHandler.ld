SECTIONS
{
    . = 0;
    .text : { *(.text) }
    /DISCARD/ : { *(.ARM.attributes) *(.comment) }
}
